#include "report/polar.h"

#include <cmath>

namespace kestro {

namespace {

// The program's value of pi for converting radians to degrees: every angle
// comes out scaled by pi / 3.1416, so a half-turn reads 179.9996 and 45
// degrees reads 44.9999.
constexpr float kPi = PI_APPROX;

}  // namespace

float angle_deg(const Complex& z) {
  // A NaN part compares unequal to zero and so takes the branch it guards.
  if (z.re != 0.0f) {
    const float radians = static_cast<float>(std::atan2(static_cast<double>(z.im),
                                                        static_cast<double>(z.re)));
    return static_cast<float>(static_cast<long double>(radians) * 180.0L /
                              static_cast<long double>(kPi));
  }
  if (z.im != 0.0f) {
    // On the imaginary axis: exactly +90 or -90 degrees.
    return static_cast<float>(static_cast<long double>(z.im) * 90.0L /
                              std::fabs(static_cast<long double>(z.im)));
  }
  return 0.0f;
}

PolarPair full_pair(Complex z) { return {modulus(z), angle_deg(z)}; }

// A value whose modulus is below the cut-off is a rounding residue of a
// quantity that is zero in exact arithmetic; its direction means nothing and
// is printed as 0.  A NaN modulus fails the comparison and gets 0 too.
PolarPair cutoff_pair(Complex z) {
  const float m = modulus(z);
  return {m, m >= ANGLE_CUTOFF ? angle_deg(z) : 0.0f};
}

// Only an exact zero has no direction; a NaN modulus passes the test and the
// angle of the NaN value is printed.
PolarPair nonzero_pair(Complex z) {
  const float m = modulus(z);
  return {m, m != 0.0f ? angle_deg(z) : 0.0f};
}

}  // namespace kestro
