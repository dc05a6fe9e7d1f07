// Phase values from symmetrical components, with the rotation operator
// a = -0.5 + j0.866 and a^2 = -0.5 - j0.866 (the conjugate, not a * a).
//
// They are worked out for every bus and element end of every fault, so
// they are defined here, where the callers can inline them.
#pragma once

#include "model/complex.h"

namespace kestro {

namespace phase_parts {

// The two parts of the operator a.  They are single-precision constants,
// so 0.866f, not sqrt(3)/2, is what enters the products; the modulus of a
// is 0.999978.
inline constexpr float A_RE = -0.5f;
inline constexpr float A_IM = 0.866f;

using L = long double;

// Each part is summed in long double in the order written and rounded once.
// Products of two floats are exact in long double, so for equal sequence
// values (the currents of a ground fault) phases b and c come out exactly 0.
inline Complex from_parts(L re, L im) {
  return Complex{static_cast<float>(re), static_cast<float>(im)};
}

}  // namespace phase_parts

inline Complex phase_a(Complex x0, Complex x1, Complex x2) {
  using phase_parts::L;
  return phase_parts::from_parts(L(x1.re) + L(x0.re) + L(x2.re), L(x1.im) + L(x0.im) + L(x2.im));
}

// x0 + a^2 x1 + a x2
inline Complex phase_b(Complex x0, Complex x1, Complex x2) {
  using phase_parts::A_IM;
  using phase_parts::A_RE;
  using phase_parts::L;
  const L re = (L(A_RE) * x1.re + L(A_IM) * x1.im) + L(x0.re) + (L(A_RE) * x2.re - L(A_IM) * x2.im);
  const L im = (-L(A_IM) * x1.re + L(A_RE) * x1.im) + L(x0.im) + (L(A_IM) * x2.re + L(A_RE) * x2.im);
  return phase_parts::from_parts(re, im);
}

// x0 + a x1 + a^2 x2
inline Complex phase_c(Complex x0, Complex x1, Complex x2) {
  using phase_parts::A_IM;
  using phase_parts::A_RE;
  using phase_parts::L;
  const L re = (L(A_RE) * x1.re - L(A_IM) * x1.im) + L(x0.re) + (L(A_RE) * x2.re + L(A_IM) * x2.im);
  const L im = (L(A_IM) * x1.re + L(A_RE) * x1.im) + L(x0.im) + (-L(A_IM) * x2.re + L(A_RE) * x2.im);
  return phase_parts::from_parts(re, im);
}

}  // namespace kestro
