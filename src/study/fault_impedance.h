// A fault resistance or reactance as the user writes it: at the fault
// dialogue's question, in a faults file or in --zf.  One reading for all
// three, so that a value means the same wherever it is written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestro {

// The longest answer the fault dialogue reads; a longer line is refused as
// a whole rather than cut.
inline constexpr std::size_t ANSWER_COLUMNS = 80;

enum class ImpedanceReading {
  kRead,
  kNotNumber,   // no number
  kOutOfRange,  // a number beyond the range of single precision (1E99)
  kTooLong,     // more than ANSWER_COLUMNS characters
};

// `text` without blanks and tabs around it, a decimal comma taken for the
// point, read as a numeric input field reads it (decimal to double to
// float); an empty answer is 0.
ImpedanceReading read_fault_impedance(std::string_view text, float& value);

// The same for a value written in a file or on the command line, where an
// empty value or one without a digit is no number: empty when `text` is a
// value, otherwise why not (UTF-8, quoting `text`).
std::string impedance_mistake(std::string_view text);

// A fault resistance below zero would make the fault a source of power and
// can cancel the resistance of the network, giving currents of no meaning:
// it is refused wherever it is written (a zero, of either sign, is a
// bolted fault).
constexpr bool is_fault_resistance(float r) { return !(r < 0.0f); }

// impedance_mistake for a fault resistance: also why a negative one is no
// resistance.
std::string resistance_mistake(std::string_view text);

}  // namespace kestro
