#include "network/sequence_matrices.h"

namespace kestro {

namespace {

// A bus number that has a row and a column in the matrices.  check_network
// rejects every case that would give another one (an end named "NEUTRO"
// has bus number 0); the test only keeps such a case from writing outside
// the matrix.
bool has_row(std::int32_t bus) { return bus >= 1 && bus <= MAX_BUSES; }

Complex negated_admittance(Complex z) { return (Wide(-1.0L, 0.0L) / Wide(z)).stored(); }

// M(d, d) := M(d, d) + 1/z, the sum formed in extended precision and
// rounded once.
void add_shunt(SequenceMatrix& m, std::int32_t d, Complex z) {
  if (!has_row(d)) return;
  m.at(d, d) = (Wide(m.at(d, d)) + Wide(1.0L, 0.0L) / Wide(z)).stored();
}

// A series branch of impedance z between d and e.  The off-diagonal
// entries are assigned, not added: of several branches in parallel only the
// last one in element order stands there, while both diagonals carry the
// sum of all of them.
void add_series(SequenceMatrix& m, std::int32_t d, std::int32_t e, Complex z) {
  add_shunt(m, d, z);
  add_shunt(m, e, z);
  if (!has_row(d) || !has_row(e)) return;
  m.at(d, e) = negated_admittance(z);
  m.at(e, d) = negated_admittance(z);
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
  if (from == GROUNDED_WYE && !(to == ISOLATED_WYE)) add_shunt(m, d, data.z0[k]);
  if (to == GROUNDED_WYE && !(from == ISOLATED_WYE)) add_shunt(m, e, data.z0[k]);
  if (from == GROUNDED_WYE && to == GROUNDED_WYE && has_row(d) && has_row(e)) {
    m.at(d, e) = negated_admittance(data.z0[k]);
    m.at(e, d) = negated_admittance(data.z0[k]);
  }
}

// A bus with no zero-sequence connection at all would leave the matrix
// singular; a tiny admittance to ground keeps it invertible and shows the
// bus as practically open in the zero sequence.
void mark_isolated_buses(CaseData& data) {
  SequenceMatrix& m = data.seq_matrix_0;
  const int n = data.bus_count < MAX_BUSES ? data.bus_count : MAX_BUSES;
  for (int i = 1; i <= n; ++i) {
    bool isolated = true;
    for (int j = 1; j <= n && isolated; ++j) isolated = is_zero(m.at(i, j));
    if (isolated) m.at(i, i) = ISOLATED_BUS_ADMITTANCE;
  }
}

}  // namespace

bool zero_sequence_enters(const ConnectionCode& from, const ConnectionCode& to) {
  return (from == GROUNDED_WYE && !(to == ISOLATED_WYE)) ||
         (to == GROUNDED_WYE && !(from == ISOLATED_WYE));
}

void assemble_sequence_matrices(CaseData& data) {
  const int first_transformer = data.line_count + 1;
  const int first_generator = first_transformer + data.transformer_count;
  const int elements = data.element_count() < MAX_ELEMENTS ? data.element_count() : MAX_ELEMENTS;

  for (int k = 1; k <= elements; ++k) {
    const std::int32_t d = data.from_bus[k];
    const std::int32_t e = data.to_bus[k];
    if (k < first_transformer) {
      add_series(data.seq_matrix_1, d, e, data.z1[k]);
      add_series(data.seq_matrix_2, d, e, data.z1[k]);
      add_series(data.seq_matrix_0, d, e, data.z0[k]);
    } else if (k < first_generator) {
      // A transformer is a static device: its negative-sequence impedance
      // is its positive-sequence one.
      add_series(data.seq_matrix_1, d, e, data.z1[k]);
      add_series(data.seq_matrix_2, d, e, data.z1[k]);
      add_transformer_zero_sequence(data, k);
    } else {
      // A generator is a shunt from its bus to the reference node.  A zero
      // z1 or z2 stands for a machine left out of that sequence; only a
      // grounded-wye machine gives the zero sequence a path to ground.
      if (!is_zero(data.z1[k])) add_shunt(data.seq_matrix_1, d, data.z1[k]);
      if (!is_zero(data.z2[k])) add_shunt(data.seq_matrix_2, d, data.z2[k]);
      if (data.conn_from[k] == GROUNDED_WYE) add_shunt(data.seq_matrix_0, d, data.z0[k]);
    }
  }
  mark_isolated_buses(data);
}

}  // namespace kestro
