// A small writer of inline SVG: shapes and texts appended to one string,
// with coordinates in pixels to one decimal.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

struct Point {
  double x;
  double y;
};

class SvgDrawing {
 public:
  // An <svg> of `width` x `height` pixels, scaled to the page's width;
  // `title` is what a reader of the page hears for it.
  SvgDrawing(double width, double height, std::string_view css_class, std::string_view title);

  void line(Point a, Point b, std::string_view css_class);
  // A line ending in an arrow head at `b`, both of `css_class`.
  void arrow(Point a, Point b, std::string_view css_class);
  void rect(Point corner, double width, double height, std::string_view css_class);
  void circle(Point centre, double radius, std::string_view css_class);
  // `text` (already escaped), anchored at `at`: "start", "middle" or "end".
  void text(Point at, std::string_view text, std::string_view anchor,
            std::string_view css_class = {});
  // Raw SVG elements, already formed.
  void raw(std::string_view elements) { svg_ += elements; }

  // The closed drawing.
  std::string finished() &&;

 private:
  std::string svg_;
};

// A coordinate as the drawing writes it: one decimal.
std::string coordinate(double value);

}  // namespace kestro
