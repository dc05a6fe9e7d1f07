// A whole batch study, in-process: an arbitrary case file, faults file and
// command line through the study (report, fault-level table and CSV).
//
// Input: three parts split at lines "%%": the case file, the faults file,
// then the arguments of the command line, one a line.  The case file is
// placed in a fresh directory as CASO.CCC, the faults file as f.faults;
// a '/' or '\' in an argument becomes '_', so that no study reaches
// outside its directory.  An older report CASO.SAL and an older CSV
// out.csv, of a byte that no part holds, are there before the run.
//
// After the study:
//   - the status is 0, 1, 2 or 3, and anything but 0 leaves the older
//     report and CSV as they were, and no file of the run's own;
//   - no input file changed: the case file and the faults file keep their
//     bytes;
//   - when no part of the input spells "nan" or "inf" (in any case), no
//     output does either: no non-finite value is written;
//   - a study that ends in order leaves a report that begins with the
//     banner and ends with the trailer of its last fault or the message of
//     a fault without a finite solution.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "batch/batch_run.h"
#include "whole_run_support.h"

namespace {

namespace fs = std::filesystem;
using kestro_fuzz::fail;
using kestro_fuzz::read_file;
using kestro_fuzz::write_file;

std::string lower(std::string_view s) {
  std::string l(s);
  std::transform(l.begin(), l.end(), l.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return l;
}

bool spells_non_finite(std::string_view s) {
  const std::string l = lower(s);
  return l.find("nan") != std::string::npos || l.find("inf") != std::string::npos;
}

// The next part of the input, up to a line "%%" (the rest when there is none).
std::string_view next_part(std::string_view& input) {
  const std::size_t at = input.find("\n%%\n");
  if (input.substr(0, 3) == "%%\n") {
    input.remove_prefix(3);
    return {};
  }
  if (at == std::string_view::npos) {
    const std::string_view part = input;
    input = {};
    return part;
  }
  const std::string_view part = input.substr(0, at + 1);
  input.remove_prefix(at + 4);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view case_file = next_part(input);
  const std::string_view faults = next_part(input);
  std::vector<std::string> args = {"kestro"};
  for (std::string_view rest = input; !rest.empty() && args.size() < 12;) {
    const std::size_t end = rest.find('\n');
    std::string arg(rest.substr(0, end));
    std::replace(arg.begin(), arg.end(), '/', '_');
    std::replace(arg.begin(), arg.end(), '\\', '_');
    args.push_back(arg);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const kestro::CommandLine cl =
      kestro::parse_command_line(static_cast<int>(argv.size()), argv.data());
  if (cl.action != kestro::CommandLine::Action::kBatch) return 0;

  const fs::path dir = kestro_fuzz::fresh_directory("kestro-fuzz-batch-");
  write_file(dir / "CASO.CCC", case_file);
  write_file(dir / "f.faults", faults);
  int filler = 0x80;
  for (; filler < 0x100; ++filler) {
    if (std::string_view(reinterpret_cast<const char*>(data), size)
            .find(static_cast<char>(filler)) == std::string_view::npos) {
      break;
    }
  }
  const std::string older(512, static_cast<char>(filler < 0x100 ? filler : 0x80));
  write_file(dir / "CASO.SAL", older);
  write_file(dir / "out.csv", older);

  std::istringstream in{std::string(faults)};
  std::ostringstream out;
  std::ostringstream errors;
  const int status = kestro::run_batch(cl, in, out, errors, (size & 1) != 0, false, dir.string());

  if (status < 0 || status > 3) fail("exit status outside 0 to 3", std::to_string(status));
  if (read_file(dir / "CASO.CCC") != case_file) fail("the case file changed");
  if (read_file(dir / "f.faults") != faults) fail("the faults file changed");
  const std::string report = read_file(dir / "CASO.SAL");
  const std::string csv = read_file(dir / "out.csv");
  if (status != 0) {
    if (report != older) fail("a study that did not end in order changed the report");
    if (csv != older) fail("a study that did not end in order changed the CSV");
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".kestro-") != std::string::npos) fail("a file of the run left behind", name);
  }
  const bool input_spells = spells_non_finite(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input_spells) {
    if (spells_non_finite(out.str())) fail("the table shows a non-finite value", out.str());
    if (csv != older && spells_non_finite(csv)) fail("the CSV holds a non-finite value");
    if (report != older && spells_non_finite(report)) fail("the report shows a non-finite value");
  }
  if (status == 0 && report != older) {
    if (report.compare(0, kestro_fuzz::kBannerStart.size(), kestro_fuzz::kBannerStart) != 0) {
      fail("report does not begin with the banner");
    }
    if (!kestro_fuzz::ends_with_its_last_fault(report)) {
      fail("a study that ended in order with an unfinished report");
    }
  }

  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
