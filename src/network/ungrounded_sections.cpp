#include "network/ungrounded_sections.h"

#include "network/invert_matrix.h"
#include "network/sequence_matrices.h"

namespace kestro {

namespace {

int bus_rows(const CaseData& data) {
  if (data.bus_count < 0) return 0;
  return data.bus_count < MAX_BUSES ? data.bus_count : MAX_BUSES;
}

// The impedance that the inversion gives a bus with no zero-sequence
// connection at all, from its ISOLATED_BUS_ADMITTANCE: 0 - j1.0E10, as
// good as an open circuit.
Complex open_circuit_impedance() {
  Complex z = ISOLATED_BUS_ADMITTANCE;
  invert_matrix(&z, 1, 1);
  return z;
}

}  // namespace

UngroundedSections find_ungrounded_sections(const CaseData& data) {
  const int n = bus_rows(data);
  const auto is_bus = [n](std::int32_t b) { return b >= 1 && b <= n; };

  // Buses joined in the zero sequence share a group, named by one of them;
  // a group is grounded when any of its buses has a shunt to ground.
  int group[MAX_BUSES + 1];
  bool grounded[MAX_BUSES + 1] = {};
  for (int b = 0; b <= MAX_BUSES; ++b) group[b] = b;
  const auto join = [&group, n](int d, int e) {
    const int keep = group[d];
    const int merged = group[e];
    for (int b = 1; b <= n; ++b) {
      if (group[b] == merged) group[b] = keep;
    }
  };

  const int first_transformer = data.line_count + 1;
  const int first_generator = first_transformer + data.transformer_count;
  const int elements = data.element_count() < MAX_ELEMENTS ? data.element_count() : MAX_ELEMENTS;
  for (int k = 1; k <= elements; ++k) {
    const std::int32_t d = data.from_bus[k];
    const std::int32_t e = data.to_bus[k];
    if (k < first_transformer) {
      if (is_bus(d) && is_bus(e)) join(d, e);
    } else if (k < first_generator) {
      // The windings decide, as in the assembly: YN-YN passes the zero
      // sequence through; a YN winding facing a delta drains it to ground.
      const ConnectionCode& from = data.conn_from[k];
      const ConnectionCode& to = data.conn_to[k];
      if (from == GROUNDED_WYE && to == GROUNDED_WYE) {
        if (is_bus(d) && is_bus(e)) join(d, e);
      } else {
        if (from == GROUNDED_WYE && !(to == ISOLATED_WYE) && is_bus(d)) grounded[d] = true;
        if (to == GROUNDED_WYE && !(from == ISOLATED_WYE) && is_bus(e)) grounded[e] = true;
      }
    } else if (data.conn_from[k] == GROUNDED_WYE && is_bus(d)) {
      grounded[d] = true;
    }
  }

  int size[MAX_BUSES + 1] = {};
  bool group_grounded[MAX_BUSES + 1] = {};
  for (int b = 1; b <= n; ++b) {
    ++size[group[b]];
    group_grounded[group[b]] = group_grounded[group[b]] || grounded[b];
  }
  // A lone bus with no connection is not a section: the assembly gives it
  // its own small admittance to ground.
  UngroundedSections sections{};
  int number[MAX_BUSES + 1] = {};
  for (int b = 1; b <= n; ++b) {
    const int g = group[b];
    if (size[g] < 2 || group_grounded[g]) continue;
    if (number[g] == 0) number[g] = ++sections.count;
    sections.section[b] = number[g];
  }
  return sections;
}

bool invert_zero_sequence_matrix(CaseData& data) {
  SequenceMatrix& m = data.seq_matrix_0;
  const UngroundedSections sections = find_ungrounded_sections(data);
  if (sections.count == 0) return invert_matrix(m.entries, MAX_BUSES, data.bus_count);

  // The rest of the network, its buses in their order, inverted on its own.
  const int n = bus_rows(data);
  int rest[MAX_BUSES];
  int rest_count = 0;
  for (int b = 1; b <= n; ++b) {
    if (sections.section[b] == 0) rest[rest_count++] = b;
  }
  SequenceMatrix part{};
  for (int i = 0; i < rest_count; ++i) {
    for (int j = 0; j < rest_count; ++j) part.at(i + 1, j + 1) = m.at(rest[i], rest[j]);
  }
  const bool inverted = invert_matrix(part.entries, MAX_BUSES, rest_count);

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
