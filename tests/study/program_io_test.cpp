// The program's units and its console conventions, as the run declares them
// to the record engine.
#include "study/program_io.h"

#include <gtest/gtest.h>

#include <string>

#include "io_test_support.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

TEST(ProgramIo, ClearScreenIsExactly25LineEnds) {
  Console c;
  c.io.clear_screen();
  std::string expected;
  for (int k = 0; k < 25; ++k) expected += kEnd;
  EXPECT_EQ(c.shown(), expected);
}

// While the program waits at a prompt (where a user may end it by force),
// the file on disk already holds exactly this run's text.
TEST(ProgramIo, AtThePromptTheReportHoldsOnlyThisRunsText) {
  TempDir dir;
  write_file(dir / "R.SAL", std::string(5000, 'o') + "\nold report\n");
  Console c{"s\n", dir.path().string()};
  RecordIo& io = c.io;
  io.open_new(UNIT_REPORT, "R.SAL");
  io.write(UNIT_REPORT, Layout("('new')"));
  Chars<1> answer{};
  io.read(UNIT_KEYBOARD, Layout("(A1)"), {in(answer)});
  EXPECT_EQ(read_file(dir / "R.SAL"), records({"new"}));
  io.write(UNIT_REPORT, Layout("('more')"));
  io.close(UNIT_REPORT);
  EXPECT_EQ(read_file(dir / "R.SAL"), records({"new", "more"}));
}

// The case file is only read, the report only written, and the keyboard
// and the screen are never opened or closed.
TEST(ProgramIo, EachUnitServesItsOwnUse) {
  TempDir dir;
  write_file(dir / "A.CCC", "x\n");
  Console c{{}, dir.path().string()};
  RecordIo& io = c.io;
  EXPECT_THROW(io.open_old(UNIT_REPORT, "A.CCC"), UnitMisuse);
  EXPECT_THROW(io.open_new(UNIT_CASE, "B.SAL"), UnitMisuse);
  EXPECT_THROW(io.open_old(UNIT_KEYBOARD, "A.CCC"), UnitMisuse);
  EXPECT_THROW(io.open_new(UNIT_SCREEN, "B.SAL"), UnitMisuse);
  EXPECT_THROW(io.write(UNIT_KEYBOARD, Layout("('x')")), UnitMisuse);
  Chars<1> a{};
  EXPECT_THROW(io.read(UNIT_SCREEN, Layout("(A1)"), {in(a)}), UnitMisuse);
  EXPECT_NO_THROW(io.close(UNIT_KEYBOARD));
  EXPECT_NO_THROW(io.close(UNIT_SCREEN));
  EXPECT_FALSE(std::filesystem::exists(dir / "B.SAL"));
}

}  // namespace
}  // namespace kestro::testing
