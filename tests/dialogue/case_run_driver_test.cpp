// The run driver's handling of the report file, where a golden folder
// cannot set the scene: a report name taken by a directory.
#include <gtest/gtest.h>

#include "test_support.h"

namespace kestro::testing {
namespace {

const char* const kCase =
    "T1\nT2\nCAB\n     1     0     0     1     0  1.0000\n"
    "LINEAS\nTRANSFORMADORES\nGENERADORES\n"
    "BARRA1       YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200\n";

TEST(RunDriver, ReportThatCannotBeCreatedEndsTheRun) {
  // The case file opens, the report does not: status 1 and a diagnostic
  // naming the report, whoever runs the test (a directory cannot be opened
  // for writing even by the superuser).
  TempDir dir;
  write_file(dir / "CASO.CCC", kCase);
  fs::create_directory(dir / "CASO.SAL");
  const RunResult r = run_in_process("CASO\ns\ns\ns\ns\n", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("kestro: no se puede crear el archivo de resultados CASO.SAL: es una carpeta"),
            std::string::npos)
      << r.errors;
  // Nothing of the case was listed: the run stopped right after the OPEN.
  EXPECT_EQ(r.screen.find("TITULO DEL CASO"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "CASO.SAL"));
}

TEST(RunDriver, EveryEarlyEndShowsTheSameMessageAndTellsWhyByItsStatus) {
  // One table over the ways the case stage ends early: a case the program
  // cannot compute gives status 3, a section the user declines status 0.
  struct Row {
    const char* what;
    const char* answers;
    int status;
  };
  const Row rows[] = {
      {"name too long", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\n", 3},
      {"missing file", "NOHAY\n\n", 3},
      {"header rejected", "CASO\nn\n", 0},
      {"generators rejected", "CASO\ns\ns\ns\nN\n", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    write_file(dir / "CASO.CCC", kCase);
    const RunResult r = run_in_process(row.answers, dir.path());
    EXPECT_EQ(r.status, row.status);
    // Only the missing file is explained on the error stream.
    if (std::string_view(row.what) == "missing file") {
      EXPECT_NE(r.errors.find("no se encontro el archivo de datos \"NOHAY.CCC\""),
                std::string::npos)
          << r.errors;
    } else {
      EXPECT_EQ(r.errors, "");
    }
    const std::string tail = "\n                 Corrida interrumpida por error en los datos\n";
    ASSERT_GE(r.screen.size(), tail.size());
    EXPECT_EQ(r.screen.substr(r.screen.size() - tail.size()), tail);
    EXPECT_EQ(r.screen.find("Observe los resultados"), std::string::npos);
  }
}

}  // namespace
}  // namespace kestro::testing
