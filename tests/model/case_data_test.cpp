// What every stage takes from the shared records instead of working it out
// again: the element ranges of each kind, the table rows in use and the
// fault type computed for a typed digit.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/case_data.h"

namespace kestro {
namespace {

std::vector<int> walked(ElementRange range) {
  std::vector<int> elements;
  for (const int e : range) elements.push_back(e);
  return elements;
}

struct RangeCase {
  const char* name;
  std::int32_t lines, transformers, generators;
  ElementRange want_lines, want_transformers, want_generators, want_branches;
  int want_rows;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

const RangeCase kRangeCases[] = {
    {"EachKindFollowsTheOneBefore", 2, 1, 3, {1, 2}, {3, 3}, {4, 6}, {1, 3}, 6},
    // An empty kind still starts where it would: no generator means the
    // row after the transformers.
    {"EmptyKinds", 0, 0, 1, {1, 0}, {1, 0}, {1, 1}, {1, 0}, 1},
    {"NoGenerators", 3, 2, 0, {1, 3}, {4, 5}, {6, 5}, {1, 5}, 5},
    // Counts the case stage refuses are kept inside the table's rows.
    {"BeyondTheTable", MAX_ELEMENTS - 1, 5, 2, {1, MAX_ELEMENTS - 1}, {MAX_ELEMENTS, MAX_ELEMENTS},
     {MAX_ELEMENTS + 1, MAX_ELEMENTS}, {1, MAX_ELEMENTS}, MAX_ELEMENTS},
    {"NegativeCount", -3, 5, 1, {1, 0}, {1, 2}, {3, 3}, {1, 2}, 3},
};

class ElementRanges : public ::testing::TestWithParam<RangeCase> {};

bool operator==(ElementRange a, ElementRange b) { return a.first == b.first && a.last == b.last; }

TEST_P(ElementRanges, OfEachKindWithinTheTable) {
  const RangeCase& c = GetParam();
  auto data = std::make_unique<CaseData>();
  data->line_count = c.lines;
  data->transformer_count = c.transformers;
  data->generator_count = c.generators;
  EXPECT_TRUE(data->line_range() == c.want_lines);
  EXPECT_TRUE(data->transformer_range() == c.want_transformers);
  EXPECT_TRUE(data->generator_range() == c.want_generators);
  EXPECT_TRUE(data->branch_range() == c.want_branches);
  EXPECT_EQ(data->element_rows(), c.want_rows);
}

INSTANTIATE_TEST_SUITE_P(Counts, ElementRanges, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(ElementRanges, WalkEveryElementOnceAndAnEmptyRangeNone) {
  EXPECT_EQ(walked({4, 6}), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(walked({7, 7}), (std::vector<int>{7}));
  EXPECT_EQ(walked({6, 5}), (std::vector<int>{}));
  EXPECT_TRUE((ElementRange{4, 6}).contains(4));
  EXPECT_TRUE((ElementRange{4, 6}).contains(6));
  EXPECT_FALSE((ElementRange{4, 6}).contains(3));
  EXPECT_FALSE((ElementRange{4, 6}).contains(7));
  EXPECT_FALSE((ElementRange{6, 5}).contains(6));
}

TEST(TableRows, CountsKeptWithinTheTable) {
  auto data = std::make_unique<CaseData>();
  for (const auto& [count, rows] : {std::pair{-1, 0}, {0, 0}, {50, 50}, {99, 99}, {10000, 10000}, {10001, 10000}}) {
    data->bus_count = count;
    EXPECT_EQ(data->bus_rows(), rows) << count;
  }
  // A sum of counts that would not fit an int is still kept within the table.
  data->line_count = 2'000'000'000;
  data->transformer_count = 2'000'000'000;
  data->generator_count = 1;
  EXPECT_EQ(data->element_rows(), MAX_ELEMENTS);
}

TEST(FaultTypes, TheMenuDigitsAndEveryOtherDigitAsThreePhase) {
  EXPECT_EQ(computed_fault_type(1), FaultType::three_phase);
  EXPECT_EQ(computed_fault_type(2), FaultType::line_to_line);
  EXPECT_EQ(computed_fault_type(3), FaultType::double_line_to_ground);
  EXPECT_EQ(computed_fault_type(4), FaultType::single_line_to_ground);
  for (const FaultType type : FAULT_TYPES) EXPECT_EQ(computed_fault_type(menu_digit(type)), type);
  for (const int digit : {0, 5, 7, 9, -1}) {
    EXPECT_FALSE(is_menu_digit(digit)) << digit;
    EXPECT_EQ(computed_fault_type(digit), FaultType::three_phase) << digit;
  }
  for (const int digit : {1, 2, 3, 4}) EXPECT_TRUE(is_menu_digit(digit)) << digit;
}

}  // namespace
}  // namespace kestro
