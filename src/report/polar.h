// Polar form of the complex results: modulus, angle in degrees, and the
// three rules that decide whether an angle is printed or replaced by 0.
#pragma once

#include "complex.h"

namespace kestro {

// Smallest modulus for which the cut-off rule prints an angle, per unit.
inline constexpr float ANGLE_CUTOFF = 0.0001f;

// modulus(z) of complex.h is the modulus of every pair.
// Angle of z in degrees, converted with the constant 3.1416 in place of pi;
// +90 or -90 on the imaginary axis, 0 for 0 + j0.
float angle_deg(const Complex& z);

struct PolarPair {
  float modulus;
  float angle;
};

// The angle always.
PolarPair full_pair(Complex z);
// The angle only when the modulus is at least ANGLE_CUTOFF (a NaN modulus is not).
PolarPair cutoff_pair(Complex z);
// The angle only when the modulus is not exactly 0 (a NaN modulus is not 0).
PolarPair nonzero_pair(Complex z);

}  // namespace kestro
