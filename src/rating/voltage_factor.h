// The voltage factor c of the maximum and the minimum short-circuit
// current, and the resistance of a line at its conductor's end temperature
// for the minimum case.
#pragma once

namespace kestro {

// Which short-circuit current a study computes.
enum class StudyCase { maximum, minimum };

// A nominal voltage at or below this many kV is low voltage.
inline constexpr double LOW_VOLTAGE_KV = 1.0;

// The conductor temperature, in degrees Celsius, at which the case's line
// resistances are given, and the end temperature the minimum case takes
// unless told otherwise.
inline constexpr double RESISTANCE_TEMPERATURE = 20.0;
inline constexpr double DEFAULT_END_TEMPERATURE = 80.0;

// Whether a nominal voltage of `kv` (above 0) is low voltage.
bool is_low_voltage(double kv);

// c: 1.10 (maximum) and 1.00 (minimum) above 1 kV, 1.05 and 0.95 at or
// below it.
double default_voltage_factor(StudyCase study_case, bool low_voltage);

// R(theta) / R(20 degrees) = 1 + 0.004 (theta - 20).
double resistance_temperature_factor(double end_temperature);

}  // namespace kestro
