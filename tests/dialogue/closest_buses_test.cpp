// The distance between a typed name and the names of the case, and the
// names offered for an unknown one; distances worked out by hand.
#include "dialogue/closest_buses.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestro {
namespace {

TEST(EditDistance, CountsCharactersChangedAddedOrTakenAway) {
  const struct {
    const char* a;
    const char* b;
    std::size_t distance;
  } cases[] = {
      {"", "", 0},
      {"", "BARRA1", 6},
      {"barra3", "BARRA3", 0},   // letter case aside
      {"NOR1320", "NOR132", 1},  // one taken away
      {" BUS", "BUS", 1},        // a leading blank is a character
      {"BARA3", "BARRA3", 1},    // one added
      {"BARRA4", "BARRA1", 1},   // one changed
      {"MEDIA", "BAJA", 4},      // B/M, A/E, D added, J/I
      {"kitten", "sitting", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

TEST(ClosestBuses, NearestFirstThenInTheOrderOfTheirNumbers) {
  auto data = std::make_unique<CaseData>();
  const char* const names[] = {"SUR", "NOR131", "NOR132", "ESTE", "NOR133", "OESTE", "NOR1"};
  data->bus_count = 7;
  for (int n = 1; n <= 7; ++n) data->bus_name[n].assign(names[n - 1]);
  // NOR132 0, NOR131 and NOR133 1, NOR1 2, then SUR (5: N/S, O/U and three
  // taken away) before OESTE (5: N taken away, R/E, 1/S, 3/T, 2/E), ESTE 6.
  EXPECT_EQ(closest_buses(*data, "nor132", 5), (std::vector<int>{3, 2, 5, 7, 1}));
  EXPECT_EQ(closest_buses(*data, "nor132", 2), (std::vector<int>{3, 2}));
  // Fewer buses than asked for: all of them.
  data->bus_count = 2;
  EXPECT_EQ(closest_buses(*data, "X", 5), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace kestro
