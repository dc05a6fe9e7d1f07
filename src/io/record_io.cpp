#include "io/record_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "io/code_page.h"
#include "io/fields.h"
#include "io/text_buffer.h"
#include "io/traverse.h"

namespace kestro {

namespace {

// Output is collected and handed to the file or stream in blocks of this
// size (and before the keyboard waits), each block in one write: the files
// are not buffered again by the C library, which would cut a block into
// pieces.
constexpr std::size_t kFlushSize = 1 << 18;
// The console's text is held back only while the keyboard has answers
// waiting; a smaller block keeps the memory it passes through small and
// warm.
constexpr std::size_t kScreenFlushSize = 1 << 14;
// Bytes of one input line that are kept; the rest of a longer line is
// skipped (no field of a line of text reaches that far).
constexpr std::size_t kMaxLine = 1 << 16;

// The reason of a failed system call, in the user's terms.
std::string reason_of(int error) {
  switch (error) {
    case 0:
      return "error del sistema";
#ifdef ENOSPC
    case ENOSPC:
      return "no queda espacio en el disco";
#endif
#ifdef EDQUOT
    case EDQUOT:
      return "se agoto el espacio asignado en el disco";
#endif
    case EACCES:
#ifdef EPERM
    case EPERM:
#endif
      return "no hay permiso";
#ifdef EROFS
    case EROFS:
      return "el disco es de solo lectura";
#endif
    case EISDIR:
      return "es una carpeta";
    case ENOENT:
#ifdef ENOTDIR
    case ENOTDIR:
#endif
      return "la carpeta no existe";
    case EBADF:
      return "esta cerrado";
    case EIO:
      return "error de entrada/salida (se cerro la terminal?)";
#ifdef EPIPE
    case EPIPE:
      return "quien leia la salida la cerro";
#endif
#ifdef EFBIG
    case EFBIG:
      return "el archivo supera el tamano admitido";
#endif
    default:
      return std::strerror(error);
  }
}

// A value read from a file or the console, quoted for a diagnostic: the
// blanks around it left out, control bytes shown as '?', code page 850
// turned into UTF-8 unless it is UTF-8 already.
std::string quoted(std::string_view text, bool is_utf8) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string plain;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    plain.push_back(b < 0x20 || b == 0x7F ? '?' : c);
  }
  std::string out = "'";
  if (is_utf8) {
    out += plain;
  } else {
    append_cp850_as_utf8(out, plain);
  }
  out += "'";
  return out;
}

}  // namespace

std::string_view file_name_of(std::string_view field) {
  std::size_t n = field.size();
  while (n > 0 && field[n - 1] == ' ') --n;
  return field.substr(0, n);
}

// ---------------------------------------------------------------------------
// Units

struct RecordIo::OutputUnit {
  UnitDeclaration decl{};
  std::string name;           // file name, or the console's name
  std::FILE* file = nullptr;  // output file
  std::ostream* stream = nullptr;  // screen
  TextBuffer buffer;
  bool open = false;
  std::uint64_t written = 0;  // bytes handed to the file by this run
  bool cut_pending = false;   // an older file is being written over from its first byte
  bool cuttable = false;      // a plain file, which can be cut (not a device or a pipe)
  std::size_t flush_size = kFlushSize;  // a buffer this full is handed on
  // Console: whether its last record was left open by a prompt, and the
  // last line with text shown on it (the question being answered).  Both
  // are taken at every prompt and every READ from the keyboard, from the
  // text written since (buffer from `seen` on), whether or not that text
  // has gone to the screen yet.
  bool line_open = false;
  std::string last_shown;
  std::size_t seen = 0;

  void flush() {
    // An internal WRITE has nowhere to send its record; it stays here.
    if (buffer.empty() || (file == nullptr && stream == nullptr)) return;
    bool ok = true;
    errno = 0;
    if (file != nullptr) {
      const std::size_t n = std::fwrite(buffer.data(), 1, buffer.size(), file);
      written += n;
      ok = n == buffer.size();
    } else if (stream != nullptr) {
      remember_shown();
      stream->write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      stream->flush();
      ok = static_cast<bool>(*stream);
    }
    buffer.clear();
    seen = 0;
    if (!ok) fail_write();
  }
  void remember_shown() {
    if (buffer.size() <= seen) return;
    line_open = buffer.back() != '\n';
    const char* const text = buffer.data();
    const std::size_t from = seen;
    seen = buffer.size();
    // The last character that shows (no blank, no line end) since `from`,
    // then its whole line: back to the line end before it (or `from`), on
    // to the line end after it (or the end of the text).
    std::size_t at = buffer.size();
    while (at > from && (text[at - 1] == ' ' || text[at - 1] == '\r' || text[at - 1] == '\n')) --at;
    if (at == from) return;
    std::size_t end = at;
    while (end < buffer.size() && text[end] != '\n') ++end;
    std::size_t start = at - 1;
    while (start > from && text[start - 1] != '\n') --start;
    last_shown.assign(text + start, end - start);
  }
  // Hands everything written so far to the operating system, so that the
  // file keeps it whatever becomes of the process afterwards.
  void hand_over() {
    flush();
    if (file == nullptr) return;
    errno = 0;
    if (std::fflush(file) != 0) fail_write();
    cut();
  }
  // Cuts the file at the end of what this run wrote, so that nothing of an
  // older, longer file stays after it.  Once done, the file only grows.
  void cut() {
    if (!cut_pending || file == nullptr) return;
    if (!cuttable) {
      cut_pending = false;
      return;
    }
    errno = 0;
    if (std::fflush(file) != 0 || !resize(file, written)) fail_write();
    cut_pending = false;
  }
  static bool resize(std::FILE* f, std::uint64_t size) {
#ifdef _WIN32
    return _chsize_s(_fileno(f), static_cast<__int64>(size)) == 0;
#else
    return ::ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
#endif
  }
  [[noreturn]] void fail_write() const {
    const int error = errno;
    std::string msg = "no se puede escribir ";
    if (decl.role == UnitRole::kOutputFile) {
      msg += std::string(decl.name) + " " + name;
    } else {
      msg += "en " + std::string(decl.name);
    }
    msg += ": " + reason_of(error);
    throw IoError(msg, IoFault::kWriteError, decl.number);
  }
};

struct RecordIo::InputUnit {
  UnitDeclaration decl{};
  std::string name;  // file name, or the console's name
  std::istream* stream = nullptr;
  std::FILE* file = nullptr;
  bool open = false;
  long line_number = 0;     // lines read so far
  std::string line;         // the current record, without its line end
  bool terminated = false;  // the current record ended with a line end
  std::string question;     // console: the question shown when the record was asked for
  bool question_utf8 = false;
  // Console: the screen, whose text is shown before the keyboard is made to
  // wait for the user, and the files handed over then.
  OutputUnit* screen = nullptr;
  const std::vector<OutputUnit*>* kept_current = nullptr;

  // Whether the console has a character that can be taken without waiting
  // (typed or piped ahead).
  bool ready() const {
    std::streambuf* keys = stream != nullptr ? stream->rdbuf() : nullptr;
    return keys != nullptr && keys->in_avail() > 0;
  }
  int get() {
    if (file != nullptr) return std::getc(file);
    // Nothing is left to take at once: the user may now be asked to type,
    // must see everything written before, and the files kept current hold
    // it should the run end while it waits.
    if (!ready()) {
      if (screen != nullptr) screen->flush();
      if (kept_current != nullptr) {
        for (OutputUnit* u : *kept_current) {
          if (u->open) u->hand_over();
        }
      }
    }
    std::streambuf* keys = stream->rdbuf();
    if (keys == nullptr) return EOF;
    return keys->sbumpc();
  }

  // Reads the next record; false at the end of the input.  A stream that
  // fails (a closed descriptor, a directory, a terminal that hung up)
  // throws IoError.
  bool fetch() {
    line.clear();
    terminated = false;
    errno = 0;
    try {
      int c = get();
      if (c == EOF) {
        if (file != nullptr && std::ferror(file)) fail_read(errno);
        return false;
      }
      for (; c != EOF; c = get()) {
        if (c == '\n') {
          terminated = true;
          break;
        }
        if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
      }
      if (!terminated && file != nullptr && std::ferror(file)) fail_read(errno);
    } catch (const std::ios_base::failure&) {
      fail_read(errno);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++line_number;
    if (decl.text_from_utf8) {
      // A byte-order mark says the file is UTF-8; it is no part of the text.
      if (line_number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
      utf8_line_to_cp850(line);
    }
    return true;
  }

  bool is_console() const { return decl.role == UnitRole::kConsoleInput; }

  // How a diagnostic names the unit at line n: the file and its line, or
  // the console and the question it was answering.
  std::string where(long n) const {
    std::string w = is_console() ? std::string(decl.name) : name;
    w += ", linea " + std::to_string(n);
    return w;
  }
  // The question shown when the record was asked for, in double quotes
  // ("" when nothing was shown).
  std::string asked() const {
    std::string_view q = question;
    while (!q.empty() && (q.front() == ' ' || q.front() == '*')) q.remove_prefix(1);
    while (!q.empty() && (q.back() == ' ' || q.back() == '\r' || q.back() == '*')) q.remove_suffix(1);
    if (q.empty()) return {};
    std::string text = "\"";
    if (question_utf8) {
      text += q;
    } else {
      append_cp850_as_utf8(text, q);
    }
    return text + "\"";
  }
  // The end of the input met by a READ: the file ends before the line that
  // was wanted (what it should hold, when the reader named it), or the
  // console has no answer to the question shown.
  std::string end_message(const FieldNames* names) const {
    std::string msg = (is_console() ? std::string(decl.name) : name) + ": ";
    const std::string n = std::to_string(line_number);
    if (is_console()) {
      msg += line_number == 0 ? "no hay ninguna respuesta"
                              : "las respuestas terminan en la linea " + n;
      const std::string q = asked();
      if (!q.empty()) msg += "; falta la respuesta a " + q;
      return msg;
    }
    msg += line_number == 0 ? "el archivo esta vacio" : "el archivo termina en la linea " + n;
    msg += "; falta la linea " + std::to_string(line_number + 1);
    if (names != nullptr && !names->record.empty()) msg += " (" + std::string(names->record) + ")";
    return msg;
  }
  [[noreturn]] void fail_read(int error) const {
    std::string msg = is_console() ? std::string(decl.name) : name;
    msg += ": no se puede leer";
    if (is_console()) {
      msg += " la respuesta";
      if (!question.empty()) msg += " a " + asked();
    }
    msg += " (" + reason_of(error) + ")";
    throw IoError(msg, IoFault::kReadError, decl.number);
  }
};

RecordIo::RecordIo(std::span<const UnitDeclaration> units, std::istream& console_in,
                   std::ostream& console_out, bool console_utf8, std::string directory)
    : console_utf8_(console_utf8), directory_(std::move(directory)) {
  bool console_in_bound = false;
  for (const UnitDeclaration& decl : units) {
    if (declared(decl.number)) {
      throw LayoutError("unit " + std::to_string(decl.number) + " declared twice");
    }
    switch (decl.role) {
      case UnitRole::kConsoleOutput:
      case UnitRole::kOutputFile: {
        auto& u = *outputs_.emplace_back(std::make_unique<OutputUnit>());
        u.decl = decl;
        if (decl.kept_current_at_prompts) kept_current_.push_back(&u);
        if (decl.role == UnitRole::kConsoleOutput) {
          if (console_out_ != nullptr) throw LayoutError("more than one console output unit");
          u.name = decl.name;
          u.stream = &console_out;
          u.open = true;
          u.flush_size = kScreenFlushSize;
          u.buffer.reserve(2 * kScreenFlushSize);  // a block and the WRITE that fills it
          console_out_ = &u;
        }
        break;
      }
      case UnitRole::kConsoleInput:
      case UnitRole::kInputFile: {
        auto& u = *inputs_.emplace_back(std::make_unique<InputUnit>());
        u.decl = decl;
        if (decl.role == UnitRole::kConsoleInput) {
          if (console_in_bound) throw LayoutError("more than one console input unit");
          u.name = decl.name;
          u.stream = &console_in;
          u.open = true;
          console_in_bound = true;
          console_in_ = &u;
        }
        break;
      }
    }
  }
  if (console_in_ != nullptr) {
    console_in_->screen = console_out_;
    console_in_->kept_current = &kept_current_;
  }
  record_.resize(512);
}

RecordIo::~RecordIo() { close_all(); }

namespace {

// The unit numbered `unit` among `units`, nullptr when there is none.
template <class Unit>
Unit* numbered(const std::vector<std::unique_ptr<Unit>>& units, int unit) {
  for (const auto& u : units) {
    if (u->decl.number == unit) return u.get();
  }
  return nullptr;
}

// The same, open: a unit of another kind, or one not open, is a misuse.
[[noreturn]] void refuse_unit(int unit, bool declared, const char* kind) {
  if (!declared) throw LayoutError("unit " + std::to_string(unit) + " is not " + kind);
  throw LayoutError("unit " + std::to_string(unit) + " is not open");
}

template <class Unit>
Unit& open_unit(const std::vector<std::unique_ptr<Unit>>& units, int unit, const char* kind) {
  Unit* u = numbered(units, unit);
  if (u == nullptr || !u->open) refuse_unit(unit, u != nullptr, kind);
  return *u;
}

// The same if it is declared as a file of `role`; nullptr otherwise.
template <class Unit>
Unit* file_unit(const std::vector<std::unique_ptr<Unit>>& units, int unit, UnitRole role) {
  Unit* u = numbered(units, unit);
  return u != nullptr && u->decl.role == role ? u : nullptr;
}

}  // namespace

bool RecordIo::declared(int unit) const {
  return numbered(outputs_, unit) != nullptr || numbered(inputs_, unit) != nullptr;
}

RecordIo::OutputUnit& RecordIo::output(int unit) { return open_unit(outputs_, unit, "an output unit"); }

RecordIo::InputUnit& RecordIo::input(int unit) { return open_unit(inputs_, unit, "an input unit"); }

// ---------------------------------------------------------------------------
// WRITE

// The record being built lives in record_, whose size is only its room:
// record_len_ is the length of the record (its last written column).
char* RecordIo::room(std::size_t needed) {
  if (needed > record_.size()) record_.resize(std::max(needed, 2 * record_.size()));
  return record_.data();
}

void RecordIo::end_record(OutputUnit& dest, bool line_end) {
  const std::string_view record(record_.data(), record_len_);
  if (console_utf8_ && &dest == console_out_) {
    std::string shown;
    append_cp850_as_utf8(shown, record);
    dest.buffer.append(shown);
  } else {
    dest.buffer.append(record);
  }
  if (line_end) dest.buffer.append(kLineEnd);
  record_len_ = 0;
  if (dest.buffer.size() >= dest.flush_size) dest.flush();
}

// A record left open by "$" (a prompt) goes to a file at once.  On the
// console it is shown at once unless the keyboard holds answers already:
// then nobody waits at it, and it goes out with what follows, at the
// latest when the keyboard runs out.
void RecordIo::left_open(OutputUnit& dest) {
  if (&dest != console_out_) {
    dest.flush();
    return;
  }
  show_unless_answers_wait();
}

// The console's question taken from what was written since the last one,
// and the text shown unless the keyboard holds answers already.
void RecordIo::show_unless_answers_wait() {
  console_out_->remember_shown();
  if (console_in_ == nullptr || !console_in_->ready()) console_out_->flush();
}

// The writing side of the walk.  Text and fields are written straight into
// the record at their column; the columns that X or T passed over are
// filled with blanks only when something is written to their right.
class RecordIo::Writer {
 public:
  Writer(RecordIo& io, OutputUnit& dest) : io_(io), dest_(dest) {}

  std::size_t text(std::size_t pos, std::string_view text) {
    std::memcpy(columns(pos, text.size()), text.data(), text.size());
    return pos + text.size();
  }
  void next_record() { io_.end_record(dest_, true); }
  void keep_open() { keep_open_ = true; }
  void a(const FieldAt& f, const OutItem& item) {
    format_a(columns(f.pos, f.width), item.text, static_cast<int>(f.width));
  }
  void i(const FieldAt& f, const OutItem& item) {
    format_i(columns(f.pos, f.width), item.int_value, f.op.width);
  }
  void f(const FieldAt& f, const OutItem& item) {
    format_f(columns(f.pos, f.width), item.real_value, f.op.width, f.op.decimals);
  }

  // The last record: ended, or left open by "$" (a prompt).
  void finish() {
    io_.end_record(dest_, !keep_open_);
    if (keep_open_) io_.left_open(dest_);
  }

 private:
  // Room for w columns at `pos`, the gap before them blank.
  char* columns(std::size_t pos, std::size_t w) {
    char* rec = io_.room(pos + w);
    std::size_t& length = io_.record_len_;
    if (pos > length) std::memset(rec + length, ' ', pos - length);
    if (pos + w > length) length = pos + w;
    return rec + pos;
  }

  RecordIo& io_;
  OutputUnit& dest_;
  bool keep_open_ = false;
};

namespace {

// Fills the field of step `s` at `at` with `item`, of the kind it takes.
inline void fill_field(char* at, const ImageStep& s, const OutItem& item) {
  switch (s.kind) {
    case OpKind::kF:
      s.write_real(at, item.real_value, s.width, s.decimals);
      break;
    case OpKind::kA:
      if (item.text.size() == s.width && s.width >= 4 && s.width <= 8) {
        // A name that fills its field (a bus name in A6): two word moves.
        std::memcpy(at, item.text.data(), 4);
        std::memcpy(at + s.width - 4, item.text.data() + s.width - 4, 4);
      } else {
        format_a(at, item.text, s.width);
      }
      break;
    default:
      format_i(at, item.int_value, s.width);
      break;
  }
}

}  // namespace

// The same WRITE from the layout's ready image, straight into the unit's
// buffer: the image of all its records, line ends included, is copied in
// one piece, its fields filled in place, and the output cut where the walk
// stops (at the first field without an item), the record there ended.  The
// records and their line ends are those of the walk.
void RecordIo::write_image(OutputUnit& dest, const Layout& layout, OutItemSpan items) {
  TextBuffer& buf = dest.buffer;
  const std::string_view image = layout.whole_image();
  const std::size_t start = buf.size();
  char* const out = buf.extend(image.size());
  std::memcpy(out, image.data(), image.size());
  const OutItem* const first_item = items.data();
  const OutItem* item = first_item;
  if (layout.image_is_one_row() && items.size() == layout.data_count()) [[likely]] {
    // A table row with all its items: every field filled, the image whole.
    for (const ImageStep& s : layout.image_steps()) {
      if (item->kind != s.item_kind) [[unlikely]] {
        buf.cut(start);
        refuse_item(layout, layout.ops()[s.op], index_of(item, first_item));
      }
      fill_field(out + s.column, s, *item);
      ++item;
    }
    if (buf.size() >= dest.flush_size) [[unlikely]] dest.flush();
    return;
  }
  const OutItem* const last_item = first_item + items.size();
  bool keep_open = false;
  // The end of the last record written, before its line end.
  std::size_t end = image.size() - kLineEnd.size();
  for (const ImageStep& s : layout.image_steps()) {
    if (!is_data(s.kind)) [[unlikely]] {
      // A "/" needs nothing: its line end is in the image.
      if (s.kind == OpKind::kDollar) keep_open = true;
      continue;
    }
    if (item == last_item) {
      end = s.record_at + s.extent;
      break;
    }
    if (item->kind != s.item_kind) [[unlikely]] {
      // The records this WRITE completed stay, as on the walk.
      buf.cut(start + s.record_at);
      refuse_item(layout, layout.ops()[s.op], index_of(item, first_item));
    }
    fill_field(out + s.record_at + s.column, s, *item);
    ++item;
  }
  if (!keep_open) {
    std::memcpy(out + end, kLineEnd.data(), kLineEnd.size());
    end += kLineEnd.size();
  }
  buf.cut(start + end);
  if (keep_open) [[unlikely]] {
    left_open(dest);
  } else if (buf.size() >= dest.flush_size) [[unlikely]] {
    dest.flush();
  }
}

// Runs `layout` over `items`, leaving every record it completes in `dest`;
// a record kept open by "$" goes to `dest` without its line end.
void RecordIo::run_write(OutputUnit& dest, const Layout& layout, OutItemSpan items) {
  // Without a reversion and without code page conversion the ready image
  // of the records gives the same bytes.
  if (layout.has_image() && items.size() <= layout.data_count() &&
      !(console_utf8_ && &dest == console_out_)) {
    write_image(dest, layout, items);
    return;
  }
  record_len_ = 0;
  Writer writer(*this, dest);
  traverse(layout, items, writer);
  writer.finish();
}

void RecordIo::write(int unit, const Layout& layout, OutItemSpan items) {
  run_write(output(unit), layout, items);
}

void RecordIo::write_list(int unit) {
  OutputUnit& dest = output(unit);
  record_len_ = 0;
  end_record(dest, true);
}

void RecordIo::write_list(int unit, std::string_view text) {
  OutputUnit& dest = output(unit);
  char* rec = room(1 + text.size());
  rec[0] = ' ';
  std::memcpy(rec + 1, text.data(), text.size());
  record_len_ = 1 + text.size();
  end_record(dest, true);
}

void RecordIo::write_internal(char* buffer, std::size_t length, const Layout& layout,
                              OutItemSpan items) {
  // The records go to a scratch unit; only one record fits a buffer.
  OutputUnit scratch;
  scratch.name = "an internal buffer";
  scratch.open = true;
  run_write(scratch, layout, items);
  std::string_view text = scratch.buffer.view();
  // The line end of the one record; a "$" leaves none to take off.
  if (text.size() >= kLineEnd.size() && text.substr(text.size() - kLineEnd.size()) == kLineEnd) {
    text.remove_suffix(kLineEnd.size());
  }
  if (text.find('\n') != std::string_view::npos || text.size() > length) {
    throw LayoutError("layout " + layout.text() + ": record does not fit the internal buffer");
  }
  std::memcpy(buffer, text.data(), text.size());
  std::memset(buffer + text.size(), ' ', length - text.size());
}

void RecordIo::clear_screen() {
  if (console_out_ == nullptr) return;
  for (int i = 0; i < console_out_->decl.page_lines; ++i) write_list(console_out_->decl.number);
}

void RecordIo::flush_screen() {
  if (console_out_ != nullptr) console_out_->flush();
}

// ---------------------------------------------------------------------------
// READ

bool RecordIo::next_line(InputUnit& src, const FieldNames* names, bool end_is_error) {
  if (src.is_console()) {
    // What was written is visible while the program waits for the user
    // (the screen is shown here, or by fetch the moment the keyboard has
    // nothing left to give at once), and the files declared so hold it.
    if (console_out_ != nullptr) {
      show_unless_answers_wait();
      src.question = console_out_->last_shown;
      src.question_utf8 = console_utf8_;
    }
    // An older file is cut at this run's text at the first prompt, even
    // when its answer is waiting.  Past that, fetch hands the files over
    // the moment the keyboard has nothing ready; text written while answers
    // wait goes out in full blocks.
    for (OutputUnit* u : kept_current_) {
      if (u->open && u->cut_pending) u->hand_over();
    }
  }
  if (src.fetch()) return true;
  if (!end_is_error) return false;
  throw IoError(src.end_message(names), IoFault::kEndOfInput, src.decl.number);
}

// The reading side of the walk: each field takes its columns of the
// current line, which reads as padded with blanks past its end.
class RecordIo::Reader {
 public:
  Reader(RecordIo& io, InputUnit& src, const InItem* first, const FieldNames* names)
      : io_(io), src_(src), first_(first), names_(names) {}

  std::size_t text(std::size_t pos, std::string_view /*text*/) { return pos; }  // not read
  void next_record() { io_.next_line(src_, names_); }
  void keep_open() {}
  // The field is w columns, blank beyond the end of the line; an item
  // longer than w gets the w characters and blanks, a shorter one the
  // rightmost of them.
  void a(const FieldAt& f, const InItem& item) {
    const std::string_view field = columns(f, item);
    const std::size_t len = item.text_length;
    const std::size_t skip = f.width > len ? f.width - len : 0;
    for (std::size_t k = 0; k < len; ++k) {
      const std::size_t at = skip + k;
      item.text_target[k] = at < field.size() ? field[at] : ' ';
    }
  }
  void i(const FieldAt& f, const InItem& item) {
    FieldFault fault;
    const std::string_view field = columns(f, item);
    if (!read_i(field, *item.int_target, fault)) refuse(f, item, field, fault, true);
  }
  void f(const FieldAt& f, const InItem& item) {
    FieldFault fault;
    const std::string_view field = columns(f, item);
    if (!read_f(field, f.op.decimals, *item.real_target, fault)) {
      refuse(f, item, field, fault, false);
    }
  }

 private:
  std::string_view columns(const FieldAt& f, const InItem& item) const {
    // A record without a line end that stops inside a field is the end of
    // the file met in the middle of that field.
    if (!src_.terminated && f.pos + f.width > src_.line.size()) unterminated(f, item);
    if (f.pos >= src_.line.size()) return {};
    return std::string_view(src_.line).substr(f.pos, f.width);
  }

  // "FILE, linea 6, columnas 25-31 (Ro)", or for the console its name, the
  // line and the question.
  std::string where(const FieldAt& f, const InItem& item) const {
    std::string w = src_.where(src_.line_number);
    if (src_.is_console()) {
      const std::string q = src_.asked();
      if (!q.empty()) w += ", respuesta a " + q;
      return w;
    }
    const std::size_t first = f.pos + 1;
    const std::size_t last = f.pos + f.width;
    w += first == last ? ", columna " + std::to_string(first)
                       : ", columnas " + std::to_string(first) + "-" + std::to_string(last);
    const auto k = static_cast<std::size_t>(&item - first_);
    if (names_ != nullptr && k < names_->fields.size()) {
      w += " (" + std::string(names_->fields[k]) + ")";
    } else {
      w += " (campo " + std::to_string(k + 1) + ")";
    }
    return w;
  }
  [[noreturn]] void unterminated(const FieldAt& f, const InItem& item) const {
    const char* what = src_.is_console() ? ": la respuesta termina sin fin de linea"
                                         : ": el archivo termina a mitad del campo (linea cortada)";
    throw IoError(where(f, item) + what, IoFault::kEndOfInput, src_.decl.number);
  }
  [[noreturn]] void refuse(const FieldAt& f, const InItem& item, std::string_view field,
                           const FieldFault& fault, bool integer) const {
    const bool typed_utf8 = src_.is_console() && io_.console_utf8_;
    std::string what;
    switch (fault.kind) {
      case FieldFault::Kind::kNotNumber:
        what = integer ? "no es un numero entero" : "no es un numero";
        break;
      case FieldFault::Kind::kTooLarge:
        what = "es un numero demasiado grande";
        break;
      case FieldFault::Kind::kExponent:
        what = "tiene un exponente sin cifras";
        break;
    }
    throw IoError(where(f, item) + ": " + quoted(field, typed_utf8) + " " + what,
                  IoFault::kBadValue, src_.decl.number);
  }

  RecordIo& io_;
  InputUnit& src_;
  const InItem* first_;
  const FieldNames* names_;
};

void RecordIo::read(int unit, const Layout& layout, InItemSpan items, const FieldNames* names) {
  InputUnit& src = input(unit);
  next_line(src, names);
  Reader reader(*this, src, items.data(), names);
  traverse(layout, items, reader);
}

bool RecordIo::read_if_any(int unit, const Layout& layout, InItems items) {
  InputUnit& src = input(unit);
  if (!next_line(src, nullptr, false)) return false;
  const InItemSpan span(items.begin(), items.size());
  Reader reader(*this, src, span.data(), nullptr);
  traverse(layout, span, reader);
  return true;
}

std::string RecordIo::read_line(int unit) {
  InputUnit& src = input(unit);
  next_line(src, nullptr);
  return src.line;
}

// ---------------------------------------------------------------------------
// OPEN and CLOSE

std::string RecordIo::path_of(std::string_view file_name) const {
  if (directory_.empty()) return std::string(file_name);
  std::string path = directory_;
  path += '/';
  path += file_name;
  return path;
}

// The file unit that an OPEN names, closed first if it was open.
template <class Unit>
Unit& RecordIo::to_open(const std::vector<std::unique_ptr<Unit>>& units, int unit, UnitRole role) {
  Unit* u = file_unit(units, unit, role);
  if (u == nullptr) {
    throw LayoutError("unit " + std::to_string(unit) + " is no " +
                      (role == UnitRole::kInputFile ? "input" : "output") + " file");
  }
  close(unit);
  return *u;
}

bool RecordIo::open_old(int unit, std::string_view file_name) {
  InputUnit& u = to_open(inputs_, unit, UnitRole::kInputFile);
  const std::string name(file_name);
  const std::string path = path_of(file_name);
  // Only a file will do: a directory of that name opens on some systems
  // and then reads as nothing.
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  u.file = f;
  u.name = name;
  u.open = true;
  u.line_number = 0;
  return true;
}

void RecordIo::open_new(int unit, std::string_view file_name) {
  OutputUnit& u = to_open(outputs_, unit, UnitRole::kOutputFile);
  const std::string name(file_name);
  // An existing file is written over from its first byte and cut at the
  // end of this run's text (at the first prompt, and again at CLOSE); it is
  // not emptied first, because a file system may then force the whole new
  // text out to the disk at CLOSE, to protect a truncated file.
  const std::string path = path_of(file_name);
  // Only a plain file is written over in place.  Anything else (a device, a
  // named pipe) is opened for writing alone: a pipe then waits for its
  // reader, where opening it for reading too would let the report go into
  // the pipe with nobody to take it, and be lost when the run ends.
  std::error_code ec;
  const bool plain = !name.empty() && std::filesystem::is_regular_file(path, ec);
  errno = 0;
  std::FILE* f = plain ? std::fopen(path.c_str(), "r+b") : nullptr;
  const bool existing = f != nullptr;
  // A file that may be written but not read is opened for writing alone,
  // which empties it at once.
  if (f == nullptr && !name.empty() && (!plain || errno == ENOENT || errno == EACCES)) {
    errno = 0;
    f = std::fopen(path.c_str(), "wb");
  }
  if (f == nullptr) {
    const int error = errno;
    std::string msg = "no se puede crear " + std::string(u.decl.name) + " " + name;
    msg += ": " + (error == 0 ? std::string("nombre no valido") : reason_of(error));
    throw IoError(msg, IoFault::kOpenError, unit);
  }
  // The unit's own buffer is the only one: each block goes out in one write.
  std::setvbuf(f, nullptr, _IONBF, 0);
  // Only a plain file can be cut at the end of this run's text; a device
  // (/dev/null, a terminal) or a pipe is simply written.
  u.cuttable = plain || std::filesystem::is_regular_file(path, ec);  // or created just now
  u.file = f;
  u.name = name;
  u.open = true;
  u.written = 0;
  u.cut_pending = existing && u.cuttable;
  u.buffer.reserve(2 * kFlushSize);  // a block and the WRITE that fills it
}

bool RecordIo::is_open(int unit) const {
  const OutputUnit* u = file_unit(outputs_, unit, UnitRole::kOutputFile);
  return u != nullptr && u->open;
}

void RecordIo::hand_over(int unit) {
  OutputUnit* u = file_unit(outputs_, unit, UnitRole::kOutputFile);
  if (u != nullptr && u->open) u->hand_over();
}

bool RecordIo::same_file(std::string_view a, std::string_view b) const {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(path_of(a), path_of(b), ec);
  return !ec && same;
}

bool RecordIo::exists(std::string_view file_name) const {
  std::error_code ec;
  return !file_name.empty() && std::filesystem::exists(path_of(file_name), ec);
}

void RecordIo::set_diagnostics(std::ostream& errors, bool utf8, std::string prefix,
                               bool beside_screen) {
  errors_ = &errors;
  errors_utf8_ = utf8;
  errors_beside_screen_ = beside_screen;
  errors_prefix_ = std::move(prefix);
}

void RecordIo::diagnose(std::string_view text) {
  if (errors_ == nullptr) return;
  bool line_open = false;
  if (console_out_ != nullptr) {
    try {
      console_out_->flush();
    } catch (...) {
    }
    line_open = errors_beside_screen_ && console_out_->line_open;
    console_out_->line_open = false;
  }
  std::string line;
  if (line_open) line += '\n';
  const std::string whole = errors_prefix_ + std::string(text);
  if (errors_utf8_) {
    line += whole;
  } else {
    append_utf8_as_cp850(line, whole);
  }
  line += '\n';
  errors_->write(line.data(), static_cast<std::streamsize>(line.size()));
  errors_->flush();
}

void RecordIo::close(int unit) {
  if (InputUnit* u = file_unit(inputs_, unit, UnitRole::kInputFile)) close_input(*u);
  if (OutputUnit* u = file_unit(outputs_, unit, UnitRole::kOutputFile)) close_output(*u);
}

void RecordIo::close_input(InputUnit& u) {
  if (u.file != nullptr) std::fclose(u.file);
  u.file = nullptr;
  u.open = false;
}

void RecordIo::close_output(OutputUnit& u) {
  if (!u.open) return;
  u.open = false;
  std::FILE* f = u.file;
  try {
    u.flush();
    u.cut();
  } catch (...) {
    // Whatever could not be written, no byte of an older file is kept.
    std::fflush(f);
    if (u.cut_pending) OutputUnit::resize(f, u.written);
    std::fclose(f);
    u.file = nullptr;
    throw;
  }
  u.file = nullptr;
  errno = 0;
  if (std::fclose(f) != 0) u.fail_write();
}

void RecordIo::close_all() noexcept {
  try {
    flush_screen();
  } catch (...) {
  }
  for (const auto& u : inputs_) {
    if (u->decl.role == UnitRole::kInputFile) close_input(*u);
  }
  for (const auto& u : outputs_) {
    if (u->decl.role != UnitRole::kOutputFile) continue;
    try {
      close_output(*u);
    } catch (...) {
    }
  }
}

}  // namespace kestro
