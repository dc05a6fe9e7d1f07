// Grouped bar charts: a group of bars for each bus, each bar labelled (as
// its tooltip, and above it where there is room) with the text its table
// prints.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestro {

struct Bar {
  double value;           // its height; not drawn when not finite
  std::string text;       // as printed
  std::string css_class;  // its colour
};

struct BarGroup {
  std::string name;  // the bus, escaped
  std::vector<Bar> bars;
};

// The chart of `groups` with their bars in `series` order, `unit` on the
// vertical axis; the axis reaches at least `least_top`.
std::string bar_chart(std::string_view title, const std::vector<BarGroup>& groups,
                      const std::vector<std::string>& series, std::string_view unit,
                      double least_top);

}  // namespace kestro
