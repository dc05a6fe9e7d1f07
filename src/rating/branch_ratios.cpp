#include "rating/branch_ratios.h"

#include <cmath>

namespace kestro {

namespace {

// The case's impedances are single-precision values of decimals: 0.03 and
// 0.1 are stored a few units of the seventh digit away from a quotient of
// 0.3.  A ratio within this much of the limit counts as at the limit.
constexpr double kStoredDigits = 1e-6;

// R/X of z at or above the limit; |X|, so that a capacitive element counts
// by the size of its reactance.
bool at_or_above_limit(Complex z) {
  const double r = z.re;
  const double x = std::fabs(static_cast<double>(z.im));
  return r >= METHOD_B_BRANCH_R_OVER_X * x * (1.0 - kStoredDigits) && !(r == 0.0 && x == 0.0);
}

}  // namespace

bool has_branch_at_or_above_method_b_ratio(const CaseData& data) {
  for (int e = 1; e <= data.element_rows(); ++e) {
    // A generator without a positive-sequence impedance is not in that network.
    if (data.generator_range().contains(e) && is_zero(data.z1[e])) continue;
    if (at_or_above_limit(data.z1[e])) return true;
  }
  return false;
}

}  // namespace kestro
