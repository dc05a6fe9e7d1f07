// Single-precision complex values and the extended-precision arithmetic used
// to compute them.
//
// Every electrical quantity is stored as a pair of 32-bit floats.  An
// expression is evaluated in long double (`Wide`) and rounded once to float
// when the result is stored (`Wide::stored()`), so that a quantity that is
// zero in exact arithmetic (the phase b current of a ground fault, say)
// comes out as an exact zero instead of a rounding residue.
#pragma once

#include <cmath>

namespace kestro {

// The program's value of pi, for phase-shift angles and for converting
// radians to degrees: the single-precision constant 3.1416, not pi.
inline constexpr float PI_APPROX = 3.1416f;

struct Complex {
  float re;
  float im;
};

// A complex value held in extended precision while an expression is formed.
struct Wide {
  long double re;
  long double im;

  constexpr Wide() : re(0), im(0) {}
  constexpr Wide(long double r, long double i) : re(r), im(i) {}
  constexpr Wide(Complex z)  // NOLINT(google-explicit-constructor): widening is lossless
      : re(z.re), im(z.im) {}

  // Rounds each part once to single precision.
  constexpr Complex stored() const {
    return Complex{static_cast<float>(re), static_cast<float>(im)};
  }
};

constexpr Wide operator+(Wide a, Wide b) { return {a.re + b.re, a.im + b.im}; }
constexpr Wide operator-(Wide a, Wide b) { return {a.re - b.re, a.im - b.im}; }
constexpr Wide operator-(Wide a) { return {-a.re, -a.im}; }
constexpr Wide operator*(Wide a, Wide b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
constexpr Wide operator*(long double s, Wide a) { return {s * a.re, s * a.im}; }

// Complex division by the textbook formula.  The exponent range of long
// double is far wider than that of float, so squaring the parts of a
// single-precision divisor can neither overflow nor underflow; a zero
// divisor gives IEEE infinities or NaN, which the callers let through.
constexpr Wide operator/(Wide a, Wide b) {
  const long double den = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / den, (a.im * b.re - a.re * b.im) / den};
}

// True when both parts are zero (either sign); a NaN part is not zero.
constexpr bool is_zero(Complex z) { return z.re == 0.0f && z.im == 0.0f; }

// sqrt(re^2 + im^2) in double precision, rounded to single precision.  The
// squares of single-precision parts can neither overflow nor underflow in
// double, so the plain formula is exact to double rounding; it is zero
// exactly when both parts are zero, and a NaN part gives a NaN.
inline float modulus(Complex z) {
  const double re = z.re;
  const double im = z.im;
  return static_cast<float>(std::sqrt(re * re + im * im));
}

}  // namespace kestro
