// The command line: no arguments for the interactive program, or options
// and a case name for a batch study.  Options follow the usual conventions:
// long options with "--name=value" or "--name value" (a long name may be
// shortened while it stays unambiguous), one-letter options that may be
// grouped ("-as"), options and the case name in any order, and "--" ending
// the options.
#pragma once

#include <string>

#include "batch/batch_run.h"

namespace kestro {

// The action asked for and, for a batch study, its options.
struct CommandLine : BatchOptions {
  enum class Action { kInteractive, kHelp, kVersion, kBatch, kUsageError };
  Action action = Action::kInteractive;
  std::string error;  // kUsageError: one line (UTF-8), without the program name
};

// `argv[0]` is the program name; the arguments follow.
CommandLine parse_command_line(int argc, const char* const* argv);

// The texts of --help and --version (UTF-8).
std::string usage_text();
std::string version_text();

}  // namespace kestro
