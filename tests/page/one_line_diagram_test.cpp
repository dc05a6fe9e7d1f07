// The one-line diagram of the example: every bus, the line, the
// transformer with its windings and its shift, the generator, the faulted
// bus marked; laid out by the library where the build has it.
#include <gtest/gtest.h>

#include <string>

#include "fault_fixtures.h"
#include "page/one_line_diagram.h"

namespace kestro::testing {
namespace {

BusMarks barra3_faulted() {
  BusMarks marks;
  marks.faulted = {false, false, false, true};
  return marks;
}

TEST(OneLineDiagram, TheGraphHoldsEveryElementOfTheExample) {
  const auto data = prepared_example();
  const std::string g = one_line_graph(*data, barra3_faulted());
  for (const char* bus : {"b1 [label=\"BARRA1\"", "b2 [label=\"BARRA2\"", "b3 [label=\"BARRA3\""}) {
    EXPECT_NE(g.find(bus), std::string::npos) << bus;
  }
  // The line BARRA2-BARRA3, the delta / grounded-wye transformer BARRA1-
  // BARRA2 that turns the positive sequence by +30 degrees (clock index 1),
  // the generator at BARRA1.
  EXPECT_NE(g.find("b2 -- b3 [id=\"line-1\"]"), std::string::npos) << g;
  EXPECT_NE(g.find("b1 -- b2 [id=\"transformer-2\", label=\"D/YN\\n+30°\""), std::string::npos)
      << g;
  EXPECT_NE(g.find("g3 -- b1"), std::string::npos) << g;
  // Only BARRA3 is marked as faulted.
  EXPECT_EQ(g.find("xlabel=\"falla\""), g.rfind("xlabel=\"falla\""));
  EXPECT_NE(g.find("id=\"bus-3\", color=\"#c0392b\""), std::string::npos) << g;
}

TEST(OneLineDiagram, ABusFilledDarkHasItsNameInWhite) {
  const auto data = prepared_example();
  BusMarks marks;
  marks.fill = {"", "#a8201a", "#fff5c0", ""};
  const std::string g = one_line_graph(*data, marks);
  EXPECT_NE(g.find("id=\"bus-1\", fillcolor=\"#a8201a\", fontcolor=white"), std::string::npos) << g;
  EXPECT_NE(g.find("id=\"bus-2\", fillcolor=\"#fff5c0\"]"), std::string::npos) << g;
  EXPECT_NE(g.find("id=\"bus-3\"]"), std::string::npos) << g;
}

// An earthing transformer hangs from its bus; the star point of a
// three-winding unit is drawn as a point, not as a bus of the plant.
TEST(OneLineDiagram, EarthingTransformersAndStarPointsAreDrawnAsWhatTheyAre) {
  auto data = prepared_example();
  data->earthing_count = 1;
  data->earthing_name[1].assign("BARRA3");
  data->earthing_bus[1] = 3;
  data->three_winding_count = 1;
  data->bus_name[2] = star_bus_name(1);
  const std::string g = one_line_graph(*data, BusMarks{});
  EXPECT_NE(g.find("z1 [shape=invtriangle, label=\"ZN\""), std::string::npos) << g;
  EXPECT_NE(g.find("id=\"earthing-1\"];\n  z1 -- b3;"), std::string::npos) << g;
  EXPECT_NE(g.find("id=\"bus-2\", shape=point"), std::string::npos) << g;
  EXPECT_EQ(g.find("id=\"bus-1\", shape=point"), std::string::npos) << g;
}

TEST(OneLineDiagram, TheLayoutIsAnSvgWithEveryBusOrNothingWithoutTheLibrary) {
  const auto data = prepared_example();
  const std::optional<std::string> svg = one_line_diagram(*data, barra3_faulted());
  if (!one_line_diagram_available()) {
    EXPECT_FALSE(svg.has_value());
    return;
  }
  ASSERT_TRUE(svg.has_value());
  EXPECT_EQ(svg->rfind("<svg", 0), 0u);
  for (const char* bus : {">BARRA1<", ">BARRA2<", ">BARRA3<", ">D/YN<", ">+30°<"}) {
    EXPECT_NE(svg->find(bus), std::string::npos) << bus;
  }
}

}  // namespace
}  // namespace kestro::testing
