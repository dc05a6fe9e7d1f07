// Whole runs checked byte for byte.  Each folder of tests/golden holds:
//   *.CCC                 case files, copied into a fresh directory
//   *.before              files placed there too, under their name without .before
//   answers               the keyboard lines of the run
//   screen.expected       everything the run writes to standard output
//   NAME.expected         a file the run must leave behind (NAME.SAL.expected, ...)
//   status                the exit status (0 when absent)
//   stderr.expected       text the diagnostic must contain (no error output when absent)
//   report.ignore-lines   report line numbers (from 1) left out of the comparison
//   absent                file names the run must not create
// Every folder is run twice: in-process and through the built program.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "test_support.h"

namespace kestro::testing {
namespace {

struct GoldenCase {
  std::string name;
  fs::path dir;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

std::vector<GoldenCase> golden_cases() {
  std::vector<GoldenCase> cases;
  const fs::path root = source_dir() / "tests" / "golden";
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.is_directory()) cases.push_back({entry.path().filename().string(), entry.path()});
  }
  std::sort(cases.begin(), cases.end(),
            [](const GoldenCase& a, const GoldenCase& b) { return a.name < b.name; });
  return cases;
}

std::string without_lines(const std::string& text, const std::set<int>& skip) {
  if (skip.empty()) return text;
  std::string out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (skip.count(n) == 0) out += line + "\n";
  }
  return out;
}

// The first line where two texts differ, for a readable failure.
std::string first_difference(const std::string& got, const std::string& want) {
  std::istringstream a(got), b(want);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool ha = static_cast<bool>(std::getline(a, la));
    const bool hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "texts differ only in their line ends";
    if (!ha || !hb || la != lb) {
      return "line " + std::to_string(n) + ":\n  got:  [" + (ha ? la : "<end>") +
             "]\n  want: [" + (hb ? lb : "<end>") + "]";
    }
  }
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

void check_run(const GoldenCase& c, bool in_process) {
  TempDir tmp;
  for (const auto& entry : fs::directory_iterator(c.dir)) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() == ".CCC") fs::copy_file(entry.path(), tmp / file);
    if (entry.path().extension() == ".before") {
      fs::copy_file(entry.path(), tmp / entry.path().stem().string());
    }
  }
  const std::string answers = read_file(c.dir / "answers");
  const RunResult r = in_process ? run_in_process(answers, tmp.path()) : run_binary(answers, tmp.path());

  int want_status = 0;
  if (fs::exists(c.dir / "status")) want_status = std::stoi(read_file(c.dir / "status"));
  EXPECT_EQ(r.status, want_status) << r.errors;
  if (fs::exists(c.dir / "stderr.expected")) {
    std::string want = read_file(c.dir / "stderr.expected");
    while (!want.empty() && want.back() == '\n') want.pop_back();
    EXPECT_NE(r.errors.find(want), std::string::npos) << "stderr: " << r.errors;
  } else {
    EXPECT_EQ(r.errors, "");
  }
  const std::string screen = read_file(c.dir / "screen.expected");
  EXPECT_EQ(r.screen, screen) << "screen " << first_difference(r.screen, screen);

  std::set<int> skip;
  if (fs::exists(c.dir / "report.ignore-lines")) {
    std::istringstream in(read_file(c.dir / "report.ignore-lines"));
    for (int n; in >> n;) skip.insert(n);
  }
  for (const auto& entry : fs::directory_iterator(c.dir)) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() != ".expected" || file == "screen.expected" ||
        file == "stderr.expected") {
      continue;
    }
    const fs::path made = tmp.path() / entry.path().stem();
    ASSERT_TRUE(fs::exists(made)) << made.filename() << " was not written";
    const std::string got = without_lines(read_file(made), skip);
    const std::string want = without_lines(read_file(entry.path()), skip);
    EXPECT_EQ(got, want) << made.filename().string() << " " << first_difference(got, want);
  }
  if (fs::exists(c.dir / "absent")) {
    std::istringstream in(read_file(c.dir / "absent"));
    for (std::string name; std::getline(in, name);) {
      if (!name.empty()) {
        EXPECT_FALSE(fs::exists(tmp / name)) << name << " should not exist";
      }
    }
  }
}

TEST_P(Golden, InProcess) { check_run(GetParam(), true); }
TEST_P(Golden, Binary) { check_run(GetParam(), false); }

INSTANTIATE_TEST_SUITE_P(Runs, Golden, ::testing::ValuesIn(golden_cases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& param_info) {
                           std::string n;
                           for (char ch : param_info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

}  // namespace
}  // namespace kestro::testing
