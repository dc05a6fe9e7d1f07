// Polar form of the complex results: modulus, angle in degrees, and the
// three rules that decide whether an angle is printed or replaced by 0.
#pragma once

#include "complex.h"

namespace kestro {

// Smallest modulus for which the cut-off rule prints an angle, per unit.
inline constexpr float ANGLE_CUTOFF = 0.0001f;

float modulus(Complex z);
float angle_deg(const Complex& z);

struct PolarPair {
  float modulus;
  float angle;
};

PolarPair full_pair(Complex z);
PolarPair cutoff_pair(Complex z);
PolarPair nonzero_pair(Complex z);

}  // namespace kestro
