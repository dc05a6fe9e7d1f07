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
// output files declared kept current are handed over the same way.
//
// An I/O or data error (a character that cannot belong to a number, the end
// of the input during a READ, a file that cannot be opened or written)
// throws `IoError`, whose text says in the user's terms what to fix: the
// file, line, columns and name of the field, or the question the console
// was answering.  The program catches it, writes it to its error stream,
// closes every unit (an output file keeps what was written) and ends with a
// nonzero status.  Diagnostics are UTF-8 text: the engine's own words are
// plain ASCII Spanish, and the values it quotes from a file are turned from
// code page 850 into UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "io/items.h"
#include "io/layout.h"

namespace kestro {

// What a unit is connected to.
enum class UnitRole : std::uint8_t {
  kConsoleInput,   // the console's input stream, for the whole run
  kConsoleOutput,  // the console's output stream, for the whole run
  kInputFile,      // a file opened with status OLD, read in sequence
  kOutputFile,     // a file opened with no status, written in sequence
};

// One unit as the program declares it.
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
  // wait for the user (and cut at this run's text at the first READ from
  // the console), so that a run that ends while it waits keeps its text.
  bool kept_current_at_prompts = false;
  // Input file: a UTF-8 byte-order mark at its start is skipped, and a line
  // that is valid UTF-8 with characters beyond ASCII, all of which have a
  // code page 850 form, is converted to code page 850 before its columns
  // are cut (so columns count characters, as an editor shows them).  Any
  // other line is read as its bytes.
  bool text_from_utf8 = false;
};

// What went wrong, for the caller that closes the run.
enum class IoFault : std::uint8_t {
  kBadValue,    // a field that cannot be read as a number
  kEndOfInput,  // the input ended before a READ was satisfied
  kReadError,   // the input stream failed
  kWriteError,  // a file or the console could not be written
  kOpenError,   // an output file could not be created
};

// The names that diagnostics give to a READ's items: what the line holds
// ("the header", say) and one name per item, in order, as the user knows
// the columns.  Declared by whoever reads, so that the engine knows nothing
// of the file's meaning.
struct FieldNames {
  std::string_view record;
  std::span<const std::string_view> fields;
};

// An error that ends the run: its message is the whole diagnostic line
// (without the program name).
class IoError : public std::runtime_error {
 public:
  explicit IoError(const std::string& message, IoFault fault = IoFault::kReadError, int unit = 0)
      : std::runtime_error(message), fault_(fault), unit_(unit) {}
  IoFault fault() const { return fault_; }
  // The number of the unit concerned (0 when none).
  int unit() const { return unit_; }

 private:
  IoFault fault_;
  int unit_;
};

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
  void read(int unit, const Layout& layout, InItemSpan items, const FieldNames* names = nullptr);
  // The same, with the names that a diagnostic gives the items.
  void read(int unit, const Layout& layout, InItems items, const FieldNames& names) {
    read(unit, layout, InItemSpan(items.begin(), items.size()), &names);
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
  void write_internal(char* buffer, std::size_t length, const Layout& layout, OutItemSpan items);

  // OPEN of an input file unit with status OLD: false if the file does not
  // exist or cannot be opened as a file (a directory, say).
  bool open_old(int unit, std::string_view file_name);
  // OPEN of an output file unit with no status: an existing file is written
  // over, a missing one created.  Failure throws IoError.
  void open_new(int unit, std::string_view file_name);
  // CLOSE; closing a unit that is not open, or a console unit, does nothing.
  void close(int unit);
  // Whether an output file unit is open.
  bool is_open(int unit) const;
  // Hands what was written to an open output file unit to the file now, so
  // that a file that cannot take it is reported at once.
  void hand_over(int unit);
  // Whether two file names name one and the same file (a hard or symbolic
  // link, say); false when either does not exist.
  bool same_file(std::string_view a, std::string_view b) const;
  // Whether anything of that name exists (a file, a folder, a device).
  bool exists(std::string_view file_name) const;
  // Whether the console output is shown as UTF-8.
  bool console_utf8() const { return console_utf8_; }
  // Flushes the console and closes every file unit (end of the run,
  // orderly or not).
  void close_all() noexcept;
  // Makes what was written to the console visible.
  void flush_screen();

  // The declared page of empty records on the console output: what was
  // shown scrolls out of view.
  void clear_screen();

  // Where diagnostics go: `errors`, each line beginning with `prefix`,
  // written as UTF-8 when `utf8`, otherwise in code page 850.  `beside_screen`
  // says that the console output is shown where the errors are (a terminal),
  // so that a prompt left open there is ended first.
  void set_diagnostics(std::ostream& errors, bool utf8, std::string prefix,
                       bool beside_screen = true);
  // Writes one diagnostic (UTF-8 text) on a line of its own: what was
  // shown on the console is made visible first, and a line left open by a
  // prompt is ended on the error stream, so the text does not run on after
  // the question.  Nothing happens when no error stream was given.
  void diagnose(std::string_view text);

 private:
  struct InputUnit;
  struct OutputUnit;
  class Writer;  // the two sides of the one walk of a layout (io/traverse.h)
  class Reader;

  OutputUnit& output(int unit);
  InputUnit& input(int unit);
  bool declared(int unit) const;
  template <class Unit>
  Unit& to_open(const std::vector<std::unique_ptr<Unit>>& units, int unit, UnitRole role);
  void close_input(InputUnit& u);
  void close_output(OutputUnit& u);
  void run_write(OutputUnit& dest, const Layout& layout, OutItemSpan items);
  void write_image(OutputUnit& dest, const Layout& layout, OutItemSpan items);
  void end_record(OutputUnit& dest, bool line_end);
  void left_open(OutputUnit& dest);
  void show_unless_answers_wait();
  char* room(std::size_t needed);
  bool next_line(InputUnit& src, const FieldNames* names, bool end_is_error = true);
  std::string path_of(std::string_view file_name) const;

  std::vector<std::unique_ptr<OutputUnit>> outputs_;
  std::vector<std::unique_ptr<InputUnit>> inputs_;
  OutputUnit* console_out_ = nullptr;
  InputUnit* console_in_ = nullptr;
  std::vector<OutputUnit*> kept_current_;  // the output files handed over before a wait
  bool console_utf8_;
  std::string directory_;
  std::string record_;          // room for the record being built, reused by every WRITE
  std::size_t record_len_ = 0;  // length of that record
  std::ostream* errors_ = nullptr;
  bool errors_utf8_ = false;
  bool errors_beside_screen_ = true;
  std::string errors_prefix_;
};

// Trimmed file name of a fixed-length name field (leading blanks stay).
std::string_view file_name_of(std::string_view field);

}  // namespace kestro
