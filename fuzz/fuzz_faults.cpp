// The inputs of a batch study over arbitrary bytes: the faults file and the
// command line.
//
// Input: the bytes are
//   - read as a faults file: every fault taken has a bus name of at most six
//     characters, a resistance and a reactance the dialogue reads as finite
//     numbers and a type from 1 to 4, on increasing lines within the file; a
//     fault along a line lies above 0 and below 100 per cent of it, and the
//     elements out of service under a fault are named on earlier lines;
//     every mistake names its line;
//   - split at zero bytes into the arguments of a command line: a batch
//     study has one case name and exactly one source of faults, and a usage
//     error one line of message;
//   - taken as code page 850 text: it reads back the same through UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "batch/faults_file.h"
#include "io/utf8_text.h"
#include "model/case_data.h"
#include "study/fault_impedance.h"

namespace {

using namespace kestro;

void fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

void check_faults(std::string_view text) {
  const FaultsFile file = parse_faults(text);
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  int last = 0;
  for (const FaultLine& f : file.faults) {
    if (f.bus.size() > BUS_NAME_LENGTH) fail("bus name longer than six characters");
    if (f.type < 1 || f.type > 4) fail("fault type outside 1 to 4");
    if (!impedance_mistake(f.r_text).empty() || !impedance_mistake(f.x_text).empty()) {
      fail("fault taken with an impedance the dialogue cannot read");
    }
    if (f.line <= last || static_cast<std::size_t>(f.line) > lines) fail("fault line out of order");
    if (f.place != FaultPlace::bus && f.to.size() > BUS_NAME_LENGTH) {
      fail("line end name longer than six characters");
    }
    if (f.place == FaultPlace::along_line && !(f.percent > 0.0 && f.percent < 100.0)) {
      fail("fault along a line outside it");
    }
    for (const ElementLine& e : f.out) {
      if (e.line >= f.line) fail("element out of service named after its fault");
    }
    last = f.line;
  }
  for (const std::string& m : file.mistakes) {
    if (m.rfind("línea ", 0) != 0) fail("mistake without its line");
  }
}

void check_command_line(std::string_view text) {
  std::vector<std::string> args = {"kestro"};
  std::size_t at = 0;
  while (at <= text.size() && args.size() < 16) {
    const std::size_t end = text.find('\0', at);
    args.emplace_back(text.substr(at, end == std::string_view::npos ? text.npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const CommandLine cl = parse_command_line(static_cast<int>(argv.size()), argv.data());
  if (cl.action == CommandLine::Action::kBatch) {
    if (cl.case_name.empty()) fail("batch study without a case name");
    const bool tables = cl.all_buses || !cl.all_lines.empty();
    if (cl.faults_file.empty() == !tables) fail("batch study without one source of faults");
    if (!cl.out.empty() && !tables) fail("--out without a table to take it");
    if (cl.case_name.find_first_of("\r\n") != std::string::npos) fail("case name with a line end");
  }
  if (cl.action == CommandLine::Action::kUsageError &&
      (cl.error.empty() || cl.error.find('\n') != std::string::npos)) {
    fail("usage error without its one line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_faults(text);
  check_command_line(text);
  std::string back;
  if (!cp850_from_utf8(utf8_from_cp850(text), back) || back != text) {
    fail("code page 850 text changed through UTF-8");
  }
  return 0;
}
