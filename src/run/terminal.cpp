/*
 * Prepares streams and signals, and tests whether standard output is a terminal in a UTF-8 locale.
 */
#include "run/terminal.h"

#include <clocale>
#include <cstring>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#define KESTRO_ISATTY _isatty
#define KESTRO_STDOUT 1
#else
#include <csignal>
#include <langinfo.h>
#include <unistd.h>
#define KESTRO_ISATTY isatty
#define KESTRO_STDOUT STDOUT_FILENO
#endif

namespace kestro {

void prepare_process() {
  std::ios::sync_with_stdio(false);
  // Reads no longer flush std::cout; prompts need an explicit flush.
  std::cin.tie(nullptr);
#ifndef _WIN32
  // Writing to a closed pipe then fails instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool screen_wants_utf8() {
  if (!KESTRO_ISATTY(KESTRO_STDOUT)) return false;
#ifdef _WIN32
  return false;
#else
  // Until this call, nl_langinfo describes the startup "C" locale.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr &&
                    (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  std::setlocale(LC_CTYPE, "C");
  return utf8;
#endif
}

}  // namespace kestro
