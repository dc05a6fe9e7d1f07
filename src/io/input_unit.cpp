#include "io/input_unit.h"

#include <cerrno>
#include <istream>

#include "io/code_page.h"
#include "io/console_session.h"
#include "io/file_system.h"
#include "io/io_errors.h"

namespace kestro {

namespace {

// The longest input line, in bytes: far beyond any field of a case file or
// any answer, so that a longer one is a file of something else (or a stream
// without line ends) and stops the run rather than fill the memory.
constexpr std::size_t kMaxLine = 1 << 16;
// The most answers the console gives one run: a study of every fault type
// at every bus of the largest network takes a few hundred thousand, so an
// endless stream of answers (a script in a loop) stops the run here.
constexpr std::size_t kMaxAnswers = 10'000'000;

}  // namespace

void InputUnit::bind_console(std::istream& keyboard, bool utf8) {
  name = decl.name;
  stream = &keyboard;
  open = true;
  typed_utf8 = utf8;
}

bool InputUnit::open_file(const std::string& path, std::string_view file_name) {
  // Only a file will do: a directory of that name opens on some systems
  // and then reads as nothing.
  if (file_name.empty() || !is_plain_file(path)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  file = f;
  name = file_name;
  open = true;
  line_number = 0;
  return true;
}

void InputUnit::close_file() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  open = false;
}

bool InputUnit::ready() const {
  std::streambuf* keys = stream != nullptr ? stream->rdbuf() : nullptr;
  return keys != nullptr && keys->in_avail() > 0;
}

int InputUnit::get() {
  if (file != nullptr) return std::getc(file);
  if (session != nullptr && !ready()) session->before_wait();
  std::streambuf* keys = stream->rdbuf();
  if (keys == nullptr) return EOF;
  return keys->sbumpc();
}

bool InputUnit::fetch() {
  line.clear();
  terminated = false;
  errno = 0;
  try {
    if (is_console() && static_cast<std::size_t>(line_number) >= kMaxAnswers) {
      throw IoError(too_long_message(place(), kMaxAnswers, true), IoFault::kTooLong, decl.number);
    }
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
      if (line.size() == kMaxLine) {
        throw IoError(too_long_message(place(), kMaxLine, false), IoFault::kTooLong, decl.number);
      }
      line.push_back(static_cast<char>(c));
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

ReadPlace InputUnit::place() const {
  return ReadPlace{is_console() ? decl.name : std::string_view(name), is_console(), line_number,
                   question, typed_utf8, is_console() && terminal};
}

void InputUnit::fail_read(int error) const {
  throw IoError(read_failure_message(place(), error), IoFault::kReadError, decl.number);
}

}  // namespace kestro
