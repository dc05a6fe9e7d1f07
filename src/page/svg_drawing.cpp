/*
 * Builds an SVG document by appending to one string. The constructor opens the svg element, each
 * shape call adds a complete element in call order, so later shapes paint over earlier ones, and
 * finished() closes it and gives the string away. Texts, titles and attribute values go in exactly
 * as passed, so callers escape them first.
 */
#include "page/svg_drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace kestro {

namespace {

void attribute(std::string& svg, std::string_view name, std::string_view value) {
  svg += ' ';
  svg += name;
  svg += "=\"";
  svg += value;
  svg += '"';
}

// An empty class leaves the attribute out, which is what text() does by default.
void class_attribute(std::string& svg, std::string_view css_class) {
  if (!css_class.empty()) attribute(svg, "class", css_class);
}

}  // namespace

// For example, -0.04 rounds to negative zero and is written "0.0", while 12.34 gives "12.3".
// to_chars ignores the locale, so the decimal mark stays a point, as SVG needs.
std::string coordinate(double value) {
  // A value that rounds to zero is written without its sign.
  const double rounded = std::round(value * 10.0) / 10.0;
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, rounded == 0.0 ? 0.0 : rounded,
                    std::chars_format::fixed, 1);
  return std::string(buffer, result.ptr);
}

// The viewBox sets the units that every later shape is placed in. The svg element stays open until
// finished().
SvgDrawing::SvgDrawing(double width, double height, std::string_view css_class,
                       std::string_view title) {
  svg_ += "<svg xmlns=\"http://www.w3.org/2000/svg\"";
  attribute(svg_, "viewBox", "0 0 " + coordinate(width) + " " + coordinate(height));
  // Its width in whole pixels, as HTML takes a width.
  attribute(svg_, "width", std::to_string(std::lround(width)));
  class_attribute(svg_, css_class);
  attribute(svg_, "role", "img");
  svg_ += "><title>";
  svg_ += title;
  svg_ += "</title>";
}

void SvgDrawing::line(Point a, Point b, std::string_view css_class) {
  svg_ += "<line";
  attribute(svg_, "x1", coordinate(a.x));
  attribute(svg_, "y1", coordinate(a.y));
  attribute(svg_, "x2", coordinate(b.x));
  attribute(svg_, "y2", coordinate(b.y));
  class_attribute(svg_, css_class);
  svg_ += "/>";
}

// From (0,0) to (30,40) the length is 50 and the direction (0.6,0.8), so the base lies at
// (24.6,32.8) and its corners, 4 pixels to either side, at (21.4,35.2) and (27.8,30.4).
void SvgDrawing::arrow(Point a, Point b, std::string_view css_class) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // Written as a negation so that a NaN length also returns here, before the division by length.
  if (!(length > 0.0)) return;
  // The head: a triangle 9 pixels long and 8 wide with its point at b; the
  // line stops at its base.
  constexpr double kHeadLength = 9.0;
  constexpr double kHalfWidth = 4.0;
  const double ux = dx / length;
  const double uy = dy / length;
  // An arrow shorter than 9 pixels is all head: the base then falls on a instead of behind it.
  const double head = std::min(kHeadLength, length);
  const Point base{b.x - head * ux, b.y - head * uy};
  line(a, base, css_class);
  svg_ += "<polygon";
  attribute(svg_, "points",
            coordinate(b.x) + "," + coordinate(b.y) + " " +
                coordinate(base.x - kHalfWidth * uy) + "," + coordinate(base.y + kHalfWidth * ux) +
                " " + coordinate(base.x + kHalfWidth * uy) + "," +
                coordinate(base.y - kHalfWidth * ux));
  class_attribute(svg_, css_class);
  svg_ += "/>";
}

void SvgDrawing::rect(Point corner, double width, double height, std::string_view css_class) {
  svg_ += "<rect";
  attribute(svg_, "x", coordinate(corner.x));
  attribute(svg_, "y", coordinate(corner.y));
  // Its width in whole pixels, as HTML takes a width.
  attribute(svg_, "width", std::to_string(std::lround(width)));
  attribute(svg_, "height", coordinate(height));
  class_attribute(svg_, css_class);
  svg_ += "/>";
}

void SvgDrawing::circle(Point centre, double radius, std::string_view css_class) {
  svg_ += "<circle";
  attribute(svg_, "cx", coordinate(centre.x));
  attribute(svg_, "cy", coordinate(centre.y));
  attribute(svg_, "r", coordinate(radius));
  class_attribute(svg_, css_class);
  svg_ += "/>";
}

void SvgDrawing::text(Point at, std::string_view text, std::string_view anchor,
                      std::string_view css_class) {
  svg_ += "<text";
  attribute(svg_, "x", coordinate(at.x));
  attribute(svg_, "y", coordinate(at.y));
  attribute(svg_, "text-anchor", anchor);
  class_attribute(svg_, css_class);
  svg_ += '>';
  svg_ += text;
  svg_ += "</text>";
}

// Callable only on an rvalue, as in std::move(svg).finished(), because it moves the string out and
// leaves the drawing spent.
std::string SvgDrawing::finished() && {
  svg_ += "</svg>";
  return std::move(svg_);
}

}  // namespace kestro
