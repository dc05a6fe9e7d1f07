/*
 * Each phase function here ignores its three arguments and returns a Complex initialised from
 * empty braces.
 */
#include "fault/phase_synthesis.h"

namespace kestro {

Complex phase_a(Complex, Complex, Complex) { return {}; }
Complex phase_b(Complex, Complex, Complex) { return {}; }
Complex phase_c(Complex, Complex, Complex) { return {}; }

}  // namespace kestro
