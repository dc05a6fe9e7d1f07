// A batch study: the interactive run itself, answered from the command
// line.  The case name, an "s" for each of the four sections and, for every
// fault, its bus, resistance, reactance, type and the answer to "another
// fault?" are fed to the dialogue as a user would type them, so the report
// is the one the interactive run writes with the same answers.  The screen
// is not shown; a summary table goes to standard output and the results to
// a CSV file when asked for.
#pragma once

#include <iosfwd>
#include <string>

#include "run/command_line.h"

namespace kestro {

// Runs the study `cl` describes (Action::kBatch) and returns the exit
// status.  `in` is read only for "--faults -".  Diagnostics go to `errors`
// as "kestro: ...".  `out_utf8` and `errors_utf8` tell whether each stream
// is a terminal that expects UTF-8 (code page 850 otherwise).  Case and
// report files, and relative paths of the other files, are taken in
// `directory` (the current one when empty).
int run_batch(const CommandLine& cl, std::istream& in, std::ostream& out, std::ostream& errors,
              bool out_utf8, bool errors_utf8, const std::string& directory = {});

}  // namespace kestro
