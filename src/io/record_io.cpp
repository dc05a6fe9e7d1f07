/*
 * Turns unit numbers into unit objects and passes the work on to the parts that do it. A WRITE or
 * READ looks up its unit in the table, then goes to the writer or the reader, which share one
 * console session. An OPEN resolves its name against the folder before the unit opens the file.
 */
#include "io/record_io.h"

#include <utility>

namespace kestro {

// The result is a view into `field`, which must outlive it: "AB  " gives "AB", and a field of
// blanks gives an empty view.
std::string_view file_name_of(std::string_view field) {
  std::size_t n = field.size();
  while (n > 0 && field[n - 1] == ' ') --n;
  return field.substr(0, n);
}

// Members are built in the order the class declares them: the session takes its units from
// `units_`, and the writer and reader take the session, so that order must stay.
RecordIo::RecordIo(std::span<const UnitDeclaration> units, std::istream& console_in,
                   std::ostream& console_out, bool console_utf8, std::string directory)
    : units_(units, console_in, console_out, console_utf8),
      session_(units_.screen(), units_.keyboard(), units_.kept_current()),
      writer_(session_),
      reader_(session_),
      folder_(std::move(directory)),
      console_utf8_(console_utf8) {}

// Nothing can be thrown from here; a caller that must learn of a failed last write calls close()
// first.
RecordIo::~RecordIo() { close_all(); }

void RecordIo::write(int unit, const Layout& layout, OutItemSpan items) {
  writer_.write(units_.output(unit), layout, items);
}

void RecordIo::write_list(int unit) { writer_.write_list(units_.output(unit)); }

void RecordIo::write_list(int unit, std::string_view text) {
  writer_.write_list(units_.output(unit), text);
}

void RecordIo::read(int unit, const Layout& layout, InItemSpan items, const FieldNames* names,
                    SpacedFields* spaced) {
  reader_.read(units_.input(unit), layout, items, names, spaced);
}

bool RecordIo::read_if_any(int unit, const Layout& layout, InItems items) {
  return reader_.read_if_any(units_.input(unit), layout, InItemSpan(items.begin(), items.size()));
}

std::string RecordIo::read_line(int unit) { return reader_.read_line(units_.input(unit)); }

void RecordIo::clear_screen() {
  OutputUnit* screen = units_.screen();
  if (screen == nullptr) return;
  for (int i = 0; i < screen->decl.page_lines; ++i) writer_.write_list(*screen);
}

// An OPEN names a file unit of its kind, which is closed first if it was
// open.
bool RecordIo::open_old(int unit, std::string_view file_name) {
  InputUnit& u = units_.input_file_to_open(unit);
  close(unit);
  return u.open_file(folder_.path_of(file_name), file_name);
}

void RecordIo::open_new(int unit, std::string_view file_name) { open_new(unit, file_name, file_name); }

void RecordIo::open_new(int unit, std::string_view file_name, std::string_view shown_as) {
  OutputUnit& u = units_.output_file_to_open(unit);
  // If the older file cannot take its last text, this throws and the new file is not opened.
  close(unit);
  u.open_file(folder_.path_of(file_name), shown_as);
}

void RecordIo::close(int unit) {
  if (InputUnit* u = units_.input_file(unit)) u->close_file();
  if (OutputUnit* u = units_.output_file(unit)) u->close_file();
}

bool RecordIo::is_open(int unit) const {
  const OutputUnit* u = units_.output_file(unit);
  return u != nullptr && u->open;
}

void RecordIo::hand_over(int unit) {
  OutputUnit* u = units_.output_file(unit);
  if (u != nullptr && u->open) u->hand_over();
}

void RecordIo::diagnose(std::string_view text) {
  if (!errors_.given()) return;
  // The argument is evaluated before the call, so the screen's line is dealt with before the
  // diagnostic is written.
  errors_.write(text, session_.end_screen_line());
}

void RecordIo::set_console_is_terminal(bool terminal) {
  if (InputUnit* keyboard = units_.keyboard()) keyboard->terminal = terminal;
}

}  // namespace kestro
