#include "page/sequence_connection.h"

#include <string_view>

#include "page/svg_drawing.h"

namespace kestro {

namespace {

constexpr std::string_view kNetworkNames[3] = {"Red homopolar", "Red de secuencia positiva",
                                               "Red de secuencia negativa"};
constexpr std::string_view kSequenceClass[3] = {"seq0", "seq1", "seq2"};

// A network block is drawn along an axis from N (along = 0) to F (along =
// kBlockLength): the source, if any, then the impedance.
constexpr double kBlockLength = 160.0;
constexpr double kSourceAt = 45.0;
constexpr double kSourceRadius = 14.0;
constexpr double kImpedanceFrom = 85.0;
constexpr double kImpedanceLength = 40.0;
constexpr double kImpedanceBreadth = 14.0;

// A block's geometry: where its N end is and which way F lies.
struct Block {
  Point n;
  bool upward;  // F above N; otherwise F to the right of N

  Point at(double along, double across = 0.0) const {
    return upward ? Point{n.x + across, n.y - along} : Point{n.x + along, n.y + across};
  }
  Point f() const { return at(kBlockLength); }
};

// One network between N and F, its labels beside it.
void draw_block(SvgDrawing& svg, const Block& b, int sequence, const ConnectionValues& v) {
  const std::string css(kSequenceClass[sequence]);
  const std::string wire = "wire " + css;
  const Point source_start = b.at(kSourceAt - kSourceRadius);
  const Point source_end = b.at(kSourceAt + kSourceRadius);
  const Point z_start = b.at(kImpedanceFrom);
  const Point z_end = b.at(kImpedanceFrom + kImpedanceLength);
  if (sequence == 1) {
    svg.line(b.n, source_start, wire);
    svg.circle(b.at(kSourceAt), kSourceRadius, "source " + css);
    svg.text(b.at(kSourceAt, 0.0), "+", "middle", "sign");
    svg.line(source_end, z_start, wire);
  } else {
    svg.line(b.n, z_start, wire);
  }
  if (b.upward) {
    svg.rect({z_start.x - kImpedanceBreadth / 2, z_end.y}, kImpedanceBreadth, kImpedanceLength,
             "impedance " + css);
  } else {
    svg.rect({z_start.x, z_start.y - kImpedanceBreadth / 2}, kImpedanceLength, kImpedanceBreadth,
             "impedance " + css);
  }
  svg.line(z_end, b.f(), wire);
  // The terminals.
  svg.circle(b.n, 3.0, "terminal");
  svg.circle(b.f(), 3.0, "terminal");
  const std::string digit = std::to_string(sequence);
  // Labels: the network's name, its impedance, its source, its current.
  const double side = b.upward ? 14.0 : -20.0;
  const std::string_view anchor = "start";
  if (b.upward) {
    svg.text(b.at(kBlockLength + 16.0, -6.0), "F" + digit, "middle", "terminal-name");
    svg.text(b.at(-18.0, -6.0), "N" + digit, "middle", "terminal-name");
    svg.text(b.at(kImpedanceFrom + kImpedanceLength / 2 + 4, side), "Z" + digit + " = " + v.z[sequence],
             anchor, css);
    if (sequence == 1) svg.text(b.at(kSourceAt + 4, kSourceRadius + 6), "E = " + v.e, anchor, css);
    svg.text(b.at(kBlockLength - 8.0, side), "I" + digit + " = " + v.current[sequence], anchor,
             "current " + css);
    svg.text(b.at(-42.0, -6.0), std::string(kNetworkNames[sequence]), anchor, "note");
  } else {
    svg.text(b.at(kBlockLength, -10.0), "F" + digit, "end", "terminal-name");
    svg.text(b.at(0.0, -10.0), "N" + digit, "start", "terminal-name");
    svg.text(b.at(kImpedanceFrom, 26.0), "Z" + digit + " = " + v.z[sequence], "start", css);
    if (sequence == 1) svg.text(b.at(kSourceAt - 14, 30.0), "E = " + v.e, "start", css);
    svg.text(b.at(10.0, -28.0), "I" + digit + " = " + v.current[sequence], "start",
             "current " + css);
  }
}

// The fault impedance between a and b (a vertical or a horizontal run).
void draw_fault_impedance(SvgDrawing& svg, Point a, Point b, int multiple,
                          const ConnectionValues& v) {
  const bool vertical = a.x == b.x;
  const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  const double half = kImpedanceLength / 2;
  if (vertical) {
    const double dir = b.y > a.y ? 1.0 : -1.0;
    svg.line(a, {mid.x, mid.y - dir * half}, "wire");
    svg.rect({mid.x - kImpedanceBreadth / 2, mid.y - half}, kImpedanceBreadth, kImpedanceLength,
             "impedance fault");
    svg.line({mid.x, mid.y + dir * half}, b, "wire");
  } else {
    const double dir = b.x > a.x ? 1.0 : -1.0;
    svg.line(a, {mid.x - dir * half, mid.y}, "wire");
    svg.rect({mid.x - half, mid.y - kImpedanceBreadth / 2}, kImpedanceLength, kImpedanceBreadth,
             "impedance fault");
    svg.line({mid.x + dir * half, mid.y}, b, "wire");
  }
  std::string label = multiple == 3 ? "3·Zf" : "Zf";
  label += " (Zf = ";
  label += v.zf;
  label += ")";
  svg.text(vertical ? Point{mid.x + 12, mid.y + 4} : Point{mid.x - 60, mid.y + 26}, label,
           "start", "fault-label");
}

}  // namespace

ConnectionPlan connection_plan(FaultType type) {
  switch (type) {
    case FaultType::line_to_line:
      return {Junction::parallel, {1, 2}, 1};
    case FaultType::double_line_to_ground:
      return {Junction::parallel, {1, 2, 0}, 3};
    case FaultType::single_line_to_ground:
      return {Junction::series, {1, 2, 0}, 3};
    case FaultType::three_phase:
      break;
  }
  return {Junction::alone, {1}, 1};
}

std::string connection_diagram(FaultType type, const ConnectionValues& v) {
  const ConnectionPlan plan = connection_plan(type);
  constexpr double kBottom = 270.0;  // the N ends of upright blocks
  // The joined F ends, far enough above the blocks for a fault impedance
  // between them and an F end.
  constexpr double kTop = kBottom - kBlockLength - 2.0 * kImpedanceLength;
  const std::string title = "Conexión de las redes de secuencia";
  if (plan.junction == Junction::series) {
    // The three blocks in a row, N to the left: F of each joined to N of
    // the next, the loop closed below through 3 Zf.
    constexpr double kRow = 80.0;
    constexpr double kLeft = 30.0;
    constexpr double kGap = 70.0;
    const double width = kLeft * 2 + 3 * kBlockLength + 2 * kGap;
    SvgDrawing svg(width, 220.0, "connection", title);
    Point last_f{};
    Point first_n{};
    for (std::size_t i = 0; i < plan.networks.size(); ++i) {
      const Block b{{kLeft + static_cast<double>(i) * (kBlockLength + kGap), kRow}, false};
      if (i == 0) first_n = b.n;
      if (i > 0) svg.line(last_f, b.n, "wire");
      draw_block(svg, b, plan.networks[i], v);
      last_f = b.f();
    }
    constexpr double kReturn = 170.0;
    svg.line(last_f, {last_f.x, kReturn}, "wire");
    draw_fault_impedance(svg, {last_f.x, kReturn}, {first_n.x, kReturn}, plan.zf_multiple, v);
    svg.line({first_n.x, kReturn}, first_n, "wire");
    svg.arrow({last_f.x - 30, kReturn - 12}, {last_f.x - 70, kReturn - 12}, "current-arrow");
    return std::move(svg).finished();
  }
  // Upright blocks side by side; the F ends joined above (through Zf
  // where the type puts it), the N ends below.
  constexpr double kLeft = 60.0;
  constexpr double kPitch = 250.0;
  const double count = static_cast<double>(plan.networks.size());
  const double width = kLeft + count * kPitch + (plan.junction == Junction::alone ? 120.0 : 0.0);
  SvgDrawing svg(width, kBottom + 50.0, "connection", title);
  Point first_f{};
  Point first_n{};
  for (std::size_t i = 0; i < plan.networks.size(); ++i) {
    const Block b{{kLeft + static_cast<double>(i) * kPitch, kBottom}, true};
    draw_block(svg, b, plan.networks[i], v);
    const Point f = b.f();
    if (i == 0) {
      first_f = f;
      first_n = b.n;
    } else {
      const bool last = i + 1 == plan.networks.size();
      // The bottom bus always joins the N ends.
      svg.line({first_n.x, kBottom + 25}, {b.n.x, kBottom + 25}, "wire");
      svg.line(b.n, {b.n.x, kBottom + 25}, "wire");
      if (last && plan.networks.size() == 2) {
        // Positive and negative in opposition: F1 to F2 through Zf.
        svg.line(f, {f.x, kTop}, "wire");
        draw_fault_impedance(svg, {first_f.x, kTop}, {f.x, kTop}, plan.zf_multiple, v);
      } else if (last) {
        // The zero network through 3 Zf into the joined F ends.
        draw_fault_impedance(svg, f, {f.x, kTop}, plan.zf_multiple, v);
        svg.line({first_f.x, kTop}, {f.x, kTop}, "wire");
      } else {
        svg.line(f, {f.x, kTop}, "wire");
      }
    }
  }
  svg.line(first_f, {first_f.x, kTop}, "wire");
  svg.line(first_n, {first_n.x, kBottom + 25}, "wire");
  if (plan.junction == Junction::alone) {
    // The positive network closed through Zf on a branch of its own.
    const double x = first_f.x + 170.0;
    svg.line({first_f.x, kTop}, {x, kTop}, "wire");
    draw_fault_impedance(svg, {x, kTop}, {x, kBottom + 25}, plan.zf_multiple, v);
    svg.line({first_n.x, kBottom + 25}, {x, kBottom + 25}, "wire");
  }
  return std::move(svg).finished();
}

}  // namespace kestro
