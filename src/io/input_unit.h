// An input unit: the console's input stream or an input file, read one
// record (one line) at a time.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <string>
#include <string_view>

#include "io/io_messages.h"
#include "io/unit_declaration.h"

namespace kestro {

class ConsoleSession;

struct InputUnit {
  UnitDeclaration decl{};
  std::string name;  // file name, or the console's name
  std::istream* stream = nullptr;  // console
  std::FILE* file = nullptr;       // input file
  bool open = false;
  long line_number = 0;     // records read so far
  std::string line;         // the current record, without its line end
  bool terminated = false;  // the current record ended with a line end
  // Console: the question shown when the record was asked for, and whether
  // it and the answers typed are UTF-8 (otherwise code page 850).
  std::string question;
  bool typed_utf8 = false;
  bool terminal = false;  // console: a terminal, where the user types (not a file or a pipe)
  // Console: told whenever the keyboard has nothing ready and is about to
  // wait for the user.
  ConsoleSession* session = nullptr;

  bool is_console() const { return decl.role == UnitRole::kConsoleInput; }

  // The console input, bound to `keyboard` for the whole run.
  void bind_console(std::istream& keyboard, bool utf8);
  // OPEN with status OLD of the input file at `path` (`file_name` as the
  // program gave it): false if it does not exist or cannot be opened as a
  // file (a directory, say).
  bool open_file(const std::string& path, std::string_view file_name);
  // CLOSE of an input file.
  void close_file();

  // Whether the console has a character that can be taken without waiting
  // (typed or piped ahead).
  bool ready() const;
  // Reads the next record; false at the end of the input.  A stream that
  // fails (a closed descriptor, a directory, a terminal that hung up)
  // throws IoError.
  bool fetch();
  // Where a READ from the unit stands, for a diagnostic.
  ReadPlace place() const;

 private:
  int get();
  [[noreturn]] void fail_read(int error) const;
};

}  // namespace kestro
