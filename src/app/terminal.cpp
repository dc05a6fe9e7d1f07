#include "app/terminal.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define KESTRO_ISATTY _isatty
#define KESTRO_STDOUT 1
#define KESTRO_STDERR 2
#else
#include <csignal>
#include <langinfo.h>
#include <unistd.h>
#define KESTRO_ISATTY isatty
#define KESTRO_STDOUT STDOUT_FILENO
#define KESTRO_STDERR STDERR_FILENO
#endif

namespace kestro {

#ifndef _WIN32
namespace {

// "UTF-8", "utf8", "Utf-8" ...: the spellings of the UTF-8 codeset that
// systems give, in nl_langinfo or in a locale name.
bool is_utf8_codeset(std::string_view codeset) {
  std::string folded;
  for (const char ch : codeset) {
    if (ch == '-' || ch == '_') continue;
    folded.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
  }
  return folded == "utf8";
}

// The codeset part of a locale name such as "es_AR.UTF-8@euro" ("" when
// the name has none).
std::string_view codeset_of(std::string_view locale_name) {
  const std::size_t dot = locale_name.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view codeset = locale_name.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

// The locale name that governs character classification, looked up in the
// order the C library uses: LC_ALL, then LC_CTYPE, then LANG.
std::string_view ctype_locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace
#endif

void prepare_process() {
#ifdef _WIN32
  // Records on the screen already end with CR LF; a standard output in text
  // mode would put a second CR before each LF.  The keyboard is read in
  // binary as well, so that a line ends as on any other system (the record
  // reader drops the CR of a CR LF) and a Ctrl-Z byte in piped answers does
  // not cut them short.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

namespace {

// Whether the user's locale (LC_ALL, LC_CTYPE or LANG) expects UTF-8.
bool codeset_is_utf8() {
#ifdef _WIN32
  return false;
#else
  // The program itself works in the "C" locale (numbers are read and written
  // by its own rules); the user's locale is consulted here and put back.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && is_utf8_codeset(codeset);
    std::setlocale(LC_CTYPE, previous.c_str());
  } else {
    // A locale named in the environment but not installed on this machine
    // still tells what the terminal expects.
    utf8 = is_utf8_codeset(codeset_of(ctype_locale_name()));
  }
  return utf8;
#endif
}

bool terminal_wants_utf8(int fd) { return KESTRO_ISATTY(fd) && codeset_is_utf8(); }

}  // namespace

bool screen_wants_utf8() { return terminal_wants_utf8(KESTRO_STDOUT); }
bool errors_want_utf8() { return terminal_wants_utf8(KESTRO_STDERR); }
bool keyboard_is_terminal() { return KESTRO_ISATTY(0) != 0; }
bool locale_wants_utf8() { return codeset_is_utf8(); }

}  // namespace kestro
