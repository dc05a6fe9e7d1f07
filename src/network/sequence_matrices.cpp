#include "network/sequence_matrices.h"

namespace kestro {

namespace {

// A bus number that has a row and a column in the matrices.  check_network
// rejects every case that would give another one (an end named "NEUTRO"
// has bus number 0); the test only keeps such a case from writing outside
// the matrix.
bool has_row(std::int32_t bus) { return bus >= 1 && bus <= MAX_BUSES; }

// M(i, j) := M(i, j) + y, the sum rounded once to single precision.
void add_entry(SequenceMatrix& m, std::int32_t i, std::int32_t j, Complex y) {
  m.at(i, j) = (Wide(m.at(i, j)) + Wide(y)).stored();
}

// A branch from bus d to the reference node, of admittance y.
void add_shunt(SequenceMatrix& m, std::int32_t d, Complex y) {
  if (has_row(d)) add_entry(m, d, d, y);
}

// A series branch of admittance y between d and e.  Every entry is added
// to, off the diagonal as on it, so that branches in parallel (a double
// circuit) act as one branch of their combined admittance.
void add_series(SequenceMatrix& m, std::int32_t d, std::int32_t e, Complex y) {
  add_shunt(m, d, y);
  add_shunt(m, e, y);
  if (!has_row(d) || !has_row(e)) return;
  const Complex minus_y{-y.re, -y.im};
  add_entry(m, d, e, minus_y);
  add_entry(m, e, d, minus_y);
}

// Zero-sequence current passes a transformer winding only through a
// grounded neutral ("YN"), and reaches the other side only if that side can
// carry it as well: a delta lets it circulate inside the winding, so a
// YN-delta unit is a path to ground at its wye side; an isolated wye ("Y ")
// on either side blocks it altogether.
void add_transformer_zero_sequence(CaseData& data, int k) {
  SequenceMatrix& m = data.seq_matrix_0;
  const std::int32_t d = data.from_bus[k];
  const std::int32_t e = data.to_bus[k];
  const ConnectionCode& from = data.conn_from[k];
  const ConnectionCode& to = data.conn_to[k];
  const Complex y0 = admittance(data.z0[k]);
  if (from == GROUNDED_WYE && !(to == ISOLATED_WYE)) add_shunt(m, d, y0);
  if (to == GROUNDED_WYE && !(from == ISOLATED_WYE)) add_shunt(m, e, y0);
  if (from == GROUNDED_WYE && to == GROUNDED_WYE && has_row(d) && has_row(e)) {
    const Complex minus_y0{-y0.re, -y0.im};
    add_entry(m, d, e, minus_y0);
    add_entry(m, e, d, minus_y0);
  }
}

// A line or a transformer in the positive and the negative sequence: a
// static device's negative-sequence impedance is its positive-sequence one.
void add_branch_positive_negative(CaseData& data, int k) {
  const Complex y1 = admittance(data.z1[k]);
  add_series(data.seq_matrix_1, data.from_bus[k], data.to_bus[k], y1);
  add_series(data.seq_matrix_2, data.from_bus[k], data.to_bus[k], y1);
}

void add_line(CaseData& data, int k) {
  add_branch_positive_negative(data, k);
  add_series(data.seq_matrix_0, data.from_bus[k], data.to_bus[k], admittance(data.z0[k]));
}

void add_transformer(CaseData& data, int k) {
  add_branch_positive_negative(data, k);
  add_transformer_zero_sequence(data, k);
}

// A generator is a shunt from its bus to the reference node.  A zero z1 or
// z2 stands for a machine left out of that sequence; only a grounded-wye
// machine gives the zero sequence a path to ground.
void add_generator(CaseData& data, int k) {
  const std::int32_t d = data.from_bus[k];
  if (!is_zero(data.z1[k])) add_shunt(data.seq_matrix_1, d, admittance(data.z1[k]));
  if (!is_zero(data.z2[k])) add_shunt(data.seq_matrix_2, d, admittance(data.z2[k]));
  if (data.conn_from[k] == GROUNDED_WYE) add_shunt(data.seq_matrix_0, d, admittance(data.z0[k]));
}

// A bus with no zero-sequence connection at all would leave the matrix
// singular; a tiny admittance to ground keeps it invertible and shows the
// bus as practically open in the zero sequence.
void mark_isolated_buses(CaseData& data) {
  SequenceMatrix& m = data.seq_matrix_0;
  const int n = data.bus_rows();
  for (int i = 1; i <= n; ++i) {
    bool isolated = true;
    for (int j = 1; j <= n && isolated; ++j) isolated = is_zero(m.at(i, j));
    if (isolated) m.at(i, i) = ISOLATED_BUS_ADMITTANCE;
  }
}

}  // namespace

Complex admittance(Complex z) { return (Wide(1.0L, 0.0L) / Wide(z)).stored(); }

bool zero_sequence_enters(const ConnectionCode& from, const ConnectionCode& to) {
  return (from == GROUNDED_WYE && !(to == ISOLATED_WYE)) ||
         (to == GROUNDED_WYE && !(from == ISOLATED_WYE));
}

void assemble_sequence_matrices(CaseData& data) {
  // Element by element in table order: every sum is rounded, so the order
  // of the additions is part of the result.
  for (const int k : data.line_range()) add_line(data, k);
  for (const int k : data.transformer_range()) add_transformer(data, k);
  for (const int k : data.generator_range()) add_generator(data, k);
  mark_isolated_buses(data);
}

}  // namespace kestro
