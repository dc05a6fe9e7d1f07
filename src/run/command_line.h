// The command line: no arguments for the interactive program, or options
// and a case name for a batch study.  Options follow the usual conventions:
// long options with "--name=value" or "--name value" (a long name may be
// shortened while it stays unambiguous), one-letter options that may be
// grouped ("-as"), options and the case name in any order, and "--" ending
// the options.
#pragma once

#include <string>

namespace kestro {

struct CommandLine {
  enum class Action { kInteractive, kHelp, kVersion, kBatch, kUsageError };
  Action action = Action::kInteractive;
  std::string error;  // kUsageError: one line (UTF-8), without the program name

  std::string case_name;    // as the dialogue takes it: a trailing ".CCC" removed
  std::string faults_file;  // --faults; "-" is standard input
  bool all_buses = false;   // --all-buses
  bool zf_given = false;    // --zf
  std::string zf_r = "0";   // fault resistance of --all-buses, as written
  std::string zf_x = "0";   // fault reactance of --all-buses, as written
  std::string csv_file;     // --csv
  bool summary = false;     // --summary, implied by --all-buses and --mva
  bool mva_given = false;   // --mva
  float mva_base = 0.0f;    // MVA
};

// `argv[0]` is the program name; the arguments follow.
CommandLine parse_command_line(int argc, const char* const* argv);

// The texts of --help and --version (UTF-8).
std::string usage_text();
std::string version_text();

}  // namespace kestro
