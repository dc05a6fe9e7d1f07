#include "rating/short_circuit_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestro {

namespace {

constexpr double kSqrt2 = std::numbers::sqrt2;

// Method B's safety factor on kappa in a meshed network, and the most the
// product may reach at and below 1 kV and above it.
constexpr double kMethodBFactor = 1.15;
constexpr double kLowVoltageCap = 1.8;
constexpr double kHighVoltageCap = 2.0;

// A product f t_min that a user means to be 1, 2.5 or 5 (0.02 s at 50 Hz,
// say) may come out a rounding away from it; within this much it counts as
// the bound itself, not below it.
constexpr double kCyclesTolerance = 1e-9;

bool below(double cycles, double bound) { return cycles < bound - kCyclesTolerance; }

}  // namespace

double peak_factor(double r_over_x) { return 1.02 + 0.98 * std::exp(-3.0 * r_over_x); }

double method_b_peak_factor(double kappa, bool safety_factor, bool low_voltage) {
  const double product = safety_factor ? kMethodBFactor * kappa : kappa;
  return std::min(product, low_voltage ? kLowVoltageCap : kHighVoltageCap);
}

double peak_current(double factor, double ikss) { return factor * kSqrt2 * ikss; }

double peak_frequency_ratio(double frequency) {
  // The equivalent frequency is 20 Hz in a 50 Hz network, 24 Hz in a 60 Hz one.
  const double fc = frequency == 60.0 ? 24.0 : 20.0;
  return fc / frequency;
}

double dc_frequency_ratio(double frequency, double t_min) {
  const double cycles = frequency * t_min;
  if (below(cycles, 1.0)) return 0.27;
  if (below(cycles, 2.5)) return 0.15;
  if (below(cycles, 5.0)) return 0.092;
  if (below(cycles, LONGEST_DC_CYCLES)) return 0.055;
  return 0.0;
}

double method_c_r_over_x(double rc, double xc, double ratio) {
  return std::max(0.0, rc / xc) * ratio;
}

double dc_component(double ikss, double frequency, double t_min, double r_over_x) {
  return kSqrt2 * ikss * std::exp(-2.0 * std::numbers::pi * frequency * t_min * r_over_x);
}

double asymmetrical_breaking_current(double ib, double idc) { return std::hypot(ib, idc); }

double thermal_dc_factor(double kappa, double frequency, double tk) {
  const double exponent = frequency * tk * std::log(kappa - 1.0);
  if (exponent == 0.0) return 2.0;
  // expm1 keeps the digits of e^x - 1 where kappa is near 2.
  return std::expm1(4.0 * exponent) / (2.0 * exponent);
}

double thermal_equivalent_current(double ikss, double kappa, double frequency, double tk) {
  return ikss * std::sqrt(thermal_dc_factor(kappa, frequency, tk) + 1.0);
}

}  // namespace kestro
