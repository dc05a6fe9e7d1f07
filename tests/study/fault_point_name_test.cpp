// The name of the bus a split line or an open line end adds: six
// characters that say where it is, never a name the case already has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "study/derived_network.h"
#include "study/workspace.h"

namespace kestro {
namespace {

struct NameRow {
  const char* label;
  int line;  // 1: BARRA2-BARRA3, 2: NODO12-AT1, 3: AT1-MT6
  bool split;
  bool second_end;  // the distance measured from, or the breaker open at, the second end
  long double percent;
  const char* name;
};

void PrintTo(const NameRow& r, std::ostream* os) { *os << r.label; }

class FaultPointNames : public ::testing::TestWithParam<NameRow> {};

TEST_P(FaultPointNames, SayWhereTheBusIs) {
  const NameRow& row = GetParam();
  const WorkspacePtr ws = zeroed_workspace();
  CaseData& data = ws->data;
  const char* const buses[] = {"BARRA2", "BARRA3", "NODO12", "AT1", "MT6", "25%AT1", "MT6*"};
  data.bus_count = 7;
  for (int n = 1; n <= 7; ++n) data.bus_name[n].assign(buses[n - 1]);
  data.line_count = 3;
  const char* const ends[][2] = {{"BARRA2", "BARRA3"}, {"NODO12", "AT1"}, {"AT1", "MT6"}};
  for (int k = 1; k <= 3; ++k) {
    data.from_name[k].assign(ends[k - 1][0]);
    data.to_name[k].assign(ends[k - 1][1]);
  }
  NetworkChange change;
  if (row.split) {
    change.split_line = row.line;
    change.from_second_end = row.second_end;
    change.fraction = row.percent / 100.0L;
  } else {
    change.opened_line = row.line;
    change.open_at_second_end = row.second_end;
  }
  EXPECT_EQ(std::string(fault_point_name(data, change, row.percent).trimmed()), row.name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaultPointNames,
    ::testing::ValuesIn(std::vector<NameRow>{
        {"long_name_keeps_its_digits", 1, true, false, 50.0L, "50%BA2"},
        {"from_the_second_end", 1, true, true, 12.5L, "13%BA3"},
        {"two_digits_kept", 2, true, false, 5.0L, "5%NO12"},
        {"short_name_whole", 2, true, true, 99.9L, "100%A1"},
        {"taken_name_takes_another_mark", 3, true, false, 25.0L, "25#AT1"},
        {"open_end", 1, false, true, 0.0L, "BARR3*"},
        {"open_first_end", 2, false, false, 0.0L, "NOD12*"},
        {"taken_open_end_name", 3, false, true, 0.0L, "MT6#"},
    }),
    [](const auto& row_info) { return std::string(row_info.param.label); });

}  // namespace
}  // namespace kestro
