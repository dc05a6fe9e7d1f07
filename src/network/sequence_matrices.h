// Assembly of the zero-, positive- and negative-sequence nodal admittance
// matrices from the element table.
#pragma once

#include <cstddef>
#include <vector>

#include "model/case_data.h"

namespace kestro {

// Admittance given to the zero-sequence diagonal of a bus with no
// zero-sequence connection at all, so that the matrix stays invertible; the
// bus then shows a Thevenin impedance of the order of 1e10 per unit.
inline constexpr Complex ISOLATED_BUS_ADMITTANCE{1.0e-10f, 1.0e-10f};

// The admittance 1/z of a branch, rounded to single precision: it is
// stored before it enters the matrices, and each sum it enters is rounded
// again.  A zero z gives IEEE infinities or NaN; a z so small that 1/z
// exceeds the single-precision range gives infinities.
Complex admittance(Complex z);

// Whether a transformer with these winding connections puts its
// zero-sequence impedance into the zero-sequence matrix: a grounded wye
// facing anything but an isolated wye, on either side.
bool zero_sequence_enters(const ConnectionCode& from, const ConnectionCode& to);

// Adds every element into the three matrices (which must be zero), then
// fills the zero-sequence diagonal of isolated buses.
void assemble_sequence_matrices(CaseData& data);

// The three sequence networks, in the order the case stores their matrices.
enum class Sequence { zero, positive, negative };

// The stored matrix of a sequence.
SequenceMatrix& sequence_matrix(CaseData& data, Sequence s);
const SequenceMatrix& sequence_matrix(const CaseData& data, Sequence s);

// An order x order complex matrix held in extended precision, entry (i, j)
// counted from 1.
class WideMatrix {
 public:
  explicit WideMatrix(int order);
  int order() const { return order_; }
  Wide& at(int i, int j) { return entries_[index(i, j)]; }
  const Wide& at(int i, int j) const { return entries_[index(i, j)]; }

 private:
  std::size_t index(int i, int j) const {
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(order_) * static_cast<std::size_t>(j - 1);
  }
  int order_;
  std::vector<Wide> entries_;
};

// The admittance matrix of one sequence as the assembly makes it, in the
// same order, but with each branch admittance 1/z and every sum kept in
// extended precision: the network of the impedances as read, which the
// stored matrix rounds.  The stored matrix of a bus that joins a tiny
// impedance and ordinary ones can lose the ordinary ones in its sums, and
// the rounded admittances of two branches whose reactances nearly cancel
// can lose what is left of their sum; this one keeps both.
WideMatrix wide_admittance_matrix(const CaseData& data, Sequence sequence);

}  // namespace kestro
