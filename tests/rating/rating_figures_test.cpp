// The formulas of equipment rating against hand calculations and, for the
// thermal factor, against the heat of the decaying DC component integrated
// numerically.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/case_data.h"
#include "rating/base_quantities.h"
#include "rating/branch_ratios.h"
#include "rating/duty_check.h"
#include "rating/short_circuit_figures.h"
#include "rating/voltage_factor.h"

namespace kestro::testing {
namespace {

// kappa = 1.02 + 0.98 e^(-3 R/X), worked by hand:
//   R/X = 0     e^0 = 1                       kappa = 2.000000
//   R/X = 0.15  e^-0.45 = 0.6376282           kappa = 1.02 + 0.6248756 = 1.6448756
//   R/X = 0.3   e^-0.9 = 0.4065697            kappa = 1.02 + 0.3984383 = 1.4184383
//   R/X = 1     e^-3 = 0.0497871              kappa = 1.02 + 0.0487913 = 1.0687913
//   R/X = 10    e^-30 = 9.4e-14               kappa = 1.02
TEST(PeakFactor, HandValues) {
  const struct {
    double r_over_x, kappa;
  } rows[] = {{0.0, 2.0}, {0.15, 1.6448756}, {0.3, 1.4184383}, {1.0, 1.0687913}, {10.0, 1.02}};
  for (const auto& r : rows) EXPECT_NEAR(peak_factor(r.r_over_x), r.kappa, 5e-7) << r.r_over_x;
}

// Method B: 1.15 kappa, capped at 1.8 (at or below 1 kV) or 2.0 (above).
//   kappa 1.6448756: 1.15 x = 1.8916069, below 2.0; at low voltage 1.8
//   kappa 1.9:       1.15 x = 2.185, capped to 2.0 (1.8 at low voltage)
//   without the 1.15: kappa itself, 1.9 still capped to 1.8 at low voltage
TEST(PeakFactor, MethodBProductAndItsCaps) {
  EXPECT_NEAR(method_b_peak_factor(1.6448756, true, false), 1.8916069, 1e-7);
  EXPECT_DOUBLE_EQ(method_b_peak_factor(1.6448756, true, true), 1.8);
  EXPECT_DOUBLE_EQ(method_b_peak_factor(1.9, true, false), 2.0);
  EXPECT_DOUBLE_EQ(method_b_peak_factor(1.9, true, true), 1.8);
  EXPECT_DOUBLE_EQ(method_b_peak_factor(1.6448756, false, false), 1.6448756);
  EXPECT_DOUBLE_EQ(method_b_peak_factor(1.9, false, false), 1.9);
  EXPECT_DOUBLE_EQ(method_b_peak_factor(1.9, false, true), 1.8);
}

// ip = factor sqrt(2) I"k: 1.6448756 x 1.4142136 x 10 kA = 23.262054 kA.
TEST(PeakCurrent, HandValue) { EXPECT_NEAR(peak_current(1.6448756, 10.0), 23.262054, 1e-5); }

TEST(FrequencyRatios, PeakRatioIsTwentyOrTwentyFourHertz) {
  EXPECT_DOUBLE_EQ(peak_frequency_ratio(50.0) * 50.0, 20.0);
  EXPECT_DOUBLE_EQ(peak_frequency_ratio(60.0) * 60.0, 24.0);
}

// The DC component's fc / f by the cycles f t_min, at each bound and just
// below it, at 50 Hz and 60 Hz.
TEST(FrequencyRatios, DcRatioByCyclesAtEachBound) {
  const struct {
    double f, t_min, ratio;
  } rows[] = {
      {50, 0.019, 0.27},  {50, 0.02, 0.15},  // 0.95 cycles, 1 cycle
      {50, 0.0499, 0.15}, {50, 0.05, 0.092},  // 2.495, 2.5
      {50, 0.0999, 0.092}, {50, 0.1, 0.055},  // 4.995, 5
      {50, 0.249, 0.055}, {50, 0.25, 0.0},    // 12.45, 12.5: beyond the table
      {60, 0.01, 0.27},   {60, 1.0 / 60, 0.15}, {60, 0.1, 0.055}, {60, 0.2, 0.055},
  };
  for (const auto& r : rows) {
    EXPECT_DOUBLE_EQ(dc_frequency_ratio(r.f, r.t_min), r.ratio) << r.f << " Hz, " << r.t_min;
  }
}

// (Rc/Xc)(fc/f): Rc 0.06, Xc 0.16 at 20 Hz in a 50 Hz network:
// 0.375 x 0.4 = 0.15, the R/X of 0.06 + j0.4 at 50 Hz.
TEST(FrequencyRatios, MethodCRatioOfASeriesImpedance) {
  EXPECT_NEAR(method_c_r_over_x(0.06, 0.16, 0.4), 0.15, 1e-15);
}

// idc = sqrt(2) I"k e^(-2 pi f t R/X), I"k = 10:
//   50 Hz, 0.1 s, R/X 0.15: exponent -4.7123890, e^ = 0.0089833, idc = 0.1270429
//   60 Hz, 0.1 s, R/X 0.15: exponent -5.6548668, e^ = 0.0035004, idc = 0.0495037
//   50 Hz, 0.02 s, R/X 0.05: exponent -0.3141593, e^ = 0.7304027, idc = 10.329454
// Ib,asym = sqrt(10^2 + idc^2) for the last: sqrt(100 + 106.69762) = 14.376982
TEST(DcComponent, HandValuesAndTheAsymmetricalBreakingCurrent) {
  EXPECT_NEAR(dc_component(10.0, 50.0, 0.1, 0.15), 0.1270429, 1e-7);
  EXPECT_NEAR(dc_component(10.0, 60.0, 0.1, 0.15), 0.0495037, 1e-7);
  const double idc = dc_component(10.0, 50.0, 0.02, 0.05);
  EXPECT_NEAR(idc, 10.329454, 1e-5);
  EXPECT_NEAR(asymmetrical_breaking_current(10.0, idc), 14.376982, 1e-5);
  EXPECT_DOUBLE_EQ(asymmetrical_breaking_current(3.0, 4.0), 5.0);
}

// m by hand, f Tk = 50 (50 Hz, 1 s):
//   kappa 1.8:  ln 0.8 = -0.2231436, 4 f Tk ln = -44.63, e^ ~ 0; m = 1 / 22.314355 = 0.0448142
//               Ith = I"k sqrt(1.0448142) = 1.0221615 I"k
//   kappa 2.0:  the limit, m = 2, Ith = sqrt(3) I"k
//   kappa 1.02: ln 0.02 = -3.9120230, m = 1 / 391.2023 = 0.0025562
// f Tk = 3 (60 Hz, 0.05 s), kappa 1.8: 4 f Tk ln = -2.6777226, e^ = 0.0687195,
//   m = (1 - 0.0687195) / 1.3388613 = 0.6955765
TEST(ThermalFactor, HandValues) {
  EXPECT_NEAR(thermal_dc_factor(1.8, 50.0, 1.0), 0.0448142, 1e-7);
  EXPECT_NEAR(thermal_equivalent_current(10.0, 1.8, 50.0, 1.0), 10.221615, 1e-6);
  EXPECT_DOUBLE_EQ(thermal_dc_factor(2.0, 50.0, 1.0), 2.0);
  EXPECT_NEAR(thermal_equivalent_current(1.0, 2.0, 50.0, 1.0), std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(thermal_dc_factor(1.02, 50.0, 1.0), 0.0025562, 1e-7);
  EXPECT_NEAR(thermal_dc_factor(1.8, 60.0, 0.05), 0.6955765, 1e-7);
}

// The heat of the DC component: its square integrated over Tk equals
// m I"k^2 Tk when it decays with the time constant that makes its value
// half a cycle on kappa - 1 of its start, tau = -1 / (2 f ln(kappa - 1)).
// Integrated by Simpson's rule, independently of the closed form.
TEST(ThermalFactor, EqualsTheHeatOfTheDecayingDcComponent) {
  for (const double kappa : {1.3, 1.6, 1.8, 1.95}) {
    for (const double f : {50.0, 60.0}) {
      for (const double tk : {0.05, 0.2, 1.0}) {
        const double tau = -1.0 / (2.0 * f * std::log(kappa - 1.0));
        const int steps = 20000;
        const double h = tk / steps;
        double sum = 0.0;
        for (int i = 0; i <= steps; ++i) {
          const double idc = std::numbers::sqrt2 * std::exp(-i * h / tau);
          const double w = (i == 0 || i == steps) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
          sum += w * idc * idc;
        }
        const double heat = sum * h / 3.0;  // for I"k = 1
        EXPECT_NEAR(thermal_dc_factor(kappa, f, tk) * tk, heat, 1e-9 * (1.0 + heat))
            << kappa << " " << f << " Hz " << tk << " s";
      }
    }
  }
}

// c by the nominal voltage and the case; the resistance at 80 and 160
// degrees: 1 + 0.004 x 60 = 1.24, 1 + 0.004 x 140 = 1.56.
TEST(VoltageFactor, DefaultsAndLineTemperature) {
  EXPECT_DOUBLE_EQ(default_voltage_factor(StudyCase::maximum, false), 1.10);
  EXPECT_DOUBLE_EQ(default_voltage_factor(StudyCase::minimum, false), 1.00);
  EXPECT_DOUBLE_EQ(default_voltage_factor(StudyCase::maximum, true), 1.05);
  EXPECT_DOUBLE_EQ(default_voltage_factor(StudyCase::minimum, true), 0.95);
  EXPECT_TRUE(is_low_voltage(0.4));
  EXPECT_TRUE(is_low_voltage(1.0));
  EXPECT_FALSE(is_low_voltage(1.01));
  EXPECT_NEAR(resistance_temperature_factor(80.0), 1.24, 1e-15);
  EXPECT_NEAR(resistance_temperature_factor(160.0), 1.56, 1e-15);
  EXPECT_DOUBLE_EQ(resistance_temperature_factor(20.0), 1.0);
}

// 1 pu at 100 MVA and 13.8 kV: 100 / (1.7320508 x 13.8) = 4.1836976 kA; at
// 0.4 kV 144.33757 kA.  S"k = sqrt(3) U I: the same MVA either way.
TEST(BaseQuantities, KiloamperesAndFaultLevel) {
  EXPECT_NEAR(kiloamperes(1.0, 100.0, 13.8), 4.1836976, 1e-7);
  EXPECT_NEAR(kiloamperes(1.0, 100.0, 0.4), 144.33757, 1e-5);
  const double ikss_pu = 2.5;
  EXPECT_DOUBLE_EQ(fault_level_mva(ikss_pu, 100.0), 250.0);
  EXPECT_NEAR(std::numbers::sqrt3 * 13.8 * kiloamperes(ikss_pu, 100.0, 13.8), 250.0, 1e-12);
}

// The states at their bounds: below 90 %, from 90 % to 100 % both
// included, above 100 %.
TEST(DutyCheck, StatesAtTheirBounds) {
  const struct {
    double figure, rating;
    DutyState state;
    const char* word;
  } rows[] = {
      {89.99, 100.0, DutyState::within, "dentro"},
      {90.0, 100.0, DutyState::tight, "ajustado"},
      {36.0, 40.0, DutyState::tight, "ajustado"},  // 90 % of a rating that is no round hundred
      {99.99, 100.0, DutyState::tight, "ajustado"},
      {100.0, 100.0, DutyState::tight, "ajustado"},
      {100.01, 100.0, DutyState::exceeded, "excedido"},
      {0.0, 31.5, DutyState::within, "dentro"},
  };
  for (const auto& r : rows) {
    const DutyState s = duty_state(r.figure, r.rating);
    EXPECT_EQ(s, r.state) << r.figure << " / " << r.rating;
    EXPECT_EQ(duty_state_word(s), r.word);
  }
}

// Method B keeps its 1.15 when some element of the positive sequence has
// R/X of 0.3 or more; a generator left out of the positive sequence does
// not count.
TEST(BranchRatios, SafetyFactorByTheLargestBranchRatio) {
  auto data = std::make_unique<CaseData>();
  data->bus_count = 2;
  data->line_count = 1;
  data->transformer_count = 1;
  data->generator_count = 2;
  data->z1[1] = Complex{0.029f, 0.1f};  // line, R/X 0.29
  data->z1[2] = Complex{0.0f, 0.1f};    // transformer
  data->z1[3] = Complex{0.01f, 0.2f};   // generator
  data->z1[4] = Complex{0.0f, 0.0f};    // generator without a positive sequence
  EXPECT_FALSE(has_branch_at_or_above_method_b_ratio(*data));
  data->z1[1] = Complex{0.03f, 0.1f};  // R/X 0.3 as written, a hair below it as stored
  EXPECT_TRUE(has_branch_at_or_above_method_b_ratio(*data));
  data->z1[1] = Complex{0.01f, 0.1f};
  data->z1[3] = Complex{0.1f, 0.0f};  // a purely resistive source
  EXPECT_TRUE(has_branch_at_or_above_method_b_ratio(*data));
}

}  // namespace
}  // namespace kestro::testing
