/*
 * Turns groups of values into one SVG string: a scaled vertical axis, a bar with a tooltip for
 * each value, group names underneath and a legend on the right. The values are scanned first for
 * the widest group and the highest finite value, because the drawing's size and scale must be
 * known before anything is drawn. Every vertical position is then measured upwards from one base
 * line, since SVG y grows downwards. Group names, bar texts and classes go into the markup as they
 * are, so callers must pass them already escaped.
 */
#include "page/bar_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "page/svg_drawing.h"

namespace kestro {

namespace {

// The step from one bar to the next, in SVG units; the bar itself is drawn 2 units narrower, which
// leaves the gap between neighbours.
constexpr double kBarWidth = 12.0;
constexpr double kGroupGap = 14.0;
constexpr double kLeft = 50.0;
constexpr double kTop = 30.0;
constexpr double kPlotHeight = 180.0;
constexpr double kBottom = 60.0;
// Above this many groups the values are left to the tooltips.
constexpr std::size_t kLabelledGroups = 8;

// A round top for the axis, at or above `top`: 1, 2 or 5 times a power of ten.
double axis_top(double top) {
  // Also true for NaN. Zero and negative tops have no usable logarithm, so an empty chart gets the
  // axis 0 to 1.
  if (!(top > 0.0)) return 1.0;
  // The decade below `top`: 1.73 gives power 1 and the axis ends at 2; 0.03 gives power 0.01 and
  // it ends at 0.05.
  const double power = std::pow(10.0, std::floor(std::log10(top)));
  for (const double step : {1.0, 2.0, 5.0, 10.0}) {
    if (step * power >= top) return step * power;
  }
  return 10.0 * power;
}

}  // namespace

std::string bar_chart(std::string_view title, const std::vector<BarGroup>& groups,
                      const std::vector<std::string>& series, std::string_view unit,
                      double least_top) {
  double top = least_top;
  std::size_t per_group = series.size();
  for (const BarGroup& g : groups) {
    per_group = std::max(per_group, g.bars.size());
    for (const Bar& b : g.bars) {
      // An infinite value would leave no finite scale for the other bars.
      if (std::isfinite(b.value)) top = std::max(top, b.value);
    }
  }
  top = axis_top(top);
  // Every group gets the width of the fullest one, so groups stay evenly spaced even when some
  // hold fewer bars. Three bars give 3 * 12 + 14 = 50 units.
  const double group_width = static_cast<double>(per_group) * kBarWidth + kGroupGap;
  const double width =
      kLeft + static_cast<double>(groups.size()) * group_width + 20.0 + 110.0;
  const double height = kTop + kPlotHeight + kBottom;
  SvgDrawing svg(width, height, "bars", title);
  const double base = kTop + kPlotHeight;
  // The axis and its ticks.
  svg.line({kLeft, kTop}, {kLeft, base}, "axis");
  svg.line({kLeft, base}, {width - 110.0, base}, "axis");
  for (int tick = 0; tick <= 4; ++tick) {
    const double v = top * tick / 4.0;
    const double y = base - kPlotHeight * tick / 4.0;
    svg.line({kLeft - 4, y}, {width - 110.0, y}, tick == 0 ? "axis" : "grid");
    char label[32];
    std::snprintf(label, sizeof label, "%g", v);
    svg.text({kLeft - 6, y + 4}, label, "end", "note");
  }
  svg.text({kLeft - 40, kTop - 12}, std::string(unit), "start", "note");
  const bool labelled = groups.size() <= kLabelledGroups;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const double x0 = kLeft + kGroupGap / 2 + static_cast<double>(g) * group_width;
    for (std::size_t i = 0; i < groups[g].bars.size(); ++i) {
      const Bar& b = groups[g].bars[i];
      const double x = x0 + static_cast<double>(i) * kBarWidth;
      // With the axis ending at 2, a value of 1 gives 90 of the 180 units. Negative and non-finite
      // values give height 0, yet keep their tooltip and printed text.
      const double h = std::isfinite(b.value) ? kPlotHeight * std::clamp(b.value / top, 0.0, 1.0)
                                              : 0.0;
      std::string element = "<rect x=\"" + coordinate(x) + "\" y=\"" + coordinate(base - h) +
                            "\" width=\"" + coordinate(kBarWidth - 2) + "\" height=\"" +
                            coordinate(h) + "\" class=\"bar " + b.css_class + "\"><title>" +
                            groups[g].name + " " + (i < series.size() ? series[i] : "") + " = " +
                            b.text + "</title></rect>";
      svg.raw(element);
      if (labelled) {
        // The rotation centre is the text's own anchor, so the label turns in place and reads
        // upwards from just above its bar.
        svg.raw("<text x=\"" + coordinate(x + kBarWidth / 2 + 3) + "\" y=\"" +
                coordinate(base - h - 3) + "\" text-anchor=\"start\" transform=\"rotate(-90 " +
                coordinate(x + kBarWidth / 2 + 3) + " " + coordinate(base - h - 3) +
                ")\" class=\"bar-value\">" + b.text + "</text>");
      }
    }
    svg.text({x0 + group_width / 2 - kGroupGap / 2, base + 16}, groups[g].name, "middle",
             "bus-name");
  }
  // The legend.
  for (std::size_t i = 0; i < series.size(); ++i) {
    const double y = kTop + 14.0 * static_cast<double>(i);
    // The legend takes its colours from the first group, so each series must use the same class in
    // every group.
    const std::string css = groups.empty() || groups[0].bars.size() <= i
                                ? std::string()
                                : groups[0].bars[i].css_class;
    svg.rect({width - 100.0, y - 9}, 10, 10, "bar " + css);
    svg.text({width - 86.0, y}, series[i], "start", "note");
  }
  return std::move(svg).finished();
}

}  // namespace kestro
