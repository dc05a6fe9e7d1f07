// The texts of the engine's diagnostics, in the user's terms: why a file
// or a stream failed, where a READ stands (the file and its line and
// columns, or the console and the question it was answering), the values
// it quotes.  The engine's own words are plain ASCII Spanish; what it
// quotes from a file is turned from code page 850 into UTF-8, so that
// every message is UTF-8 text.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "io/fields.h"
#include "io/unit_declaration.h"

namespace kestro {

// `text` with every control byte (below 0x20, and 0x7F) shown as '?', so
// that a message quoting what the user wrote stays one line.
std::string shown_text(std::string_view text);

// The reason of a failed system call (an errno value), in the user's terms.
std::string reason_of(int error);

// The names that diagnostics give to a READ's items: what the line holds
// ("the header", say) and one name per item, in order, as the user knows
// the columns.  Declared by whoever reads, so that the engine knows nothing
// of the file's meaning.
struct FieldNames {
  std::string_view record;
  std::span<const std::string_view> fields;
};

// Where a READ stands.
struct ReadPlace {
  std::string_view source;  // the file's name, or the console's
  bool console;
  long line;                // the number of the current record, 0 before the first
  // Console: the question shown when the record was asked for, and whether
  // it is UTF-8 (otherwise code page 850).
  std::string_view question;
  bool question_utf8;
  // Console: a terminal, where lines are typed one by one and their count
  // means nothing to the user.
  bool terminal = false;
};

// The input ended before the record a READ wanted: the file ends before
// the line that was wanted (with what it should hold, when the reader
// named it), or the console has no answer to the question shown.
std::string end_of_input_message(const ReadPlace& at, const FieldNames* names);
// A line longer than `limit` bytes, or more than `limit` answers of the
// console (`answers`).
std::string too_long_message(const ReadPlace& at, std::size_t limit, bool answers);
// The input stream failed (errno `error`).
std::string read_failure_message(const ReadPlace& at, int error);
// One field of the current record: "FILE, linea 6, columnas 25-31 (Ro)",
// the field by its name or, without one, by its number (`index` from 0);
// for the console, its line and the question.
std::string field_place(const ReadPlace& at, std::size_t column, std::size_t width,
                        const FieldNames* names, std::size_t index);
// A last record without a line end that stops inside the field at `place`.
std::string cut_field_message(const std::string& place, bool console);
// The field at `place` holds `field`, which cannot be read as a number
// (an integer when `integer`); `field_utf8` says whether its bytes are
// UTF-8 already (otherwise code page 850).
std::string bad_field_message(const std::string& place, std::string_view field,
                              FieldFault::Kind fault, bool integer, bool field_utf8);

// An output unit that cannot be written (errno `error`); `file_name` for an
// output file.
std::string write_failure_message(const UnitDeclaration& unit, std::string_view file_name,
                                  int error);
// An output file that cannot be created (errno `error`, 0 for a name that
// is no file name).
std::string open_failure_message(const UnitDeclaration& unit, std::string_view file_name,
                                 int error);

}  // namespace kestro
