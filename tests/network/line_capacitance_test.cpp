// Lines with shunt capacitance (the pi model, half of each susceptance at
// either end), run whole: the earth-fault current of an isolated
// medium-voltage network against the capacitive current 3 w C0 U / sqrt(3)
// of its cables, the zero-sequence susceptances against the same network
// with each half written as a grounded machine of that admittance, and the
// refusal of a negative susceptance.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "case_text.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

// The 13.2 kV network on a 1 MVA base (base impedance 174.24 ohm, base
// current 43.74 A): a 132 kV grid at AT (j0.0005 pu) feeds MT through a
// YN-D unit, so the 13.2 kV side has no path to ground but its cables:
// 8, 5 and 7 km of 0.25 uF/km.  Each line record gets `b1` and `b0`, the
// total susceptances of the cable (w C times the base impedance).
const double kBaseOhms = 13.2 * 13.2 / 1.0;
const double kOmega = 2 * std::numbers::pi * 50;
const double kKilometres[] = {8, 5, 7};

std::string susceptance_text(double b) {
  char text[16];
  std::snprintf(text, sizeof text, "%7.4f", b);
  return text;
}

double cable_susceptance(double km) { return kOmega * 0.25e-6 * km * kBaseOhms; }

CaseText isolated_feeders(bool with_b1, bool with_b0) {
  CaseText c;
  c.buses = 5;
  const char* const series[] = {"MT    F1                 0.0275 0.0138 0.0092 0.0046",
                                "F1    F2                 0.0172 0.0086 0.0057 0.0029",
                                "MT    F3                 0.0241 0.0121 0.0080 0.0040"};
  for (int i = 0; i < 3; ++i) {
    const std::string b = susceptance_text(cable_susceptance(kKilometres[i]));
    c.lines.push_back(std::string(series[i]) + (with_b1 ? b : "       ") +
                      (with_b0 ? b : "       "));
  }
  c.transformers = {"AT    MT     YN D   0.0000 0.0050 0.0000 0.0050 0.0000 0.0000 0.0000 0.0000"};
  c.generators = {"AT           YN     0.0000 0.0005 0.0000 0.0005 0.0000 0.0005 0.0000 0.0000"};
  return c;
}

double printed_fault_current(const std::string& results) {
  return field(line_starting(results, "       CORRIENTE DE FALLA FASE A"), 41, 8);
}

TEST(LineCapacitance, AnIsolatedNetworksEarthFaultCurrentIsItsCablesCapacitiveCurrent) {
  // 3 w C0 U / sqrt(3) for the 20 km of cable, in per unit of 43.74 A:
  // 35.9 A, 0.821 pu.  The formula leaves out the series impedances and the
  // positive-sequence capacitance, which the run includes: within 1.5 %.
  const double c0 = 0.25e-6 * 20;
  const double amperes = 3 * kOmega * c0 * 13200 / std::sqrt(3.0);
  const double base_amperes = 1e6 / (std::sqrt(3.0) * 13200);
  for (const bool b1 : {false, true}) {
    const CaseRun run = run_case(isolated_feeders(b1, true), {{"F2", "0", "0", "4"}});
    ASSERT_EQ(run.result.status, 0) << run.result.errors;
    EXPECT_NEAR(printed_fault_current(results_of(run.report)), amperes / base_amperes,
                0.015 * amperes / base_amperes)
        << "B1 " << b1;
  }
  // Without the capacitance the section is open: no current to ground.
  const CaseRun open = run_case(isolated_feeders(false, false), {{"F2", "0", "0", "4"}});
  ASSERT_EQ(open.result.status, 0) << open.result.errors;
  EXPECT_EQ(printed_fault_current(results_of(open.report)), 0.0);
}

// Each half of a line's zero-sequence susceptance is an admittance j B0 / 2
// to ground at its end: a grounded machine of zero-sequence impedance
// -j 2 / B0 that takes no part in the other sequences (z1 = z2 = 0) is the
// same branch, entered by another path of the program.  Both cases print
// the same Thevenin impedances, fault currents and bus voltages.
TEST(LineCapacitance, ZeroSequenceSusceptancesActAsShuntsToGroundAtBothEnds) {
  const std::vector<Fault> faults = {{"F2", "0", "0", "4"}, {"F3", "0", "0.01", "3"}};
  const CaseRun lines = run_case(isolated_feeders(false, true), faults);
  CaseText shunts = isolated_feeders(false, false);
  const char* const ends[][2] = {{"MT", "F1"}, {"F1", "F2"}, {"MT", "F3"}};
  for (int i = 0; i < 3; ++i) {
    char x0[16];
    std::snprintf(x0, sizeof x0, "%7.3f", -2.0 / cable_susceptance(kKilometres[i]));
    for (const char* bus : ends[i]) {
      std::string name = bus;
      name.resize(6, ' ');
      shunts.generators.push_back(name + "       YN     0.0000" + x0 +
                                  " 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000");
    }
  }
  const CaseRun machines = run_case(shunts, faults);
  ASSERT_EQ(lines.result.status, 0) << lines.result.errors;
  ASSERT_EQ(machines.result.status, 0) << machines.result.errors;
  // The summary and the bus voltages of each fault; the element tables
  // differ (the machines have rows of their own).  A current that prints
  // 0.000 (phase a of the double line-to-ground fault) has an angle of mere
  // rounding noise and is left out; -j 2 / B0 written with three decimals
  // may move the last digit of a figure.
  const auto summary_and_voltages = [](const std::string& report) {
    std::string kept;
    for (std::size_t at = report.find("RESULTADOS DE LA FALLA"); at != std::string::npos;
         at = report.find("RESULTADOS DE LA FALLA", at + 1)) {
      std::istringstream part(report.substr(at, report.find(kSeqLines, at) - at));
      for (std::string line; std::getline(part, line);) {
        if (line.find(" 0.000pu") == std::string::npos) kept += line + "\n";
      }
    }
    return kept;
  };
  const std::string want = summary_and_voltages(machines.report);
  ASSERT_NE(want, "");
  expect_same_figures(summary_and_voltages(lines.report), want, 0.0011);
}

TEST(LineCapacitance, ANegativeSusceptanceIsRefusedWhereItStands) {
  CaseText c = isolated_feeders(false, false);
  c.lines[1].replace(52, 14, " 0.0100-0.0100");
  const CaseRun run = run_case(c, {});
  EXPECT_EQ(run.result.status, 1);
  EXPECT_NE(run.result.errors.find("linea 7, columnas 60-66 (B0): -0.01 no es una susceptancia "
                                   "capacitiva: no puede ser negativa"),
            std::string::npos)
      << run.result.errors;
}

}  // namespace
}  // namespace kestro::testing
