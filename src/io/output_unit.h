// An output unit: the console's output stream or an output file, the text
// written to it and not yet handed on, and the state of its file (opened
// over an older one, cut at the end of this run's text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>
#include <string_view>

#include "io/text_buffer.h"
#include "io/unit_declaration.h"

namespace kestro {

// Output is collected and handed to the file or stream in blocks of this
// size (and before the keyboard waits), each block in one write: the files
// are not buffered again by the C library, which would cut a block into
// pieces.
inline constexpr std::size_t kFileBlock = 1 << 18;
// The console's text is held back only while the keyboard has answers
// waiting; a smaller block keeps the memory it passes through small and
// warm.
inline constexpr std::size_t kScreenBlock = 1 << 14;

struct OutputUnit {
  UnitDeclaration decl{};
  std::string name;                // file name, or the console's name
  std::FILE* file = nullptr;       // output file
  std::ostream* stream = nullptr;  // console
  TextBuffer buffer;
  bool open = false;
  // Console: its code page 850 records are shown as UTF-8, so that they
  // are converted on their way to the buffer.
  bool shows_utf8 = false;
  std::size_t flush_size = kFileBlock;  // a buffer this full is handed on
  std::uint64_t written = 0;  // bytes handed to the file by this run
  bool cut_pending = false;   // an older file is being written over from its first byte
  bool cuttable = false;      // a plain file, which can be cut (not a device or a pipe)
  // Console: whether its last record was left open by a prompt, and the
  // last line with text shown on it (the question being answered).  Both
  // are taken at every prompt and whenever the text goes to the screen,
  // from the text written since (buffer from `seen` on).
  bool line_open = false;
  std::string last_shown;
  std::size_t seen = 0;

  bool is_console() const { return decl.role == UnitRole::kConsoleOutput; }

  // The console output, bound to `screen` for the whole run.
  void bind_console(std::ostream& screen, bool utf8);
  // OPEN with no status of an output file at `path` (`file_name` as the
  // program gave it): an existing file is written over, a missing one
  // created.  Failure throws IoError.
  void open_file(const std::string& path, std::string_view file_name);
  // CLOSE of an open output file: its text handed over, the file cut at
  // the end of it and closed.  A file that cannot take it throws IoError,
  // closed all the same, with no byte of an older file kept.
  void close_file();

  // Hands the buffer to the file or stream (an internal WRITE's unit, which
  // has neither, keeps it).
  void flush();
  // Takes `line_open` and `last_shown` from the text written since the last
  // time.
  void note_shown();
  // Hands everything written so far to the operating system, so that the
  // file keeps it whatever becomes of the process afterwards, and cuts an
  // older file at the end of it.
  void hand_over();
  [[noreturn]] void fail_write() const;

 private:
  void cut();
};

}  // namespace kestro
