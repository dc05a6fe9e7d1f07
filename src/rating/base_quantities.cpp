/*
 * Scales per-unit values by the bases passed in; kv_base is a divisor, so it must not be zero.
 */
#include "rating/base_quantities.h"

#include <numbers>

namespace kestro {

double kiloamperes(double current_pu, double mva_base, double kv_base) {
  return current_pu * mva_base / (std::numbers::sqrt3 * kv_base);
}

double fault_level_mva(double ikss_pu, double mva_base) { return ikss_pu * mva_base; }

}  // namespace kestro
