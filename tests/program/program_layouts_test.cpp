// The program's layouts as the tests and the fuzz targets take them: from
// the program's own sources.  The copies that a fuzz target keeps (its
// seeds, the input layouts it reads with) must be the program's.
#include "program_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "io/layout.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

std::set<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

std::string listed(const std::set<std::string>& texts) {
  std::string s;
  for (const std::string& t : texts) s += "\n  " + t;
  return s;
}

// What `a` holds that `b` lacks.
std::set<std::string> missing_from(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::set<std::string> d;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(d, d.end()));
  return d;
}

TEST(ProgramLayouts, AreFoundInTheSourcesAsTheCompilerReadsThem) {
  const std::vector<SourceLayout> found =
      layouts_in_sources({source_dir() / "src"});
  ASSERT_GT(found.size(), 90u);
  for (const SourceLayout& l : found) {
    EXPECT_NO_THROW(Layout{l.text}) << l.file << ":" << l.line << " " << l.text;
  }
  const auto find = [&](const std::string& name) {
    for (const SourceLayout& l : found) {
      if (l.name == name) return l.text;
    }
    return std::string("<none>");
  };
  // Literals joined across lines, with escaped quotes.
  const std::string banner = find("kBanner");
  const std::string head = "(/,/,/,/,/,/,31X,'PROGRAMA  \"KESTRO\"',/,/,";
  const std::string tail = ",/,34X,'ORVELIA NOVA',/,/,/,/)";
  EXPECT_EQ(banner.substr(0, head.size()), head);
  ASSERT_GT(banner.size(), tail.size());
  EXPECT_EQ(banner.substr(banner.size() - tail.size()), tail);
  // Code page 850 bytes, as the program writes them.
  EXPECT_NE(find("kSystemElements").find("'N\xA3mero de Barras"), std::string::npos);
  // A layout of include/, and the headings of the listing, given in arrays.
  EXPECT_EQ(find("kDataError"), "(/,5X,'*** ERROR EN LOS DATOS DEL CASO ***',/,5X,A)");
  EXPECT_EQ(std::count_if(found.begin(), found.end(),
                          [](const SourceLayout& l) { return l.name.empty(); }),
            21);
}

TEST(ProgramLayouts, TheReadLayoutsAreTheCaseFileAndTheAnswers) {
  EXPECT_EQ(as_set(program_read_layouts()),
            (std::set<std::string>{"(A72)", "(5I6,F8.4,3I6)", "(2A6,12X,6F7.4)",
                                   "(2A6,1X,A2,1X,A2,1X,8F7.4)", "(2A6,1X,A2,4X,8F7.4)",
                                   "(2A6,1X,A2,1X,F7.4)", "(A6,13X,4F7.4)",
                                   "(3A6,1X,A2,1X,A2,1X,A2,1X,A2,1X,A2,1X,6F7.4)", "(19X,6F7.4)",
                                   "(A80)", "(A1)"}));
}

TEST(ProgramLayouts, TheMatrixListingBuildsItsRowLayouts) {
  EXPECT_EQ(built_layouts(3), (std::vector<std::string>{"(4X, 3(3X,A6))", "(1X, 3(7X,I2)/)",
                                                        "(I3, 3(1X,F8.4))", "(3X, 3(1X,F8.4)/)"}));
  EXPECT_EQ(built_layouts(25)[3], "(3X,25(1X,F8.4)/)");
}

// The field fuzzer reads with the program's input layouts.
TEST(FuzzTargets, TheFieldFuzzerReadsWithTheProgramsInputLayouts) {
  std::vector<std::string> fuzzed;
  for (const SourceLayout& l : layouts_in_sources({source_dir() / "fuzz" / "fuzz_fields.cpp"})) {
    fuzzed.push_back(l.text);
  }
  const auto ours = as_set(program_read_layouts());
  const auto theirs = as_set(fuzzed);
  EXPECT_TRUE(ours == theirs) << "the program reads with, the fuzzer does not:"
                              << listed(missing_from(ours, theirs))
                              << "\nthe fuzzer reads with, the program does not:"
                              << listed(missing_from(theirs, ours));
}

// fuzz/corpus/fuzz_layout/layout-NN: one seed per layout of the program.
// With KESTRO_WRITE_FUZZ_SEEDS set, the test writes them afresh.
TEST(FuzzTargets, TheLayoutSeedsAreTheProgramsLayouts) {
  const std::filesystem::path corpus = source_dir() / "fuzz" / "corpus" / "fuzz_layout";
  const std::vector<std::string> layouts = program_layouts();
  if (std::getenv("KESTRO_WRITE_FUZZ_SEEDS") != nullptr) {
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
      if (entry.path().filename().string().rfind("layout-", 0) == 0) std::filesystem::remove(entry.path());
    }
    for (std::size_t k = 0; k < layouts.size(); ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "layout-%02zu", k);
      write_file(corpus / name, layouts[k] + "\n");
    }
  }
  std::set<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().filename().string().rfind("layout-", 0) != 0) continue;
    std::string text = read_file(entry.path());
    seeds.insert(text.substr(0, text.find('\n')));
  }
  const auto ours = as_set(layouts);
  EXPECT_TRUE(ours == seeds) << "layouts of the program without a seed:" << listed(missing_from(ours, seeds))
                             << "\nseeds that are no layout of the program:"
                             << listed(missing_from(seeds, ours))
                             << "\n(KESTRO_WRITE_FUZZ_SEEDS=1 writes the seeds afresh)";
}

}  // namespace
}  // namespace kestro::testing
