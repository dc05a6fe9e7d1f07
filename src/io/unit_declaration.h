// A unit as the program declares it to the record engine: its number, what
// it is connected to, how diagnostics name it, and how it is kept.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestro {

// What a unit is connected to.
enum class UnitRole : std::uint8_t {
  kConsoleInput,   // the console's input stream, for the whole run
  kConsoleOutput,  // the console's output stream, for the whole run
  kInputFile,      // a file opened with status OLD, read in sequence
  kOutputFile,     // a file opened with no status, written in sequence
};

struct UnitDeclaration {
  int number;
  UnitRole role;
  // How diagnostics name the unit: a console unit by this name, a file unit
  // by its file name (and by this name when the file cannot be created).
  std::string_view name;
  // Console output: the number of empty records that scroll what is shown
  // out of view (clear_screen).
  int page_lines = 0;
  // Output file: handed to the file whenever a READ from the console would
  // wait for the user (and cut at this run's text at the first prompt), so
  // that a run that ends while it waits keeps its text.
  bool kept_current_at_prompts = false;
  // Input file: a UTF-8 byte-order mark at its start is skipped, and a line
  // that is valid UTF-8 with characters beyond ASCII, all of which have a
  // code page 850 form, is converted to code page 850 before its columns
  // are cut (so columns count characters, as an editor shows them).  Any
  // other line is read as its bytes.
  bool text_from_utf8 = false;
};

}  // namespace kestro
