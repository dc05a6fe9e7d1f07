// The record I/O layer: four numbered units (keyboard, screen, case file,
// report file), formatted WRITE and READ driven by compiled layouts,
// list-directed WRITE, internal WRITE into a character field, OPEN and CLOSE.
//
// Every screen line, report line and input line is one record.  Records are
// written with the host's line end (LF here, CR LF on Windows); on reading,
// LF and CR LF both end a record and a CR never reaches a field.  Bytes are
// passed through unchanged (code page 850).
//
// An I/O or data error (a character that cannot belong to a number, the end
// of the input during a READ, a report that cannot be opened or written)
// throws `IoError`; the run driver catches it, writes its text to standard
// error, closes every unit (the report keeps what was written) and ends the
// run with a nonzero status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fixed_chars.h"
#include "layout.h"

namespace kestro {

inline constexpr int UNIT_KEYBOARD = 5;
inline constexpr int UNIT_SCREEN = 6;
inline constexpr int UNIT_CASE = 8;
inline constexpr int UNIT_REPORT = 9;

// An error that ends the run: its message is the whole diagnostic line
// (without the program name).
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One item of a WRITE: an integer, a real or a character value.
struct OutItem {
  enum class Kind : std::uint8_t { kInt, kReal, kText };
  Kind kind;
  std::int32_t int_value;
  float real_value;
  std::string_view text;
};

inline OutItem out(std::int32_t v) { return {OutItem::Kind::kInt, v, 0.0f, {}}; }
inline OutItem out(float v) { return {OutItem::Kind::kReal, 0, v, {}}; }
inline OutItem out(std::string_view v) { return {OutItem::Kind::kText, 0, 0.0f, v}; }
template <std::size_t N>
OutItem out(const Chars<N>& v) {
  return out(v.view());
}
OutItem out(double) = delete;  // values are stored as float; convert explicitly

// One item of a READ: where to store an integer, a real or characters.
struct InItem {
  enum class Kind : std::uint8_t { kInt, kReal, kText };
  Kind kind;
  std::int32_t* int_target;
  float* real_target;
  char* text_target;
  std::size_t text_length;
};

inline InItem in(std::int32_t& v) { return {InItem::Kind::kInt, &v, nullptr, nullptr, 0}; }
inline InItem in(float& v) { return {InItem::Kind::kReal, nullptr, &v, nullptr, 0}; }
template <std::size_t N>
InItem in(Chars<N>& v) {
  return {InItem::Kind::kText, nullptr, nullptr, v.bytes, N};
}

using OutItems = std::initializer_list<OutItem>;
// Items whose number is known only at run time (a matrix row, say).
using OutItemSpan = std::span<const OutItem>;
using InItems = std::initializer_list<InItem>;
using InItemSpan = std::span<const InItem>;

class RecordIo {
 public:
  // The keyboard and the screen are bound for the whole run.  `screen_utf8`
  // converts the screen's code page 850 bytes to UTF-8 (for a terminal that
  // expects it); the report is never converted.
  // Files are looked for in `directory` (the current directory when empty).
  RecordIo(std::istream& keyboard, std::ostream& screen, bool screen_utf8 = false,
           std::string directory = {});
  ~RecordIo();
  RecordIo(const RecordIo&) = delete;
  RecordIo& operator=(const RecordIo&) = delete;

  // Formatted WRITE of `items` to `unit` (UNIT_SCREEN or UNIT_REPORT).
  void write(int unit, const Layout& layout, OutItems items = {}) {
    write(unit, layout, OutItemSpan(items.begin(), items.size()));
  }
  void write(int unit, const Layout& layout, OutItemSpan items);
  // Formatted READ of one record (more if the layout asks) from `unit`
  // (UNIT_KEYBOARD or UNIT_CASE).
  void read(int unit, const Layout& layout, InItems items) {
    read(unit, layout, InItemSpan(items.begin(), items.size()));
  }
  void read(int unit, const Layout& layout, InItemSpan items);
  // List-directed WRITE: an empty record, or one blank followed by `text`.
  void write_list(int unit);
  void write_list(int unit, std::string_view text);

  // Internal WRITE: one record into `buffer`, padded with blanks.
  template <std::size_t N>
  void write_internal(Chars<N>& buffer, const Layout& layout, OutItems items) {
    write_internal(buffer.bytes, N, layout, items);
  }
  void write_internal(char* buffer, std::size_t length, const Layout& layout, OutItems items) {
    write_internal(buffer, length, layout, OutItemSpan(items.begin(), items.size()));
  }
  void write_internal(char* buffer, std::size_t length, const Layout& layout, OutItemSpan items);

  // OPEN with status OLD, for reading: false if the file does not exist or
  // cannot be opened as a file (a directory, say).
  bool open_old(int unit, std::string_view file_name);
  // OPEN with no status, for writing: an existing file is replaced, a missing
  // one created.  Failure throws IoError.
  void open_new(int unit, std::string_view file_name);
  // CLOSE; closing a unit that is not open does nothing.
  void close(int unit);
  // Flushes the screen and closes every file unit (end of the run, orderly or not).
  void close_all() noexcept;
  // Makes what was written to the screen visible.
  void flush_screen();

  // 25 empty records on the screen: the old text scrolls out of view.
  void clear_screen();

 private:
  struct InputUnit;
  struct OutputUnit;

  OutputUnit& output(int unit);
  InputUnit& input(int unit);
  void run_write(OutputUnit& dest, const Layout& layout, OutItemSpan items);
  void end_record(OutputUnit& dest, bool line_end);
  char* room(std::size_t needed);
  bool next_line(InputUnit& src, const Layout& layout);
  std::string path_of(std::string_view file_name) const;

  std::istream& keyboard_;
  std::ostream& screen_;
  bool screen_utf8_;
  OutputUnit* screen_unit_;
  OutputUnit* report_unit_;
  InputUnit* keyboard_unit_;
  InputUnit* case_unit_;
  std::string directory_;
  std::string record_;          // room for the record being built, reused by every WRITE
  std::size_t record_len_ = 0;  // length of that record
};

// Trimmed file name of a fixed-length name field (leading blanks stay).
std::string_view file_name_of(std::string_view field);

}  // namespace kestro
