// A batch study driven in-process from its command line, as the program
// runs it: the tests of the studies compare its status, its table and its
// diagnostics.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "batch/batch_run.h"

namespace kestro::testing {

struct StudyRun {
  int status = -1;
  std::string table;
  std::string errors;
};

// The command line `args` (the program name left out) parsed and run in
// `dir`, the table and the diagnostics in UTF-8; a command line the parser
// refuses gives status 2 and its message.
inline StudyRun run_study(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"kestro"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  const CommandLine cl = parse_command_line(static_cast<int>(argv.size()), argv.data());
  StudyRun run;
  if (cl.action != CommandLine::Action::kBatch) {
    run.status = 2;
    run.errors = cl.error;
    return run;
  }
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  run.status = run_batch(cl, in, out, err, true, true, dir.string());
  run.table = out.str();
  run.errors = err.str();
  return run;
}

}  // namespace kestro::testing
