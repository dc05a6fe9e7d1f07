// The hand check of each fault type on the example at BARRA3 ends in the
// fault current worked out here by hand (in double precision, with
// Z1 = 0.02 + j0.43, Z2 = 0.02 + j0.38, Z0 = 0.06 + j0.56, E = 1, Zf = 0):
//   three-phase            I1 = 1 / Z1 = 2.3231 at -87.337 degrees
//   line-to-line           I1 = 1 / (Z1 + Z2) = 1.2331; Ib = -j sqrt(3) I1 = 2.1357 at -177.173
//   double line-to-ground  I1 = 1 / (Z1 + Z2 Z0 / (Z2 + Z0)) = 1.5214;
//                          Ib = 2.3294 at 159.503, Ic = 2.2612 at 26.738, 3 I0 = 1.8402
//   single line-to-ground  I0 = 1 / (Z1 + Z2 + Z0) = 0.72799 at -85.825; Ia = 3 I0 = 2.1840
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault/fault_computation.h"
#include "fault_fixtures.h"
#include "page/hand_check.h"

namespace kestro::testing {
namespace {

TEST(HandCheck, EachTypeLeadsToThePrintedFaultCurrent) {
  const struct {
    int digit;
    std::vector<std::string> shown;
  } cases[] = {
      {1, {"I1 = E / (Z1 + Zf) = 1.00 / ((0.020 +j0.430) + (0.000 +j0.000))",
           "= 2.323 ∠ -87.34° pu", "Ia = I1 = 2.323 ∠ -87.34° pu"}},
      {2, {"I1 = E / (Z1 + Z2 + Zf)", "(0.0400 +j0.8100) = 1.233 ∠ -87.17° pu",
           "Ib = a²·I1 + a·I2 = −j√3·I1 = 2.136 ∠ -177.17° pu"}},
      {3, {"(Z1·Z2 + (Z1 + Z2)·(Z0 + 3·Zf))", "= 1.521 ∠ -86.78° pu",
           "Ib = I0 + a²·I1 + a·I2 = 2.329 ∠ 159.50° pu", "Ic = I0 + a·I1 + a²·I2 = 2.261 ∠ 26.74° pu",
           "In = 3·I0 = 1.840 ∠ 95.07° pu"}},
      {4, {"E / (Z1 + Z2 + Z0 + 3·Zf)", "(0.1000 +j1.3700) = 0.728 ∠ -85.83° pu",
           "Ia = 3·I0 = 2.184 ∠ -85.83° pu"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digit);
    const auto data = prepared_example();
    const FaultSpec fault_spec{.fault_type = c.digit, .fault_bus = 3, .fault_r = 0.0f, .fault_x = 0.0f};
    const auto results = std::make_unique<FaultResults>();
    compute_fault(*data, fault_spec, *results);
    std::string text;
    for (const std::string& line : hand_check(*data, fault_spec, *results)) text += line + "\n";
    for (const std::string& part : c.shown) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

}  // namespace
}  // namespace kestro::testing
