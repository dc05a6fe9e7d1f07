#include "page/phasor_diagram.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kestro {

namespace {

constexpr Point kCentre{PHASOR_DIAGRAM_SIZE / 2, PHASOR_DIAGRAM_SIZE / 2};

Complex sum(Complex a, Complex b) {
  return {static_cast<float>(static_cast<double>(a.re) + b.re),
          static_cast<float>(static_cast<double>(a.im) + b.im)};
}

// The turns of the positive and negative sequence parts in phases a, b
// and c: a phase b lags phase a by 120 degrees in the positive sequence
// and leads it in the negative one.
constexpr double kPositiveTurn[3] = {0.0, -120.0, 120.0};
constexpr double kNegativeTurn[3] = {0.0, 120.0, -120.0};

void draw_axes(SvgDrawing& svg) {
  const double reach = PHASOR_RADIUS + 20.0;
  svg.line({kCentre.x - reach, kCentre.y}, {kCentre.x + reach, kCentre.y}, "axis");
  svg.line({kCentre.x, kCentre.y - reach}, {kCentre.x, kCentre.y + reach}, "axis");
  // The directions of 1, a and a squared.
  for (const double degrees : {0.0, 120.0, -120.0}) {
    const double r = degrees * std::numbers::pi / 180.0;
    svg.line(kCentre, {kCentre.x + reach * std::cos(r), kCentre.y - reach * std::sin(r)},
             "turn");
  }
  svg.text({kCentre.x + reach, kCentre.y - 4}, "Re", "end", "note");
  svg.text({kCentre.x + 4, kCentre.y - reach + 10}, "Im", "start", "note");
  svg.text({kCentre.x + reach * std::cos(2.0944) + 6, kCentre.y - reach * std::sin(2.0944) + 10},
           "a", "start", "note");
  svg.text({kCentre.x + reach * std::cos(-2.0944) + 6, kCentre.y - reach * std::sin(-2.0944)},
           "a²", "start", "note");
}

// The name of a phasor beside its tip, pushed out along its direction
// (and further for each earlier phasor that ends at the same point), and
// its modulus and angle in the list under the diagram.
void draw_label(SvgDrawing& svg, const Phasor& p, Point tip, int index, int same_tip) {
  const double dx = tip.x - kCentre.x;
  const double dy = tip.y - kCentre.y;
  const double length = std::hypot(dx, dy);
  if (length > 1.0) {
    const double out = 10.0 + 16.0 * same_tip;
    svg.text({tip.x + out * dx / length, tip.y + out * dy / length + 4.0}, p.name, "middle",
             p.css_class);
  }
  std::string text = p.name;
  text += " = ";
  text += p.printed.modulus;
  text += " ∠ ";
  text += p.printed.angle;
  text += "°";
  svg.text({12.0, PHASOR_DIAGRAM_SIZE + 16.0 + 15.0 * index}, text, "start", p.css_class);
}

}  // namespace

double phasor_scale(std::span<const Complex> values, double radius) {
  double longest = 0.0;
  for (const Complex z : values) {
    const double m = std::hypot(static_cast<double>(z.re), static_cast<double>(z.im));
    if (!std::isfinite(m)) return 0.0;
    longest = std::max(longest, m);
  }
  return longest > 0.0 ? radius / longest : 0.0;
}

Point phasor_end(Complex z, Point origin, double scale) {
  return {origin.x + scale * z.re, origin.y - scale * z.im};
}

Complex turned(Complex z, double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(r);
  const double s = std::sin(r);
  return {static_cast<float>(z.re * c - z.im * s), static_cast<float>(z.re * s + z.im * c)};
}

std::string phasor_diagram(std::string_view title, std::span<const Phasor> phasors,
                           const Complex* parts) {
  SvgDrawing svg(PHASOR_DIAGRAM_SIZE,
                 PHASOR_DIAGRAM_SIZE + 10.0 + 15.0 * static_cast<double>(phasors.size()), "phasors",
                 title);
  draw_axes(svg);
  std::vector<Complex> values;
  for (const Phasor& p : phasors) values.push_back(p.value);
  if (parts != nullptr) values.insert(values.end(), parts, parts + 3);
  const double scale = phasor_scale(values, PHASOR_RADIUS);
  if (parts != nullptr) {
    // Each phase as zero + positive + negative sequence parts, tip to tail.
    for (std::size_t phase = 0; phase < 3 && phase < phasors.size(); ++phase) {
      const Complex chain[3] = {parts[0], turned(parts[1], kPositiveTurn[phase]),
                                turned(parts[2], kNegativeTurn[phase])};
      Complex reached{0.0f, 0.0f};
      static constexpr std::string_view kPartClass[3] = {"part seq0", "part seq1", "part seq2"};
      for (int s = 0; s < 3; ++s) {
        const Complex next = sum(reached, chain[s]);
        svg.line(phasor_end(reached, kCentre, scale), phasor_end(next, kCentre, scale),
                 kPartClass[s]);
        reached = next;
      }
    }
  }
  std::vector<Point> tips;
  for (const Phasor& p : phasors) {
    const Point tip = phasor_end(p.value, kCentre, scale);
    if (std::hypot(tip.x - kCentre.x, tip.y - kCentre.y) > 1.0) {
      svg.arrow(kCentre, tip, "phasor " + p.css_class);
    }
    int same_tip = 0;
    for (const Point t : tips) same_tip += std::hypot(t.x - tip.x, t.y - tip.y) < 6.0 ? 1 : 0;
    draw_label(svg, p, tip, static_cast<int>(tips.size()), same_tip);
    tips.push_back(tip);
  }
  return std::move(svg).finished();
}

}  // namespace kestro
