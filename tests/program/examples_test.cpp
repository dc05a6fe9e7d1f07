// The example networks shipped in examples/ run to their end the way the
// user runs them: the built program in a folder holding the case files,
// the answers piped in.  Each run must end in order, name its report, and
// leave a report in which every fault computed has its complete results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "test_support.h"

namespace kestro::testing {
namespace {

struct Example {
  std::string name;  // NAME of NAME.CCC and NAME.answers
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

fs::path examples_dir() { return source_dir() / "examples"; }

std::vector<Example> examples() {
  std::vector<Example> found;
  for (const auto& entry : fs::directory_iterator(examples_dir())) {
    if (entry.path().extension() == ".answers") found.push_back({entry.path().stem().string()});
  }
  std::sort(found.begin(), found.end(),
            [](const Example& a, const Example& b) { return a.name < b.name; });
  return found;
}

std::size_t count_of(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// The last records of the results of one fault.
constexpr std::string_view kTrailer =
    "                                 FIN DEL CASO\n"
    "                               ----------------\n";

class Examples : public ::testing::TestWithParam<Example> {};

TEST_P(Examples, RunsToItsEnd) {
  const Example& e = GetParam();
  ASSERT_TRUE(fs::exists(examples_dir() / (e.name + ".CCC"))) << e.name << ".answers has no case";
  TempDir dir;
  for (const auto& entry : fs::directory_iterator(examples_dir())) {
    if (entry.path().extension() == ".CCC") {
      fs::copy_file(entry.path(), dir / entry.path().filename().string());
    }
  }
  const RunResult run = run_binary(read_file(examples_dir() / (e.name + ".answers")), dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_NE(run.screen.find(" Observe los resultados en el archivo " + e.name + ".SAL"),
            std::string::npos)
      << "the run did not reach its closing message";

  const std::string report = read_file(dir / (e.name + ".SAL"));
  ASSERT_GE(report.size(), kTrailer.size());
  EXPECT_EQ(report.substr(report.size() - kTrailer.size()), kTrailer);
  const std::size_t faults = count_of(report, "RESULTADOS DE LA FALLA");
  EXPECT_GE(faults, 1u);
  EXPECT_EQ(count_of(report, "FIN DEL CASO"), faults) << "a fault without its complete results";
}

INSTANTIATE_TEST_SUITE_P(Shipped, Examples, ::testing::ValuesIn(examples()),
                         [](const ::testing::TestParamInfo<Example>& example) {
                           std::string id = example.param.name;
                           for (char& ch : id) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return id;
                         });

TEST(ExampleFolder, HoldsTheDocumentedNetworks) {
  for (const char* name : {"EJEMPLO", "RED25", "RED99"}) {
    EXPECT_TRUE(fs::exists(examples_dir() / (std::string(name) + ".CCC"))) << name;
    EXPECT_TRUE(fs::exists(examples_dir() / (std::string(name) + ".answers"))) << name;
  }
}

}  // namespace
}  // namespace kestro::testing
