#include "rating/voltage_factor.h"

namespace kestro {

namespace {

// The temperature coefficient of resistance, per degree, that the
// minimum case takes for every line.
constexpr double kResistanceCoefficient = 0.004;

}  // namespace

bool is_low_voltage(double kv) { return kv <= LOW_VOLTAGE_KV; }

double default_voltage_factor(StudyCase study_case, bool low_voltage) {
  if (study_case == StudyCase::maximum) return low_voltage ? 1.05 : 1.10;
  return low_voltage ? 0.95 : 1.00;
}

double resistance_temperature_factor(double end_temperature) {
  return 1.0 + kResistanceCoefficient * (end_temperature - RESISTANCE_TEMPERATURE);
}

}  // namespace kestro
