#include "network/ungrounded_sections.h"

#include "network/invert_matrix.h"
#include "network/sequence_matrices.h"

namespace kestro {

namespace {

// The impedance that the inversion gives a bus with no zero-sequence
// connection at all, from its ISOLATED_BUS_ADMITTANCE: 0 - j1.0E10, as
// good as an open circuit.
Complex open_circuit_impedance() {
  Complex z = ISOLATED_BUS_ADMITTANCE;
  invert_matrix(&z, 1, 1);
  return z;
}

// Buses joined in the zero sequence share a group, named by one of them;
// a bus is grounded when it has a shunt to ground.
struct ZeroSequenceGroups {
  int n;  // buses in use
  int group[MATRIX_ORDER + 1];
  bool grounded[MATRIX_ORDER + 1];

  bool is_bus(std::int32_t b) const { return b >= 1 && b <= n; }
  void join(std::int32_t d, std::int32_t e) {
    if (!is_bus(d) || !is_bus(e)) return;
    const int keep = group[d];
    const int merged = group[e];
    for (int b = 1; b <= n; ++b) {
      if (group[b] == merged) group[b] = keep;
    }
  }
  void ground(std::int32_t d) {
    if (is_bus(d)) grounded[d] = true;
  }
};

// The windings decide, as in the assembly: YN-YN passes the zero sequence
// through; a YN winding facing a delta drains it to ground.
ZeroSequenceGroups zero_sequence_groups(const CaseData& data) {
  ZeroSequenceGroups g{};
  g.n = data.bus_rows();
  for (int b = 0; b <= MATRIX_ORDER; ++b) g.group[b] = b;
  for (const int k : data.line_range()) {
    g.join(data.from_bus[k], data.to_bus[k]);
    // The line's zero-sequence capacitance is a shunt to ground at both ends.
    if (data.b0[k] != 0.0f) {
      g.ground(data.from_bus[k]);
      g.ground(data.to_bus[k]);
    }
  }
  for (const int k : data.transformer_range()) {
    const ConnectionCode& from = data.conn_from[k];
    const ConnectionCode& to = data.conn_to[k];
    if (from == GROUNDED_WYE && to == GROUNDED_WYE) {
      g.join(data.from_bus[k], data.to_bus[k]);
    } else {
      if (from == GROUNDED_WYE && !(to == ISOLATED_WYE)) g.ground(data.from_bus[k]);
      if (to == GROUNDED_WYE && !(from == ISOLATED_WYE)) g.ground(data.to_bus[k]);
    }
  }
  for (const int k : data.generator_range()) {
    if (data.conn_from[k] == GROUNDED_WYE) g.ground(data.from_bus[k]);
  }
  for (int i = 1; i <= data.earthing_rows(); ++i) g.ground(data.earthing_bus[i]);
  return g;
}

}  // namespace

UngroundedSections find_ungrounded_sections(const CaseData& data) {
  const ZeroSequenceGroups g = zero_sequence_groups(data);
  const int n = g.n;
  int size[MATRIX_ORDER + 1] = {};
  bool group_grounded[MATRIX_ORDER + 1] = {};
  for (int b = 1; b <= n; ++b) {
    ++size[g.group[b]];
    group_grounded[g.group[b]] = group_grounded[g.group[b]] || g.grounded[b];
  }
  // A group of two or more buses with no ground is a section, numbered in
  // the order of its first bus.  A lone bus with no connection is not one:
  // the assembly gives it its own small admittance to ground.
  UngroundedSections sections{};
  int number[MATRIX_ORDER + 1] = {};
  for (int b = 1; b <= n; ++b) {
    const int group = g.group[b];
    if (size[group] < 2 || group_grounded[group]) continue;
    if (number[group] == 0) number[group] = ++sections.count;
    sections.section[b] = number[group];
  }
  return sections;
}

bool invert_zero_sequence_matrix(CaseData& data) {
  SequenceMatrix& m = data.seq_matrix_0;
  const UngroundedSections sections = find_ungrounded_sections(data);
  if (sections.count == 0) return invert_matrix(m.entries, MATRIX_ORDER, data.bus_rows());

  // The rest of the network, its buses in their order, inverted on its own.
  const int n = data.bus_rows();
  int rest[MATRIX_ORDER];
  int rest_count = 0;
  for (int b = 1; b <= n; ++b) {
    if (sections.section[b] == 0) rest[rest_count++] = b;
  }
  SequenceMatrix part{};
  for (int i = 0; i < rest_count; ++i) {
    for (int j = 0; j < rest_count; ++j) part.at(i + 1, j + 1) = m.at(rest[i], rest[j]);
  }
  const bool inverted = invert_matrix(part.entries, MATRIX_ORDER, rest_count);

  // A section floats as a whole: a current injected anywhere in it raises
  // all its buses alike, and reaches no other bus.
  const Complex open = open_circuit_impedance();
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const int si = sections.section[i];
      const int sj = sections.section[j];
      if (si != 0 || sj != 0) m.at(i, j) = si == sj ? open : Complex{0.0f, 0.0f};
    }
  }
  for (int i = 0; i < rest_count; ++i) {
    for (int j = 0; j < rest_count; ++j) m.at(rest[i], rest[j]) = part.at(i + 1, j + 1);
  }
  return inverted;
}

}  // namespace kestro
