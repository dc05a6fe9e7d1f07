// The CSV of a study formatted by the study alone and by worker threads:
// the same bytes, and the same report beside it, for a study of many
// faults (more than the workers run ahead) and for one whose first fault
// has no finite solution (its rows are the Thevenin impedances alone).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "batch/batch_run.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

namespace fs = std::filesystem;

struct StudyOutputs {
  int status = -1;
  std::string report;
  std::string csv;
};

// The study of `options` in a folder of its own holding `case_file`, with
// `workers` threads formatting the CSV.
StudyOutputs run_with_workers(BatchOptions options, const fs::path& case_file,
                              const std::string& faults, int workers) {
  TempDir dir;
  fs::copy_file(case_file, dir.path() / case_file.filename());
  if (!faults.empty()) write_file(dir / "f.faults", faults);
  options.csv_file = "r.csv";
  options.csv_workers = workers;
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  StudyOutputs o;
  o.status = run_batch(options, in, out, err, false, false, dir.path().string());
  o.report = read_file(dir / (options.case_name + ".SAL"));
  o.csv = read_file(dir / "r.csv");
  return o;
}

TEST(CsvWorkers, TheCsvAndTheReportAreTheSameWithAndWithoutWorkers) {
  BatchOptions every_bus;
  every_bus.case_name = "RED25";
  every_bus.all_buses = true;
  every_bus.summary = true;
  BatchOptions from_file;
  from_file.case_name = "SINSOL";
  from_file.faults_file = "f.faults";
  const struct {
    BatchOptions options;
    fs::path case_file;
    std::string faults;
  } studies[] = {
      {every_bus, source_dir() / "examples" / "RED25.CCC", ""},
      {from_file, source_dir() / "tests" / "golden" / "fault-no-solution" / "SINSOL.CCC",
       "BARRA2 0 -0.5 1\nBARRA2 0 0.1 1\nBARRA1 0 0 4\n"},
  };
  for (const auto& s : studies) {
    const StudyOutputs alone = run_with_workers(s.options, s.case_file, s.faults, 0);
    ASSERT_EQ(alone.status, 0) << s.options.case_name;
    ASSERT_GT(alone.csv.size(), 1000u) << s.options.case_name;
    for (const int workers : {1, 5}) {
      const StudyOutputs many = run_with_workers(s.options, s.case_file, s.faults, workers);
      EXPECT_EQ(many.status, 0) << s.options.case_name << ", " << workers;
      EXPECT_TRUE(many.csv == alone.csv) << s.options.case_name << ", " << workers << " workers";
      EXPECT_TRUE(many.report == alone.report) << s.options.case_name << ", " << workers;
    }
  }
}

}  // namespace
}  // namespace kestro::testing
