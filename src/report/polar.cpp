#include "report/polar.h"

#include <cmath>

namespace kestro {

namespace {

// The program's value of pi for converting radians to degrees: every angle
// comes out scaled by pi / 3.1416, so a half-turn reads 179.9996 and 45
// degrees reads 44.9999.
constexpr float kPi = PI_APPROX;

}  // namespace

// radians * 180 / 3.1416, worked out in double and rounded once to float:
// the same float as the same steps in long double.
//   The product a = radians * 180 is exact in both (24 + 8 significant
// bits), so each computes the quotient q = a / b (b = 3.1416f), rounded to
// its own precision (53 or 64 bits), then rounded again to float.  A second
// rounding can only differ from rounding q directly when the first lands
// exactly on a midpoint m between two floats while q is not m.  Write
// a = A 2^i, m = M 2^j, b = B 2^k with integers A < 2^32, M < 2^25, B < 2^24;
// a is about m b, so i exceeds j + k and a - m b, when not zero, is a
// non-zero multiple of 2^(j + k).  Then |q - m| = |a - m b| / b is at least
// 2^j / B, and |q - m| / m at least 1 / (M B) > 2^-49, while a rounding to
// 53 or more bits moves q by at most 2^-53 of itself: it never reaches m.
// Both precisions therefore give q correctly rounded to float (a float
// result below the normal range has fewer bits still, and the argument
// holds with a smaller M).  The test of the polar form checks this against
// long double over millions of angles.
float scale_to_degrees(float radians) {
  return static_cast<float>(static_cast<double>(radians) * 180.0 / static_cast<double>(kPi));
}

float angle_deg(const Complex& z) {
  // A NaN part compares unequal to zero and so takes the branch it guards.
  if (z.re != 0.0f) {
    const float radians = static_cast<float>(std::atan2(static_cast<double>(z.im),
                                                        static_cast<double>(z.re)));
    return scale_to_degrees(radians);
  }
  if (z.im != 0.0f) {
    // On the imaginary axis: exactly +90 or -90 degrees.
    return static_cast<float>(static_cast<long double>(z.im) * 90.0L /
                              std::fabs(static_cast<long double>(z.im)));
  }
  return 0.0f;
}

}  // namespace kestro
