// Phase values from symmetrical components, with the rotation operator
// a = -0.5 + j0.866 and a^2 = -0.5 - j0.866 (the conjugate, not a * a).
#pragma once

#include "complex.h"

namespace kestro {

Complex phase_a(Complex x0, Complex x1, Complex x2);
Complex phase_b(Complex x0, Complex x1, Complex x2);
Complex phase_c(Complex x0, Complex x1, Complex x2);

}  // namespace kestro
