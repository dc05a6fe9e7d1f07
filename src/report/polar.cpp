#include "report/polar.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kestro {

namespace {

// The program's value of pi for converting radians to degrees: every angle
// comes out scaled by pi / 3.1416, so a half-turn reads 179.9996 and 45
// degrees reads 44.9999.
constexpr float kPi = PI_APPROX;

// 180 / 3.1416 to double precision.
constexpr double kDegreesPerRadian = 180.0 / static_cast<double>(kPi);

// The arctangent of |u| <= tan(pi/12) as u + u^3 (c0 + c1 u^2 + ... + c4 u^8):
// the minimax fit of the relative error on that interval, worked out and
// checked by tools/atan_coefficients.py.  With these doubles the relative
// error of the polynomial itself is below 4.8e-12 over |u| <= 0.26795.
constexpr double kAtanC0 = -0x1.55555521f73eap-2;
constexpr double kAtanC1 = 0x1.999949b5c8b7bp-3;
constexpr double kAtanC2 = -0x1.247e096746fb5p-3;
constexpr double kAtanC3 = 0x1.c298e47aab220p-4;
constexpr double kAtanC4 = -0x1.38c4977b04621p-4;

// The nearest doubles to tan(pi/12), to t = 1/sqrt(3), to atan(t) (one
// unit in the last place below the double nearest pi/6) and to pi.
constexpr double kTan15Deg = 0x1.126145e9ecd56p-2;
constexpr double kTan30Deg = 0x1.279a74590331cp-1;
constexpr double kAtanTan30Deg = 0x1.0c152382d7365p-1;
constexpr double kPiDouble = 0x1.921fb54442d18p+1;

// Bound of |fast - atan2| relative to the angle, with a wide margin: the
// polynomial's 4.8e-12, the roundings of the reduction, of the polynomial's
// evaluation and of the offsets below (together under 2^-48 of the angle),
// and the error of the library's atan2 (documented within 1 or 2 units in
// the last place of a double, 2^-51 of the angle) add up to less than
// 5e-12; this is more than ten times that.
constexpr double kAngleBound = 0x1p-34;

// The first octant (b <= a) is cut in two sectors: round 0, and round
// atan(t), about pi/6, for the angles past pi/12.  Each reduces the ratio
// b / a to u = (b - a t) / (a + b t) = tan(angle - centre), |u| <= tan(pi/12);
// round 0 t is 0 and u is b / a.
constexpr double kSectorTan[2] = {0.0, kTan30Deg};

// The angle of x + j y is offset + sign p, p the arctangent of u, with the
// entry 8 (y negative) + 4 (|y| > |x|) + 2 (x negative) + sector, a part
// counted negative by its sign bit.  Past the diagonal the angle is pi/2
// less that of the octant, for x negative pi less that of x positive, and
// for y negative the negative of that of y positive: a zero y keeps its
// sign in the angle, -0 or -pi, as atan2 gives it.
struct OctantAngle {
  double offset;
  double sign;
};

constexpr OctantAngle octant_angle_of(int entry) {
  OctantAngle t{(entry & 1) != 0 ? kAtanTan30Deg : 0.0, 1.0};
  if ((entry & 4) != 0) {
    t = {kPiDouble / 2.0 - t.offset, -t.sign};
  }
  if ((entry & 2) != 0) {
    t = {kPiDouble - t.offset, -t.sign};
  }
  if ((entry & 8) != 0) {
    t = {-t.offset, -t.sign};
  }
  return t;
}

constexpr OctantAngle kOctantAngles[16] = {
    octant_angle_of(0), octant_angle_of(1), octant_angle_of(2),  octant_angle_of(3),  octant_angle_of(4),  octant_angle_of(5),
    octant_angle_of(6), octant_angle_of(7), octant_angle_of(8),  octant_angle_of(9),  octant_angle_of(10), octant_angle_of(11),
    octant_angle_of(12), octant_angle_of(13), octant_angle_of(14), octant_angle_of(15)};

// The float of atan2 in double without the library's general routine.
//   The angle r is found in double by the reduction above and the
// polynomial; r and the library's atan2 lie within 5e-12 |r| of the true
// angle, so the ends r - kAngleBound r and r + kAngleBound r, even after
// their own roundings, enclose the library's value.  Rounding to float is
// monotone: when the two ends round to the same float, every value between
// them does, the library's angle included, and that float is the float of
// r.  Otherwise a float midpoint may lie between the two angles, and the
// library decides; that happens for about one angle in a thousand.
//   Infinite and NaN parts go to the library, and so do two zero parts
// (0 / 0 makes u, r and both ends NaN, and NaN ends compare unequal).
inline bool radians_without_library(float re, float im, float& radians) {
  const float fx = std::fabs(re);
  const float fy = std::fabs(im);
  // False for an infinite or NaN part (and for the few parts so large that
  // their sum passes the float range, which the library takes as well).
  if (!(fx + fy <= std::numeric_limits<float>::max())) {
    return false;
  }
  const bool steep = fy > fx;
  const double a = std::max(fx, fy);  // b / a <= 1: the first octant
  const double b = std::min(fx, fy);
  const unsigned sector = b > a * kTan15Deg ? 1 : 0;
  const double t = kSectorTan[sector];
  const double u = (b - a * t) / (a + b * t);
  const double w = u * u;
  const double p =
      u + u * w * (kAtanC0 + w * (kAtanC1 + w * (kAtanC2 + w * (kAtanC3 + w * kAtanC4))));
  const unsigned entry = ((std::bit_cast<std::uint32_t>(im) >> 31) << 3) |
                         ((std::bit_cast<std::uint32_t>(re) >> 31) << 1) |
                         (steep ? 4u : 0u) | sector;
  const double r = kOctantAngles[entry].offset + kOctantAngles[entry].sign * p;
  const double margin = r * kAngleBound;
  if (static_cast<float>(r - margin) != static_cast<float>(r + margin)) {
    return false;
  }
  radians = static_cast<float>(r);
  return true;
}

}  // namespace

// radians * 180 / 3.1416 rounded once to float, worked out as one product
// in double by the double nearest 180 / 3.1416: the same float as the same
// steps (product, quotient, rounding) in long double.
//   The product a = radians * 180 is exact (24 + 8 significant bits); write
// q = a / b (b = 3.1416f) for the exact quotient.  Both the long double
// steps and the product here give q to within 2^-52 of itself (the
// quotient rounded to 64 bits; the constant and the product each rounded
// to 53), then round that to float.  This equals q rounded to float unless
// a float midpoint m lies within 2^-52 q of q.  It never does.  Write
// a = A 2^i, m = M 2^j, b = B 2^k with integers A < 2^32, M < 2^25 odd (a
// midpoint), B = 13176825 < 2^24 odd; a is about m b, so i exceeds j + k
// and a - m b is a multiple of 2^(j + k).  It is not zero: A 2^(i - j - k)
// would be the odd M B, which is at least 2^47 for a midpoint of the normal
// range, beyond A; below the normal range a radians value is a multiple of
// 2^-149 and q = m would ask 45 R 2^25 = M B for an integer R, even against
// odd.  So |q - m| = |a - m b| / b is at least 2^j / B, and |q - m| / m at
// least 1 / (M B) > 2^-49 (below the normal range the same steps give
// 2^-48 of q).  The test of the polar form checks this against long double
// over millions of angles.
float scale_to_degrees(float radians) {
  return static_cast<float>(static_cast<double>(radians) * kDegreesPerRadian);
}

bool fast_radians(float re, float im, float& radians) {
  return radians_without_library(re, im, radians);
}

float angle_deg(const Complex& z) {
  // A NaN part compares unequal to zero and so takes the branch it guards.
  if (z.re != 0.0f) {
    float radians;
    if (!radians_without_library(z.re, z.im, radians)) {
      radians = static_cast<float>(
          std::atan2(static_cast<double>(z.im), static_cast<double>(z.re)));
    }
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
