// Polar form of the complex results: modulus, angle in degrees, and the
// three rules that decide whether an angle is printed or replaced by 0.
#pragma once

#include <cmath>

#include "model/complex.h"

namespace kestro {

// Smallest modulus for which the cut-off rule prints an angle, per unit.
inline constexpr float ANGLE_CUTOFF = 0.0001f;

// modulus(z) of complex.h is the modulus of every pair.
// Angle of z in degrees, converted with the constant 3.1416 in place of pi;
// +90 or -90 on the imaginary axis, 0 for 0 + j0.
float angle_deg(const Complex& z);

// The angle of re + j im in radians rounded to float, when a short
// polynomial settles it: the same float as atan2 in double, rounded.  False
// (radians untouched) for the few angles it leaves to atan2, and for
// infinite or NaN parts.
bool fast_radians(float re, float im, float& radians);

// radians x 180 / 3.1416 rounded to single precision (the conversion of
// angle_deg).
float scale_to_degrees(float radians);

struct PolarPair {
  float modulus;
  float angle;
};

// The angle always.
inline PolarPair full_pair(Complex z) { return {modulus(z), angle_deg(z)}; }

// The angle only when the modulus is at least ANGLE_CUTOFF (a NaN modulus
// is not).  A value whose modulus is below the cut-off is a rounding residue
// of a quantity that is zero in exact arithmetic; its direction means
// nothing and is printed as 0.  A NaN modulus fails the comparison and gets
// 0 too.  The angle is worked out only where it is printed.
inline PolarPair cutoff_pair(Complex z) {
  const float m = modulus(z);
  return {m, m >= ANGLE_CUTOFF ? angle_deg(z) : 0.0f};
}

// The angle only when the modulus is not exactly 0: only an exact zero has
// no direction; a NaN modulus passes the test and the angle of the NaN
// value is printed.
inline PolarPair nonzero_pair(Complex z) {
  const float m = modulus(z);
  return {m, m != 0.0f ? angle_deg(z) : 0.0f};
}

}  // namespace kestro
