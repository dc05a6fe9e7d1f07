// Single-precision complex values and the extended-precision arithmetic used
// to compute them.
//
// Every electrical quantity is stored as a pair of 32-bit floats.  An
// expression is evaluated in long double (`Wide`) and rounded once to float
// when the result is stored (`Wide::stored()`), so that a quantity that is
// zero in exact arithmetic (the phase b current of a ground fault, say)
// comes out as an exact zero instead of a rounding residue.
#pragma once

namespace kestro {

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

}  // namespace kestro
