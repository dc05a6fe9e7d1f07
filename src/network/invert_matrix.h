// In-place inversion of a complex matrix by Gauss-Jordan elimination in the
// natural pivot order, without exchanges.
#pragma once

#include "model/complex.h"

namespace kestro {

// matrix := inverse(matrix) for the leading order x order block of a matrix
// stored column by column with leading dimension leading_dim.  Returns false,
// leaving the matrix as the elimination had left it, when a pivot is zero.
bool invert_matrix(Complex* matrix, int leading_dim, int order);

}  // namespace kestro
