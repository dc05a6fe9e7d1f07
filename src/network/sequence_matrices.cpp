#include "network/sequence_matrices.h"

#include "network/element_stamps.h"

namespace kestro {

namespace {

bool is_zero(const Wide& y) { return y.re == 0.0L && y.im == 0.0L; }

// A bus number that has a row and a column in the matrices.  check_network
// rejects every case that would give another one (an end named "NEUTRO"
// has bus number 0); the test only keeps such a case from writing outside
// the matrix.
bool has_row(std::int32_t bus) { return bus >= 1 && bus <= MATRIX_ORDER; }

// A bus with no zero-sequence connection at all would leave the matrix
// singular; a tiny admittance to ground keeps it invertible and shows the
// bus as practically open in the zero sequence.
template <class Matrix>
void mark_isolated_buses(Matrix& m, int n) {
  for (int i = 1; i <= n; ++i) {
    bool isolated = true;
    for (int j = 1; j <= n && isolated; ++j) isolated = is_zero(m.at(i, j));
    if (isolated) m.at(i, i) = ISOLATED_BUS_ADMITTANCE;
  }
}

// The stored matrices: M(i, j) := M(i, j) + y, the sum rounded once to
// single precision.
struct StoredMatrices {
  CaseData& data;

  static bool has_row(std::int32_t bus) { return kestro::has_row(bus); }
  static Complex admittance_of(Complex z) { return admittance(z); }
  static Complex admittance_of_susceptance(float b) {
    return Wide(0.0L, static_cast<long double>(b) / 2.0L).stored();
  }
  static Complex divided(Complex y, long double d) {
    return Wide(Wide(y).re / d, Wide(y).im / d).stored();
  }
  void add(Sequence s, std::int32_t i, std::int32_t j, Complex y) {
    SequenceMatrix& m = sequence_matrix(data, s);
    m.at(i, j) = (Wide(m.at(i, j)) + Wide(y)).stored();
  }
};

// One matrix of the three, its admittances and sums kept in extended
// precision.
struct WideTarget {
  Sequence sequence;
  WideMatrix& matrix;

  bool has_row(std::int32_t bus) const { return bus >= 1 && bus <= matrix.order(); }
  static Wide admittance_of(Complex z) { return Wide(1.0L, 0.0L) / Wide(z); }
  static Wide divided(const Wide& y, long double d) { return Wide(y.re / d, y.im / d); }
  static Wide admittance_of_susceptance(float b) {
    return Wide(0.0L, static_cast<long double>(b) / 2.0L);
  }
  void add(Sequence s, std::int32_t i, std::int32_t j, const Wide& y) {
    if (s == sequence && i <= matrix.order() && j <= matrix.order()) {
      matrix.at(i, j) = matrix.at(i, j) + y;
    }
  }
};

}  // namespace

Complex admittance(Complex z) { return (Wide(1.0L, 0.0L) / Wide(z)).stored(); }

bool zero_sequence_enters(const ConnectionCode& from, const ConnectionCode& to) {
  return (from == GROUNDED_WYE && !(to == ISOLATED_WYE)) ||
         (to == GROUNDED_WYE && !(from == ISOLATED_WYE));
}

void assemble_sequence_matrices(CaseData& data) {
  StoredMatrices stored{data};
  add_elements(stored, data);
  mark_isolated_buses(data.seq_matrix_0, data.bus_rows());
}

WideMatrix::WideMatrix(int order)
    : order_(order), entries_(static_cast<std::size_t>(order) * static_cast<std::size_t>(order)) {}

WideMatrix wide_admittance_matrix(const CaseData& data, Sequence sequence) {
  WideMatrix m(data.bus_rows());
  WideTarget target{sequence, m};
  add_elements(target, data);
  if (sequence == Sequence::zero) mark_isolated_buses(m, m.order());
  return m;
}

SequenceMatrix& sequence_matrix(CaseData& data, Sequence s) {
  return s == Sequence::zero ? data.seq_matrix_0
                             : s == Sequence::positive ? data.seq_matrix_1 : data.seq_matrix_2;
}

const SequenceMatrix& sequence_matrix(const CaseData& data, Sequence s) {
  return s == Sequence::zero ? data.seq_matrix_0
                             : s == Sequence::positive ? data.seq_matrix_1 : data.seq_matrix_2;
}

}  // namespace kestro
