// Assembly of the zero-, positive- and negative-sequence nodal admittance
// matrices from the element table.
#pragma once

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

}  // namespace kestro
