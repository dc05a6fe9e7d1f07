// The errors of the record engine's units: an I/O or data error that ends
// the run (IoError, its kind and its unit always given), and a unit used
// against its declaration (UnitMisuse).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kestro {

// What went wrong, for the caller that closes the run.
enum class IoFault : std::uint8_t {
  kBadValue,    // a field that cannot be read as a number
  kEndOfInput,  // the input ended before a READ was satisfied
  kReadError,   // the input stream failed
  kWriteError,  // a file or the console could not be written
  kOpenError,   // an output file could not be created
  kTooLong,     // a line, or the answers of the console, beyond the engine's limits
};

// An error that ends the run: its message is the whole diagnostic line
// (without the program name).
class IoError : public std::runtime_error {
 public:
  // `unit` is the number of the unit concerned, 0 when none is.
  IoError(const std::string& message, IoFault fault, int unit)
      : std::runtime_error(message), fault_(fault), unit_(unit) {}
  IoFault fault() const { return fault_; }
  // The number of the unit concerned (0 when none).
  int unit() const { return unit_; }

 private:
  IoFault fault_;
  int unit_;
};

// A unit used against its declaration: a number that was not declared, or
// declared twice, a unit that is not open, or one of another kind than
// asked (a READ from an output unit, an OPEN of a console unit).  Units
// are declared by the program, so this is a programming error, never a
// user error.
class UnitMisuse : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace kestro
