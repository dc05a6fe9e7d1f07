/*
 * Turns values and case texts into the strings the page shows. A complex value becomes a modulus
 * and angle pair, and each half goes through the one formatter with its field's width and
 * decimals. Case texts are trimmed, converted to UTF-8 and then escaped.
 */
#include "page/printed_values.h"

#include "io/fields.h"
#include "io/utf8_text.h"
#include "report/polar.h"

namespace kestro {

namespace {

// The report's fields (report/fault_report.cpp): currents of the fault
// F8.3 with angles F7.2; bus voltages and impedances F6.3.
constexpr int kCurrentWidth = 8;
constexpr int kVoltageWidth = 6;
constexpr int kImpedanceWidth = 6;
constexpr int kMagnitudeDecimals = 3;
constexpr int kAngleWidth = 7;
constexpr int kAngleDecimals = 2;
// The listing's prefault voltage (case/data_listing.cpp).
constexpr int kPrefaultWidth = 4;
constexpr int kPrefaultDecimals = 2;

PrintedPolar polar_text(PolarPair p, int modulus_width) {
  return {printed(p.modulus, modulus_width, kMagnitudeDecimals),
          printed(p.angle, kAngleWidth, kAngleDecimals)};
}

}  // namespace

// A field of " 0.729" gives "0.729"; an entirely blank one gives an empty string, since substr
// would throw on npos.
std::string printed(float value, int width, int decimals) {
  std::string field;
  put_f(field, value, width, decimals);
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : field.substr(first);
}

PrintedPolar printed_fault_current(Complex z) { return polar_text(full_pair(z), kCurrentWidth); }

PrintedPolar printed_sequence_voltage(Complex z) {
  return polar_text(full_pair(z), kVoltageWidth);
}

PrintedPolar printed_phase_voltage(Complex z) {
  return polar_text(cutoff_pair(z), kVoltageWidth);
}

std::string printed_impedance(Complex z) {
  std::string text = printed(z.re, kImpedanceWidth, kMagnitudeDecimals);
  text += " +j";
  text += printed(z.im, kImpedanceWidth, kMagnitudeDecimals);
  return text;
}

std::string printed_prefault_voltage(float e) {
  return printed(e, kPrefaultWidth, kPrefaultDecimals);
}

// Bytes of multi-byte UTF-8 characters never equal these ASCII marks, so they pass unchanged.
// Escaping twice would turn "&lt;" into "&amp;lt;".
std::string escaped(std::string_view utf8) {
  std::string text;
  for (const char c : utf8) {
    switch (c) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      default: text += c;
    }
  }
  return text;
}

std::string page_text(std::string_view cp850) {
  std::size_t n = cp850.size();
  while (n > 0 && (cp850[n - 1] == ' ' || cp850[n - 1] == '\0')) --n;
  return escaped(utf8_from_cp850(cp850.substr(0, n)));
}

}  // namespace kestro
