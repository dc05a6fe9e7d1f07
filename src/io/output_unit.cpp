#include "io/output_unit.h"

#include <cerrno>
#include <ostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "io/file_system.h"
#include "io/io_errors.h"
#include "io/io_messages.h"

namespace kestro {

namespace {

bool resize(std::FILE* f, std::uint64_t size) {
#ifdef _WIN32
  return _chsize_s(_fileno(f), static_cast<__int64>(size)) == 0;
#else
  return ::ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
#endif
}

}  // namespace

void OutputUnit::bind_console(std::ostream& screen, bool utf8) {
  name = decl.name;
  stream = &screen;
  open = true;
  shows_utf8 = utf8;
  flush_size = kScreenBlock;
  buffer.reserve(2 * kScreenBlock);  // a block and the WRITE that fills it
}

void OutputUnit::open_file(const std::string& path, std::string_view file_name) {
  // An existing file is written over from its first byte and cut at the
  // end of this run's text (at the first prompt, and again at CLOSE); it is
  // not emptied first, because a file system may then force the whole new
  // text out to the disk at CLOSE, to protect a truncated file.
  //   Only a plain file is written over in place.  Anything else (a device,
  // a named pipe) is opened for writing alone: a pipe then waits for its
  // reader, where opening it for reading too would let the text go into
  // the pipe with nobody to take it, and be lost when the run ends.
  const bool plain = !file_name.empty() && is_plain_file(path);
  errno = 0;
  std::FILE* f = plain ? std::fopen(path.c_str(), "r+b") : nullptr;
  const bool existing = f != nullptr;
  // A file that may be written but not read is opened for writing alone,
  // which empties it at once.
  if (f == nullptr && !file_name.empty() && (!plain || errno == ENOENT || errno == EACCES)) {
    errno = 0;
    f = std::fopen(path.c_str(), "wb");
  }
  if (f == nullptr) {
    const int error = errno;
    throw IoError(open_failure_message(decl, file_name, error), IoFault::kOpenError, decl.number);
  }
  // The unit's own buffer is the only one: each block goes out in one write.
  std::setvbuf(f, nullptr, _IONBF, 0);
  // Only a plain file can be cut at the end of this run's text; a device
  // (/dev/null, a terminal) or a pipe is simply written.
  cuttable = plain || is_plain_file(path);  // or created just now
  file = f;
  name = file_name;
  open = true;
  written = 0;
  cut_pending = existing && cuttable;
  buffer.reserve(2 * kFileBlock);  // a block and the WRITE that fills it
}

void OutputUnit::close_file() {
  if (!open) return;
  open = false;
  std::FILE* f = file;
  try {
    flush();
    cut();
  } catch (...) {
    // Whatever could not be written, no byte of an older file is kept.
    std::fflush(f);
    if (cut_pending) resize(f, written);
    std::fclose(f);
    file = nullptr;
    throw;
  }
  file = nullptr;
  errno = 0;
  if (std::fclose(f) != 0) fail_write();
}

void OutputUnit::flush() {
  if (buffer.empty() || (file == nullptr && stream == nullptr)) return;
  bool ok = true;
  errno = 0;
  if (file != nullptr) {
    const std::size_t n = std::fwrite(buffer.data(), 1, buffer.size(), file);
    written += n;
    ok = n == buffer.size();
  } else {
    note_shown();
    stream->write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    stream->flush();
    ok = static_cast<bool>(*stream);
  }
  buffer.clear();
  seen = 0;
  if (!ok) fail_write();
}

void OutputUnit::note_shown() {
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

void OutputUnit::hand_over() {
  flush();
  if (file == nullptr) return;
  errno = 0;
  if (std::fflush(file) != 0) fail_write();
  cut();
}

// Cuts the file at the end of what this run wrote, so that nothing of an
// older, longer file stays after it.  Once done, the file only grows.
void OutputUnit::cut() {
  if (!cut_pending || file == nullptr) return;
  if (!cuttable) {
    cut_pending = false;
    return;
  }
  errno = 0;
  if (std::fflush(file) != 0 || !resize(file, written)) fail_write();
  cut_pending = false;
}

void OutputUnit::fail_write() const {
  const int error = errno;
  throw IoError(write_failure_message(decl, name, error), IoFault::kWriteError, decl.number);
}

}  // namespace kestro
