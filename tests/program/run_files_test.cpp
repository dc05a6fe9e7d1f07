// The files of one run checked against one another before anything is
// written: an output that is an input, or two outputs that are one file,
// are refused naming both, whatever names lead to them (typed with blanks,
// longer than the name's columns, hard links, symbolic links, links to
// files yet to be made).  Every input keeps its bytes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace kestro::testing {
namespace {

// One run of the program and what must come of it. The test writes EJEMPLO.CCC and f.faults first,
// so a row only adds or replaces files in setup.
struct ClashRow {
  // Becomes the test's name as it stands, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  std::function<void(const fs::path&)> setup;  // links and files beside the case
  // Each argument is put between single quotes for the shell: blanks inside it survive, but it may
  // not hold a single quote itself.
  std::vector<std::string> args;
  int status;
  // Searched for as a substring, so a row may give only the start of the message; "" demands an
  // empty standard error.
  const char* diagnostic;  // part of the one line on standard error ("" for none)
};

void PrintTo(const ClashRow& row, std::ostream* os) { *os << row.label; }

const std::string kFaults = "BARRA3 0 0 4\n";

// Link targets without a folder are resolved from the folder of the link, so they stay within the
// test's own directory. The rows with status 0 guard against refusing too much: separate files,
// and two outputs that both end in /dev/null.
std::vector<ClashRow> rows() {
  // 7 letters, 80 blanks and the X make 88 characters; the row using it expects the name still to
  // lead to EJEMPLO.CCC.
  const std::string long_name = "EJEMPLO" + std::string(80, ' ') + "X";
  const auto none = [](const fs::path&) {};
  return {
      {"csv_is_the_case_named_with_a_trailing_blank", none,
       {"--all-buses", "--csv", "EJEMPLO.CCC", "EJEMPLO "}, 2,
       "--csv 'EJEMPLO.CCC' es el archivo 'EJEMPLO.CCC' del caso: se borraria lo que tiene"},
      {"csv_is_the_case_of_a_name_past_its_columns", none,
       {"--all-buses", "--csv", "EJEMPLO.CCC", long_name}, 2,
       "--csv 'EJEMPLO.CCC' es el archivo 'EJEMPLO.CCC' del caso"},
      {"csv_is_the_report", none, {"--all-buses", "--csv", "EJEMPLO.SAL", "EJEMPLO"}, 2,
       "--csv 'EJEMPLO.SAL' es el archivo 'EJEMPLO.SAL' del caso: los dos textos se mezclarian"},
      {"csv_is_the_faults_file", none, {"-f", "f.faults", "--csv", "f.faults", "EJEMPLO"}, 2,
       "--csv 'f.faults' es el archivo 'f.faults' de fallas"},
      {"report_is_a_link_to_the_faults_file",
       [](const fs::path& d) { fs::create_symlink("f.faults", d / "EJEMPLO.SAL"); },
       {"-f", "f.faults", "EJEMPLO"}, 2, "el informe 'EJEMPLO.SAL' es el archivo 'f.faults' de fallas"},
      {"report_is_a_hard_link_to_the_faults_file",
       [](const fs::path& d) { fs::create_hard_link(d / "f.faults", d / "EJEMPLO.SAL"); },
       {"-f", "f.faults", "EJEMPLO"}, 2, "el informe 'EJEMPLO.SAL' es el archivo 'f.faults' de fallas"},
      {"csv_is_a_hard_link_to_the_case",
       [](const fs::path& d) { fs::create_hard_link(d / "EJEMPLO.CCC", d / "out.csv"); },
       {"--all-buses", "--csv", "out.csv", "EJEMPLO"}, 2,
       "--csv 'out.csv' es el archivo 'EJEMPLO.CCC' del caso"},
      {"csv_is_a_dangling_link_to_the_report_to_be",
       [](const fs::path& d) { fs::create_symlink("EJEMPLO.SAL", d / "out.csv"); },
       {"--all-buses", "--csv", "out.csv", "EJEMPLO"}, 2,
       "--csv 'out.csv' es el archivo 'EJEMPLO.SAL' del caso"},
      {"csv_in_another_folder_by_a_linked_folder",
       [](const fs::path& d) { fs::create_directory_symlink(".", d / "aqui"); },
       {"--all-buses", "--csv", "aqui/EJEMPLO.CCC", "EJEMPLO"}, 2,
       "--csv 'aqui/EJEMPLO.CCC' es el archivo 'EJEMPLO.CCC' del caso"},
      {"faults_file_and_csv_apart", none, {"-f", "f.faults", "--csv", "out.csv", "EJEMPLO"}, 0, ""},
      {"report_and_csv_both_thrown_away",
       [](const fs::path& d) { fs::create_symlink("/dev/null", d / "EJEMPLO.SAL"); },
       {"--all-buses", "--csv", "/dev/null", "EJEMPLO"}, 0, ""},
      {"case_is_the_report_under_another_name",
       [](const fs::path& d) {
         // The copy has to go first, since a link cannot be created over an existing name. The
         // link dangles until the next step puts the case's text in EJEMPLO.SAL.
         fs::remove(d / "EJEMPLO.CCC");
         fs::create_symlink("EJEMPLO.SAL", d / "EJEMPLO.CCC");
         fs::copy_file(source_dir() / "examples" / "EJEMPLO.CCC", d / "EJEMPLO.SAL");
       },
       {"--all-buses", "EJEMPLO"}, 3, "son el mismo archivo (un enlace)"},
  };
}

class RunFiles : public ::testing::TestWithParam<ClashRow> {};

TEST_P(RunFiles, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  const ClashRow& row = GetParam();
  TempDir dir;
  fs::copy_file(source_dir() / "examples" / "EJEMPLO.CCC", dir / "EJEMPLO.CCC");
  write_file(dir / "f.faults", kFaults);
  row.setup(dir.path());
  // Read after setup, because a row may have replaced the case by a link; the read follows it.
  const std::string case_before = read_file(dir / "EJEMPLO.CCC");
  std::string command = "cd '" + dir.path().string() + "' && '" KESTRO_BINARY "'";
  for (const std::string& a : row.args) command += " '" + a + "'";
  // Standard error goes to the parent folder, so that the run's directory gets no extra file. The
  // temporary directory's name in it keeps tests running side by side apart.
  command += " > /dev/null 2> ../err-" + dir.path().filename().string();
  const int raw = std::system(command.c_str());
  const fs::path err_file = dir.path().parent_path() / ("err-" + dir.path().filename().string());
  const std::string err = read_file(err_file);
  // Removed before the ASSERT below, which would return and leave it behind.
  fs::remove(err_file);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), row.status) << err;
  if (std::string_view(row.diagnostic).empty()) {
    EXPECT_EQ(err, "");
  } else {
    EXPECT_NE(err.find(row.diagnostic), std::string::npos) << err;
    // The first newline must be the last character. With empty text both sides wrap to the same
    // value, so it is the check above that catches a missing message.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
  }
  EXPECT_EQ(read_file(dir / "EJEMPLO.CCC"), case_before);
  EXPECT_EQ(read_file(dir / "f.faults"), kFaults);
  // A refused run may leave no file with .kestro- in its name.
  if (row.status != 0) {
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".kestro-"), std::string::npos)
          << entry.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RunFiles, ::testing::ValuesIn(rows()),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace kestro::testing
#endif
