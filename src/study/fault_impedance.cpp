/*
 * Turns the text typed for a fault impedance into a float, or into a Spanish message saying why it
 * is not accepted. Reader and messages share read_value, so both judge numbers alike; an empty
 * message means no mistake.
 */
#include "study/fault_impedance.h"

#include <algorithm>
#include <cmath>

#include "io/fields.h"

namespace kestro {

namespace {

std::string_view without_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Text of blanks only ends here, as substr would throw on npos.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The reading of the text, whatever its length.
ImpedanceReading read_value(std::string_view text, float& value) {
  // A decimal comma is accepted: " 0,5 " is read as "0.5".
  std::string dotted(without_blanks(text));
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  FieldFault fault;
  float v = 0.0f;
  if (!read_f(dotted, 0, v, fault)) return ImpedanceReading::kNotNumber;
  // An infinite result is refused, and value is written only on success.
  if (!std::isfinite(v)) return ImpedanceReading::kOutOfRange;
  value = v;
  return ImpedanceReading::kRead;
}

}  // namespace

ImpedanceReading read_fault_impedance(std::string_view text, float& value) {
  // Blanks around the number count towards this length.
  if (text.size() > ANSWER_COLUMNS) return ImpedanceReading::kTooLong;
  return read_value(text, value);
}

std::string impedance_mistake(std::string_view text) {
  std::string shown(1, '\'');
  shown += text;
  shown += '\'';
  const bool digit =
      std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  float value = 0.0f;
  // Text without a digit, even empty, is reported as no number without being read.
  const ImpedanceReading reading = digit ? read_value(text, value) : ImpedanceReading::kNotNumber;
  if (reading == ImpedanceReading::kNotNumber) return shown + " no es un número";
  if (reading == ImpedanceReading::kOutOfRange) return shown + " está fuera del rango de los números";
  // Tested last, so overlong text that is no number gets that message instead.
  if (text.size() > ANSWER_COLUMNS) {
    return shown + " tiene más de 80 caracteres, más de los que admite la pregunta de la falla";
  }
  return {};
}

std::string resistance_mistake(std::string_view text) {
  std::string mistake = impedance_mistake(text);
  float value = 0.0f;
  // Read again because impedance_mistake returns only words, not the value.
  if (mistake.empty() && read_value(text, value) == ImpedanceReading::kRead &&
      !is_fault_resistance(value)) {
    mistake.assign(1, '\'');
    mistake += text;
    mistake += "' es negativa: la resistencia de la falla no puede ser menor que 0";
  }
  return mistake;
}

}  // namespace kestro
