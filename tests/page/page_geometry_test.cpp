// The geometry of the page's drawings against hand values: the phasors of
// a single line-to-ground fault on the example (Ia = 3 I0, Ib = Ic = 0),
// the connection of the sequence networks for each fault type, and the
// boundaries of the colour scale of the fault levels.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "fault/fault_computation.h"
#include "fault_fixtures.h"
#include "page/level_scale.h"
#include "page/phasor_diagram.h"
#include "page/sequence_connection.h"

namespace kestro::testing {
namespace {

constexpr Point kCentre{PHASOR_DIAGRAM_SIZE / 2, PHASOR_DIAGRAM_SIZE / 2};

struct ExampleFault {
  std::unique_ptr<CaseData> data = prepared_example();
  FaultSpec fault_spec{};
  std::unique_ptr<FaultResults> results = std::make_unique<FaultResults>();
};

ExampleFault single_line_to_ground_at_barra3() {
  ExampleFault f;
  f.fault_spec = FaultSpec{.fault_type = 4, .fault_bus = 3, .fault_r = 0.0f, .fault_x = 0.0f};
  compute_fault(*f.data, f.fault_spec, *f.results);
  return f;
}

TEST(PhasorGeometry, SingleLineToGroundDrawsIaAsThreeTimesI0AndIbIcAtTheCentre) {
  const ExampleFault f = single_line_to_ground_at_barra3();
  const FaultResults& r = *f.results;
  const Complex values[] = {r.fault_ia, r.fault_ib, r.fault_ic};
  const double scale = phasor_scale(values, PHASOR_RADIUS);
  // By hand: Z1 + Z2 + Z0 at BARRA3 = (0.02 + 0.02 + 0.06) + j(0.43 + 0.38 +
  // 0.56) = 0.1 + j1.37, so I0 = 1 / (0.1 + j1.37) at -atan(13.7) = -85.825
  // degrees, and Ia = 3 I0, the longest phasor, is PHASOR_RADIUS long.
  const double angle = -std::atan(13.7);
  const Point ia = phasor_end(r.fault_ia, kCentre, scale);
  EXPECT_NEAR(ia.x, kCentre.x + PHASOR_RADIUS * std::cos(angle), 0.01);
  EXPECT_NEAR(ia.y, kCentre.y - PHASOR_RADIUS * std::sin(angle), 0.01);
  const Point i0 = phasor_end(r.fault_i0, kCentre, scale);
  EXPECT_NEAR(ia.x - kCentre.x, 3.0 * (i0.x - kCentre.x), 0.01);
  EXPECT_NEAR(ia.y - kCentre.y, 3.0 * (i0.y - kCentre.y), 0.01);
  for (const Complex healthy : {r.fault_ib, r.fault_ic}) {
    const Point p = phasor_end(healthy, kCentre, scale);
    EXPECT_EQ(p.x, kCentre.x);
    EXPECT_EQ(p.y, kCentre.y);
  }
}

TEST(PhasorGeometry, TheDrawingPutsTheArrowOfIaWhereTheHandValueSays) {
  const ExampleFault f = single_line_to_ground_at_barra3();
  const FaultResults& r = *f.results;
  const Phasor phases[] = {{"Ia", r.fault_ia, printed_fault_current(r.fault_ia), "phase-a"},
                           {"Ib", r.fault_ib, printed_fault_current(r.fault_ib), "phase-b"},
                           {"Ic", r.fault_ic, printed_fault_current(r.fault_ic), "phase-c"}};
  const std::string svg = phasor_diagram("t", phases);
  const std::smatch m = [&] {
    std::smatch found;
    // The point of the arrow head is the first point of its triangle.
    std::regex_search(svg, found,
                      std::regex("<polygon points=\"([-0-9.]+),([-0-9.]+) [^\"]*\" "
                                 "class=\"phasor phase-a\""));
    return found;
  }();
  ASSERT_EQ(m.size(), 3u) << svg;
  const double angle = -std::atan(13.7);
  EXPECT_NEAR(std::stod(m[1]), kCentre.x + PHASOR_RADIUS * std::cos(angle), 0.06);
  EXPECT_NEAR(std::stod(m[2]), kCentre.y - PHASOR_RADIUS * std::sin(angle), 0.06);
  // Zero phasors have no arrow, only their values in the list.
  EXPECT_EQ(svg.find("class=\"phasor phase-b\""), std::string::npos);
  EXPECT_NE(svg.find("Ib = 0.000 ∠ 0.00°"), std::string::npos);
  EXPECT_NE(svg.find("Ia = 2.184 ∠ -85.83°"), std::string::npos);
}

TEST(PhasorGeometry, TheOperatorATurnsByOneThirdOfATurn) {
  const Complex a = turned(Complex{1.0f, 0.0f}, 120.0);
  EXPECT_NEAR(a.re, -0.5, 1e-7);
  EXPECT_NEAR(a.im, std::sqrt(3.0) / 2, 1e-7);
}

TEST(PhasorGeometry, NoScaleForZeroOrUnboundedValues) {
  const Complex zeros[] = {{0.0f, 0.0f}, {0.0f, 0.0f}};
  EXPECT_EQ(phasor_scale(zeros, PHASOR_RADIUS), 0.0);
  const Complex unbounded[] = {{1.0f, 0.0f}, {INFINITY, 0.0f}};
  EXPECT_EQ(phasor_scale(unbounded, PHASOR_RADIUS), 0.0);
  const Complex nan_value[] = {{NAN, 0.0f}};
  EXPECT_EQ(phasor_scale(nan_value, PHASOR_RADIUS), 0.0);
}

// The textbook connection of each fault type.
struct ConnectionCase {
  FaultType type;
  Junction junction;
  std::vector<int> networks;
  int zf_multiple;
};

TEST(SequenceConnection, EachTypeJoinsTheNetworksItsFaultConditionsRequire) {
  const ConnectionCase cases[] = {
      {FaultType::three_phase, Junction::alone, {1}, 1},
      {FaultType::line_to_line, Junction::parallel, {1, 2}, 1},
      {FaultType::double_line_to_ground, Junction::parallel, {1, 2, 0}, 3},
      {FaultType::single_line_to_ground, Junction::series, {1, 2, 0}, 3},
  };
  ConnectionValues v;
  v.e = "1.00";
  v.z[0] = "Z0VAL";
  v.z[1] = "Z1VAL";
  v.z[2] = "Z2VAL";
  v.zf = "ZFVAL";
  v.current[0] = "I0VAL";
  v.current[1] = "I1VAL";
  v.current[2] = "I2VAL";
  for (const ConnectionCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const ConnectionPlan plan = connection_plan(c.type);
    EXPECT_EQ(plan.junction, c.junction);
    EXPECT_EQ(plan.networks, c.networks);
    EXPECT_EQ(plan.zf_multiple, c.zf_multiple);
    // The drawing shows the networks of the plan, with their impedance and
    // current, and no other; the positive network's source; Zf or 3 Zf.
    const std::string svg = connection_diagram(c.type, v);
    for (int s = 0; s < 3; ++s) {
      const bool drawn = std::find(c.networks.begin(), c.networks.end(), s) != c.networks.end();
      const std::string digit = std::to_string(s);
      EXPECT_EQ(svg.find("Z" + digit + " = Z" + digit + "VAL") != std::string::npos, drawn);
      EXPECT_EQ(svg.find("I" + digit + " = I" + digit + "VAL") != std::string::npos, drawn);
      EXPECT_EQ(svg.find(">F" + digit + "<") != std::string::npos, drawn);
      EXPECT_EQ(svg.find(">N" + digit + "<") != std::string::npos, drawn);
    }
    EXPECT_NE(svg.find("E = 1.00"), std::string::npos);
    const std::string zf_label = (c.zf_multiple == 3 ? "3·Zf" : ">Zf");
    EXPECT_NE(svg.find(zf_label + " (Zf = ZFVAL)"), std::string::npos) << svg;
  }
}

TEST(LevelScale, BandsSplitTheRangeInFifthsWithEachBoundaryOpeningItsBand) {
  // 2 to 7 pu: boundaries at 3, 4, 5 and 6.
  const struct {
    double value;
    int band;
  } cases[] = {{2.0, 0}, {2.999, 0}, {3.0, 1}, {4.5, 2}, {5.0, 3}, {5.999, 3}, {6.0, 4},
               {7.0, 4}, {1.0, 0}, {9.0, 4}};
  for (const auto& c : cases) EXPECT_EQ(level_band(c.value, 2.0, 7.0), c.band) << c.value;
  for (int band = 0; band < LEVEL_BANDS; ++band) {
    EXPECT_DOUBLE_EQ(band_floor(band, 2.0, 7.0), 2.0 + band);
  }
  // Every bus at one level: all in the highest band.
  EXPECT_EQ(level_band(4.0, 4.0, 4.0), LEVEL_BANDS - 1);
  EXPECT_NE(band_colour(0), band_colour(LEVEL_BANDS - 1));
}

}  // namespace
}  // namespace kestro::testing
