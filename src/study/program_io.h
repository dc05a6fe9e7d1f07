// The program's units as the run declares them to the record engine, and
// the console conventions that go with them: the keyboard and the screen for
// the whole run, a screen cleared by scrolling a page of 25 empty records,
// the case file read and the report written, and the report handed to the
// file whenever the program waits for the user.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "io/record_io.h"
#include "model/units.h"

namespace kestro {

// The four units: UNIT_KEYBOARD, UNIT_SCREEN, UNIT_CASE and UNIT_REPORT.
std::span<const UnitDeclaration> program_units();

// The record engine with the program's units: the keyboard and the screen
// given, files in `directory` (the current one when empty), the screen shown
// as UTF-8 when `screen_utf8`.
class ProgramIo : public RecordIo {
 public:
  ProgramIo(std::istream& keyboard, std::ostream& screen, bool screen_utf8 = false,
            std::string directory = {});
};

}  // namespace kestro
