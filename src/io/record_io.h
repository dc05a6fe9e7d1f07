// The record engine: numbered units (console input and output, input and
// output files) declared by the program, formatted WRITE and READ driven by
// compiled layouts, list-directed WRITE, internal WRITE into a character
// field, OPEN and CLOSE.
//
// Every line written or read is one record.  Records are written with the
// host's line end (LF here, CR LF on Windows); on reading, LF and CR LF both
// end a record and a CR never reaches a field.  Bytes are passed through
// unchanged (code page 850), except on a console output that is asked to
// show them as UTF-8.
//
// What is written to the console is shown whenever the keyboard would make
// the program wait for the user: at a prompt (a record left open by "$")
// and before a READ from the keyboard.  While the keyboard holds answers
// typed or piped ahead, nobody waits, and the text is shown in blocks; the
// output files declared kept current are handed over the same way
// (io/console_session.h).
//
// An I/O or data error (a character that cannot belong to a number, the end
// of the input during a READ, a file that cannot be opened or written)
// throws `IoError`, whose text says in the user's terms what to fix: the
// file, line, columns and name of the field, or the question the console
// was answering.  The program catches it, writes it to its error stream,
// closes every unit (an output file keeps what was written) and ends with a
// nonzero status.  Diagnostics are UTF-8 text: the engine's own words are
// plain ASCII Spanish, and the values it quotes from a file are turned from
// code page 850 into UTF-8 (io/io_messages.h).  A unit used against its
// declaration throws `UnitMisuse`, a layout that does not suit its items
// `LayoutError`.
//
// RecordIo is the front of the engine's parts: the unit table, the console
// session, the writer, the reader, the folder of the files and the error
// stream.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "io/console_session.h"
#include "io/error_stream.h"
#include "io/file_system.h"
#include "io/io_errors.h"
#include "io/io_messages.h"
#include "io/items.h"
#include "io/layout.h"
#include "io/record_reader.h"
#include "io/record_writer.h"
#include "io/unit_declaration.h"
#include "io/unit_table.h"

namespace kestro {

class RecordIo {
 public:
  // The units of `units` (at most one console input and one console output,
  // bound to `console_in` and `console_out` for the whole run).
  // `console_utf8` converts the console output's code page 850 bytes to
  // UTF-8 (for a terminal that expects it); files are never converted.
  // Files are looked for in `directory` (the current directory when empty).
  RecordIo(std::span<const UnitDeclaration> units, std::istream& console_in, std::ostream& console_out,
           bool console_utf8 = false, std::string directory = {});
  ~RecordIo();
  RecordIo(const RecordIo&) = delete;
  RecordIo& operator=(const RecordIo&) = delete;

  // Formatted WRITE of `items` to an output `unit`.
  void write(int unit, const Layout& layout, OutItems items = {}) {
    write(unit, layout, OutItemSpan(items.begin(), items.size()));
  }
  void write(int unit, const Layout& layout, OutItemSpan items);
  // Formatted READ of one record (more if the layout asks) from an input
  // `unit`.
  void read(int unit, const Layout& layout, InItems items) {
    read(unit, layout, InItemSpan(items.begin(), items.size()));
  }
  void read(int unit, const Layout& layout, InItemSpan items, const FieldNames* names = nullptr,
            SpacedFields* spaced = nullptr);
  // The same, with the names that a diagnostic gives the items.
  void read(int unit, const Layout& layout, InItems items, const FieldNames& names) {
    read(unit, layout, InItemSpan(items.begin(), items.size()), &names);
  }
  // The same, adding to `spaced` every number field that was read with
  // blanks between its characters.
  void read(int unit, const Layout& layout, InItems items, const FieldNames& names,
            SpacedFields& spaced) {
    read(unit, layout, InItemSpan(items.begin(), items.size()), &names, &spaced);
  }
  // The same, except that the end of the input is no error: false then,
  // and the items are left as they were.
  bool read_if_any(int unit, const Layout& layout, InItems items);
  // One whole record of an input unit, as it stands (the line end taken
  // off); a last line without a line end is a record like any other.  The
  // end of the input throws IoError.
  std::string read_line(int unit);
  // List-directed WRITE: an empty record, or one blank followed by `text`.
  void write_list(int unit);
  void write_list(int unit, std::string_view text);

  // Internal WRITE: one record into `buffer`, padded with blanks.
  template <CharacterField Field>
  void write_internal(Field& buffer, const Layout& layout, OutItems items) {
    write_internal(buffer.bytes, sizeof buffer.bytes, layout, items);
  }
  void write_internal(char* buffer, std::size_t length, const Layout& layout, OutItems items) {
    write_internal(buffer, length, layout, OutItemSpan(items.begin(), items.size()));
  }
  void write_internal(char* buffer, std::size_t length, const Layout& layout, OutItemSpan items) {
    writer_.write_internal(buffer, length, layout, items);
  }

  // OPEN of an input file unit with status OLD: false if the file does not
  // exist or cannot be opened as a file (a directory, say).
  bool open_old(int unit, std::string_view file_name);
  // OPEN of an output file unit with no status: an existing file is written
  // over, a missing one created.  Failure throws IoError.
  void open_new(int unit, std::string_view file_name);
  // The same, with diagnostics naming the file `shown_as` (the file that a
  // file written under a temporary name is to become).
  void open_new(int unit, std::string_view file_name, std::string_view shown_as);
  // CLOSE; closing a unit that is not open, or a console unit, does nothing.
  void close(int unit);
  // Whether an output file unit is open.
  bool is_open(int unit) const;
  // Hands what was written to an open output file unit to the file now, so
  // that a file that cannot take it is reported at once.
  void hand_over(int unit);
  // The path that a file name opens: in the run's folder, unless the name
  // is a path from the root.
  std::string path_of(std::string_view file_name) const { return folder_.path_of(file_name); }
  // Whether anything of that name exists (a file, a folder, a device).
  bool exists(std::string_view file_name) const { return folder_.exists(file_name); }
  // Says that the console input is a terminal, where the user types: the
  // end of its input is then told by the question, not by a line number.
  void set_console_is_terminal(bool terminal);
  // Whether the console output is shown as UTF-8.
  bool console_utf8() const { return console_utf8_; }
  // Flushes the console and closes every file unit (end of the run,
  // orderly or not).
  void close_all() noexcept { units_.close_all(); }
  // Makes what was written to the console visible.
  void flush_screen() { session_.show_screen(); }

  // The declared page of empty records on the console output: what was
  // shown scrolls out of view.
  void clear_screen();

  // Where diagnostics go: `errors`, each line beginning with `prefix`,
  // written as UTF-8 when `utf8`, otherwise in code page 850.  `beside_screen`
  // says that the console output is shown where the errors are (a terminal),
  // so that a prompt left open there is ended first.
  void set_diagnostics(std::ostream& errors, bool utf8, std::string prefix,
                       bool beside_screen = true) {
    errors_.set(errors, utf8, std::move(prefix), beside_screen);
  }
  // Writes one diagnostic (UTF-8 text) on a line of its own: what was
  // shown on the console is made visible first, and a line left open by a
  // prompt is ended on the error stream, so the text does not run on after
  // the question.  Nothing happens when no error stream was given.
  void diagnose(std::string_view text);

 private:
  UnitTable units_;
  ConsoleSession session_;
  RecordWriter writer_;
  RecordReader reader_;
  Folder folder_;
  ErrorStream errors_;
  bool console_utf8_;
};

// Trimmed file name of a fixed-length name field (leading blanks stay).
std::string_view file_name_of(std::string_view field);

}  // namespace kestro
