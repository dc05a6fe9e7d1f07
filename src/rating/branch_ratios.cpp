#include "rating/branch_ratios.h"

#include <cmath>

namespace kestro {

namespace {

// R/X of z at or above the limit; |X|, so that a capacitive element counts
// by the size of its reactance.
bool at_or_above_limit(Complex z) {
  const double r = z.re;
  const double x = std::fabs(static_cast<double>(z.im));
  return r >= METHOD_B_BRANCH_R_OVER_X * x && !(r == 0.0 && x == 0.0);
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
