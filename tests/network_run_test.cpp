// The example case run up to the end of the network stage: the keyboard
// holds the case name and the four confirmations only, so the run ends in
// the fault dialogue with an end-of-input diagnostic, and the report holds
// everything up to the last impedance matrix.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace kestro::testing {
namespace {

// Lines 1 to n of a text, each with its line end.
std::string first_lines(const std::string& text, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? text : text.substr(0, at);
}

TEST(NetworkStage, ExampleReportMatchesTheReferenceThroughTheSixMatrices) {
  const fs::path golden = source_dir() / "tests" / "golden" / "ejemplo";
  TempDir dir;
  fs::copy_file(golden / "EJEMPLO.CCC", dir / "EJEMPLO.CCC");
  const RunResult r = run_in_process("EJEMPLO\ns\ns\ns\ns\n", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors, "");

  // The sixth matrix section (negative-sequence impedances) ends with the
  // empty line 200 of the reference report.
  const std::string want = first_lines(read_file(golden / "EJEMPLO.SAL.expected"), 200);
  const std::string got = read_file(dir / "EJEMPLO.SAL");
  EXPECT_EQ(got, want);

  // Nothing of the network stage goes to the screen: it shows the data
  // listing up to the end-of-data block, as in the reference run.
  const std::string screen = read_file(golden / "screen.expected");
  const std::size_t end_of_data = screen.find("FIN LISTADO DE DATOS");
  ASSERT_NE(end_of_data, std::string::npos);
  const std::size_t block_end = screen.find('\n', screen.find('\n', end_of_data) + 1) + 1;
  EXPECT_EQ(r.screen.substr(0, block_end), screen.substr(0, block_end));
  EXPECT_EQ(r.screen.find("ERROR"), std::string::npos);
}

}  // namespace
}  // namespace kestro::testing
