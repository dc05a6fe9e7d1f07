#include "dialogue/closest_buses.h"

#include <algorithm>

namespace kestro {

namespace {

// An ASCII letter in upper case; any other byte as it is.
char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // One row of the table of distances between the first i characters of
  // `a` and the first j of `b`, kept as i grows.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t change = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + change});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<int> closest_buses(const CaseData& data, std::string_view typed, std::size_t count) {
  struct Near {
    std::size_t distance;
    int bus;
  };
  std::vector<Near> buses;
  for (int n = 1; n <= data.bus_rows(); ++n) {
    buses.push_back({edit_distance(typed, data.bus_name[n].trimmed()), n});
  }
  std::stable_sort(buses.begin(), buses.end(),
                   [](const Near& a, const Near& b) { return a.distance < b.distance; });
  std::vector<int> nearest;
  for (std::size_t i = 0; i < buses.size() && i < count; ++i) nearest.push_back(buses[i].bus);
  return nearest;
}

}  // namespace kestro
