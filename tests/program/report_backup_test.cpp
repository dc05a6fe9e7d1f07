// No earlier result is lost: before a run writes NAME.SAL anew, the older
// report is kept as NAME.SAL~ (replacing an older copy), in the dialogue and
// in a batch study, so that a run declined at its first section or whose
// case is refused still leaves the results of the run before.  A batch
// study's --report writes elsewhere and leaves NAME.SAL alone.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace kestro::testing {
namespace {

const std::string kOlder = "the report of the run before\n";
const std::string kOldest = "an older copy\n";

// A case refused by the checks: no generator.
const char* const kNoGenerator =
    "SIN GENERADOR\nT2\n    NB    NL    NT    NG    IH  V(PU)\n"
    "     2     1     0     0     1  0.0000\nLINEAS\n"
    "BARRA1BARRA2             0.0600 0.4500 0.0200 0.1500\nTRANSFORMADORES\nGENERADORES\n";

int run_in(const fs::path& dir, const std::string& args, const std::string& answers) {
  write_file(dir / ".answers", answers);
  const std::string command = "cd '" + dir.string() + "' && '" KESTRO_BINARY "' " + args +
                              " < .answers > /dev/null 2> /dev/null";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(ReportBackup, TheOlderReportSurvivesEveryRunAsItsCopy) {
  struct Row {
    const char* what;
    bool refused_case;       // the case file is one the checks refuse
    const char* args;        // "" for the dialogue
    const char* answers;
    int status;
    bool report_rewritten;   // whether NAME.SAL holds this run's report
  };
  const Row rows[] = {
      {"dialogue declined at the first section", false, "", "CASO\nn\n", 0, true},
      {"dialogue on a refused case", true, "", "CASO\ns\ns\ns\ns\n", 3, true},
      {"dialogue to its end", false, "", "CASO\ns\ns\ns\ns\nBARRA3\n0\n0\n4\nn\n", 0, true},
      {"batch study to its end", false, "--all-buses CASO", "", 0, true},
      // A batch study that computes nothing writes nothing: the older
      // report stays where it was, and so does its copy.
      {"batch study of a refused case", true, "--all-buses CASO", "", 3, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    if (row.refused_case) {
      write_file(dir / "CASO.CCC", kNoGenerator);
    } else {
      fs::copy_file(source_dir() / "examples" / "EJEMPLO.CCC", dir / "CASO.CCC");
    }
    write_file(dir / "CASO.SAL", kOlder);
    write_file(dir / "CASO.SAL~", kOldest);
    EXPECT_EQ(run_in(dir.path(), row.args, row.answers), row.status);
    const std::string report = read_file(dir / "CASO.SAL");
    if (row.report_rewritten) {
      EXPECT_NE(report, kOlder);
      EXPECT_EQ(read_file(dir / "CASO.SAL~"), kOlder);
    } else {
      EXPECT_EQ(report, kOlder);
      EXPECT_EQ(read_file(dir / "CASO.SAL~"), kOldest);
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".kestro-"), std::string::npos)
          << entry.path();
    }
  }
}

TEST(ReportBackup, ABatchStudysReportGoesWhereReportSays) {
  TempDir dir;
  fs::copy_file(source_dir() / "examples" / "EJEMPLO.CCC", dir / "EJEMPLO.CCC");
  write_file(dir / "EJEMPLO.SAL", kOlder);
  write_file(dir / "estudio.sal", kOldest);
  ASSERT_EQ(run_in(dir.path(), "--all-buses --report estudio.sal EJEMPLO", ""), 0);
  // The case's own report is untouched, and has no copy made of it.
  EXPECT_EQ(read_file(dir / "EJEMPLO.SAL"), kOlder);
  EXPECT_FALSE(fs::exists(dir / "EJEMPLO.SAL~"));
  // The report asked for is the one NAME.SAL would have been.
  TempDir plain;
  fs::copy_file(source_dir() / "examples" / "EJEMPLO.CCC", plain / "EJEMPLO.CCC");
  ASSERT_EQ(run_in(plain.path(), "--all-buses EJEMPLO", ""), 0);
  EXPECT_EQ(read_file(dir / "estudio.sal"), read_file(plain / "EJEMPLO.SAL"));
  EXPECT_EQ(read_file(dir / "estudio.sal~"), kOldest);
  // --report may not name the case file.
  EXPECT_EQ(run_in(dir.path(), "--all-buses --report EJEMPLO.CCC EJEMPLO", ""), 2);
}

}  // namespace
}  // namespace kestro::testing
#endif
