// A batch study whose outputs cannot be written: the report, the CSV and
// the table on standard output, each on a full disk (/dev/full) and on a
// target that may not be written.  Each ends with status 1 and one
// diagnostic that names the file and the reason; a study that stops
// leaves no report, and a target that was refused keeps its bytes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

namespace kestro::testing {
namespace {

enum class Output { kReport, kCsv, kTable };
enum class Target { kFullDisk, kReadOnlyFile, kReadOnlyFolder };

struct FailureRow {
  const char* name;
  Output output;
  Target target;
  const char* diagnostic;  // the whole line after "kestro: ", code page 850
  const char* report_end;  // the report's last line, "" when it must not be written
};

void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }

const FailureRow kRows[] = {
    {"report_on_a_full_disk", Output::kReport, Target::kFullDisk,
     "no se puede escribir el archivo de resultados RED25.SAL: no queda espacio en el disco", ""},
    {"report_read_only", Output::kReport, Target::kReadOnlyFile,
     "no se puede crear el archivo de resultados RED25.SAL: no hay permiso", ""},
    {"report_in_a_read_only_folder", Output::kReport, Target::kReadOnlyFolder,
     "no se puede crear el archivo de resultados RED25.SAL: no hay permiso", ""},
    {"csv_on_a_full_disk", Output::kCsv, Target::kFullDisk,
     "no se puede escribir el archivo CSV /dev/full: no queda espacio en el disco", ""},
    {"csv_read_only", Output::kCsv, Target::kReadOnlyFile,
     "no se puede crear el archivo 'red25.csv': no hay permiso", ""},
    {"csv_in_a_read_only_folder", Output::kCsv, Target::kReadOnlyFolder,
     "no se puede crear el archivo 'salida/red25.csv': no hay permiso", ""},
    {"table_on_a_full_disk", Output::kTable, Target::kFullDisk,
     "no se puede escribir la tabla en la salida estandar: no queda espacio en el disco",
     "                               ----------------"},
    {"table_on_a_read_only_descriptor", Output::kTable, Target::kReadOnlyFile,
     "no se puede escribir la tabla en la salida estandar: esta cerrado",
     "                               ----------------"},
};

std::string last_line(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const std::size_t at = t.rfind('\n');
  return at == std::string::npos ? t : t.substr(at + 1);
}

class BatchFailures : public ::testing::TestWithParam<FailureRow> {};

TEST_P(BatchFailures, NameTheFileAndTheReason) {
  const FailureRow& row = GetParam();
  const bool permissions = row.target != Target::kFullDisk && row.output != Output::kTable;
  const std::string drop = permissions ? as_unprivileged_user() : std::string();
  if (permissions && running_as_root() && drop.empty()) {
    GTEST_SKIP() << "permissions do not stop the superuser, and there is no setpriv or runuser";
  }
  if (row.target == Target::kFullDisk && !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";

  // The study's folder, and beside it the runner's files and a copy of the
  // program, which an unprivileged user can reach wherever the build is.
  TempDir temp;
  fs::permissions(temp.path(), fs::perms::all);
  const fs::path dir = temp / "caso";
  fs::create_directory(dir);
  fs::permissions(dir, fs::perms::all);
  const fs::path program = temp / "kestro";
  fs::copy_file(KESTRO_BINARY, program);
  fs::permissions(program, fs::perms::all);
  const fs::path err_file = temp / "errors.out";
  fs::copy_file(source_dir() / "examples" / "RED25.CCC", dir / "RED25.CCC");
  constexpr std::string_view kOlder = "an older file that must be kept\n";
  std::string command = "cd '" + dir.string() + "' && " + drop + "'" + program.string() +
                        "' --all-buses";
  fs::path refused;  // the file that must keep its bytes
  switch (row.output) {
    case Output::kReport:
      if (row.target == Target::kFullDisk) {
        fs::create_symlink("/dev/full", dir / "RED25.SAL");
      } else {
        refused = dir / "RED25.SAL";
        write_file(refused, kOlder);
      }
      break;
    case Output::kCsv:
      if (row.target == Target::kFullDisk) {
        command += " --csv /dev/full";
      } else if (row.target == Target::kReadOnlyFile) {
        refused = dir / "red25.csv";
        write_file(refused, kOlder);
        command += " --csv red25.csv";
      } else {
        fs::create_directory(dir / "salida");
        refused = dir / "salida" / "red25.csv";
        write_file(refused, kOlder);
        command += " --csv salida/red25.csv";
      }
      break;
    case Output::kTable:
      break;
  }
  const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  if (row.target == Target::kReadOnlyFile && !refused.empty()) fs::permissions(refused, read_only);
  const fs::path folder = row.output == Output::kCsv ? dir / "salida" : dir;
  if (row.target == Target::kReadOnlyFolder) fs::permissions(folder, read_only | enter);
  command += " RED25 2> '" + err_file.string() + "'";
  if (row.output == Output::kTable) {
    command += row.target == Target::kFullDisk ? " > /dev/full" : " 1< RED25.CCC";
  } else {
    command += " > /dev/null";
  }
  const int raw = std::system(command.c_str());
  if (row.target == Target::kReadOnlyFolder) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  const std::string errors = read_file(err_file);

  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1) << errors;
  EXPECT_EQ(errors, "kestro: " + std::string(row.diagnostic) + "\n");
  if (!refused.empty()) {
    EXPECT_EQ(read_file(refused), kOlder);
  }
  const fs::path report = dir / "RED25.SAL";
  if (std::string_view(row.report_end).empty()) {
    if (refused != report) {
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(report)));
    }
  } else {
    EXPECT_EQ(last_line(read_file(report)), row.report_end);
  }
  // No file of this run is left behind but its outputs.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".kestro-parcial-"), std::string::npos)
        << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BatchFailures, ::testing::ValuesIn(kRows),
                         [](const auto& row) { return std::string(row.param.name); });

// A faults file that names a bus the case does not have: nothing is
// computed, the older report keeps its bytes and no file is left behind.
TEST(BatchFaultsFile, UnknownBusLeavesTheOlderReport) {
  TempDir temp;
  const fs::path dir = temp.path();
  fs::copy_file(source_dir() / "examples" / "RED25.CCC", dir / "RED25.CCC");
  write_file(dir / "RED25.SAL", "the report of an earlier study\n");
  write_file(dir / "f.faults", "NODO3 0 0 4\nNODO99 0 0 1\n");
  const std::string command =
      "cd '" + dir.string() + "' && '" KESTRO_BINARY "' -f f.faults RED25 > .out 2> .err";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(read_file(dir / ".err"), "kestro: f.faults, linea 2: la barra 'NODO99' no existe en el caso\n");
  EXPECT_EQ(read_file(dir / ".out"), "");
  EXPECT_EQ(read_file(dir / "RED25.SAL"), "the report of an earlier study\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 5u);  // the case, the report, the faults file, .out and .err
}

}  // namespace
}  // namespace kestro::testing
