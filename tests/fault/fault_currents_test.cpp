#include <gtest/gtest.h>

#include <complex>
#include <memory>

#include "fault/fault_computation.h"
#include "fault/phase_synthesis.h"
#include "fault_fixtures.h"

namespace kestro {
namespace {

using testing::cd;
using testing::wide;

// One bus whose Thevenin impedances are Z1 = j0.2, Z2 = j0.15, Z0 = j0.1
// (only the diagonal entries are read by the fault current stage).
std::unique_ptr<CaseData> one_bus(float prefault) {
  auto data = std::make_unique<CaseData>();
  data->bus_count = 1;
  data->prefault_voltage = prefault;
  data->seq_matrix_1.at(1, 1) = {0.0f, 0.2f};
  data->seq_matrix_2.at(1, 1) = {0.0f, 0.15f};
  data->seq_matrix_0.at(1, 1) = {0.0f, 0.1f};
  return data;
}

struct CurrentCase {
  const char* name;
  int type;
  float prefault;
  float r, x;
  cd i1, i2, i0;  // worked out by hand from the sequence network connections
};

void PrintTo(const CurrentCase& c, std::ostream* os) { *os << c.name; }

// E = 1, Zf = 0:
//   three-phase       I1 = 1 / j0.2 = -j5
//   line-to-line      I1 = 1 / j0.35 = -j2.857143, I2 = -I1
//   double line-gnd   D = j0.2 j0.15 + j0.35 j0.1 = -0.065;
//                     I1 = j0.25 / D, I2 = -j0.1 / D, I0 = -j0.15 / D
//   single line-gnd   I = 1 / j0.45 = -j2.222222
// E = 1.05 scales all of them; Zf = 0.1 enters once for types 1 and 2 and
// three times for types 3 and 4 (1.05 / (0.3 + j0.45) for type 4).
const CurrentCase kCurrentCases[] = {
    {"ThreePhase", 1, 1.0f, 0.0f, 0.0f, {0, -5}, {0, 0}, {0, 0}},
    {"LineToLine", 2, 1.0f, 0.0f, 0.0f, {0, -2.857142857142857}, {0, 2.857142857142857}, {0, 0}},
    {"DoubleLineToGround", 3, 1.0f, 0.0f, 0.0f, {0, -3.846153846153846}, {0, 1.5384615384615385},
     {0, 2.3076923076923075}},
    {"SingleLineToGround", 4, 1.0f, 0.0f, 0.0f, {0, -2.2222222222222223}, {0, -2.2222222222222223},
     {0, -2.2222222222222223}},
    {"ThreePhasePrefault105", 1, 1.05f, 0.0f, 0.0f, {0, -5.25}, {0, 0}, {0, 0}},
    {"SingleLineToGroundPrefault105", 4, 1.05f, 0.0f, 0.0f, {0, -2.3333333333333335},
     {0, -2.3333333333333335}, {0, -2.3333333333333335}},
    {"ThreePhaseZf", 1, 1.05f, 0.1f, 0.0f, {2.1, -4.2}, {0, 0}, {0, 0}},
    {"LineToLineZf", 2, 1.05f, 0.1f, 0.0f, {0.7924528301886794, -2.7735849056603774},
     {-0.7924528301886794, 2.7735849056603774}, {0, 0}},
    {"DoubleLineToGroundZf", 3, 1.05f, 0.1f, 0.0f, {0.46475409836065573, -3.287704918032787},
     {0.6196721311475409, 2.616393442622951}, {-1.0844262295081966, 0.6713114754098359}},
    {"SingleLineToGroundZf", 4, 1.05f, 0.1f, 0.0f, {1.076923076923077, -1.6153846153846154},
     {1.076923076923077, -1.6153846153846154}, {1.076923076923077, -1.6153846153846154}},
    // Reactance in the fault: type 1 sees j0.25, type 4 sees j0.6.
    {"ThreePhaseFaultReactance", 1, 1.0f, 0.0f, 0.05f, {0, -4}, {0, 0}, {0, 0}},
    {"SingleLineToGroundFaultReactance", 4, 1.0f, 0.0f, 0.05f, {0, -1.6666666666666667},
     {0, -1.6666666666666667}, {0, -1.6666666666666667}},
};

class FaultCurrents : public ::testing::TestWithParam<CurrentCase> {};

void expect_near(Complex got, cd want, const char* what) {
  const double tol = 4e-7 * std::max(1.0, std::abs(want));
  EXPECT_NEAR(got.re, want.real(), tol) << what;
  EXPECT_NEAR(got.im, want.imag(), tol) << what;
}

TEST_P(FaultCurrents, MatchHandCalculation) {
  const CurrentCase& c = GetParam();
  auto data = one_bus(c.prefault);
  const FaultSpec fault_spec{c.type, 1, c.r, c.x};
  const auto r_held = std::make_unique<FaultResults>();
  FaultResults& r = *r_held;
  compute_fault_currents(*data, fault_spec, r);
  EXPECT_EQ(menu_digit(r.fault_type), c.type);
  expect_near(r.fault_i1, c.i1, "I1");
  expect_near(r.fault_i2, c.i2, "I2");
  expect_near(r.fault_i0, c.i0, "I0");

  // Phase currents and the current to ground follow from the stored
  // sequence values.
  const Complex ia = phase_a(r.fault_i0, r.fault_i1, r.fault_i2);
  const Complex ib = phase_b(r.fault_i0, r.fault_i1, r.fault_i2);
  const Complex ic = phase_c(r.fault_i0, r.fault_i1, r.fault_i2);
  EXPECT_EQ(r.fault_ia.re, ia.re);
  EXPECT_EQ(r.fault_ia.im, ia.im);
  EXPECT_EQ(r.fault_ib.re, ib.re);
  EXPECT_EQ(r.fault_ib.im, ib.im);
  EXPECT_EQ(r.fault_ic.re, ic.re);
  EXPECT_EQ(r.fault_ic.im, ic.im);
  EXPECT_EQ(r.fault_ground_current.re, static_cast<float>(3.0L * r.fault_i0.re));
  EXPECT_EQ(r.fault_ground_current.im, static_cast<float>(3.0L * r.fault_i0.im));

  // What each fault type guarantees exactly.
  switch (c.type) {
    case 2:  // no current in the sound phase a, none to ground
      EXPECT_EQ(r.fault_ia.re, 0.0f);
      EXPECT_EQ(r.fault_ia.im, 0.0f);
      EXPECT_EQ(r.fault_ground_current.re, 0.0f);
      EXPECT_EQ(r.fault_ground_current.im, 0.0f);
      break;
    case 4:  // no current in the sound phases b and c
      EXPECT_EQ(r.fault_ib.re, 0.0f);
      EXPECT_EQ(r.fault_ib.im, 0.0f);
      EXPECT_EQ(r.fault_ic.re, 0.0f);
      EXPECT_EQ(r.fault_ic.im, 0.0f);
      EXPECT_EQ(r.fault_ia.re, r.fault_ground_current.re);
      EXPECT_EQ(r.fault_ia.im, r.fault_ground_current.im);
      break;
    case 1:  // a balanced set: b lags a by 120 degrees, c leads it
      expect_near(r.fault_ib, cd(-0.5, -0.866) * wide(r.fault_i1), "Ib");
      expect_near(r.fault_ic, cd(-0.5, 0.866) * wide(r.fault_i1), "Ic");
      break;
    default:
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Types, FaultCurrents, ::testing::ValuesIn(kCurrentCases),
                         [](const ::testing::TestParamInfo<CurrentCase>& p) { return std::string(p.param.name); });

bool same(Complex a, Complex b) { return a.re == b.re && a.im == b.im; }

// A type that the menu does not offer (0 for an empty answer, 7, 9) is
// computed as a three-phase fault, and nothing stale survives from an
// earlier fault in the same record.
TEST(FaultCurrentsOtherTypes, AreComputedAsThreePhase) {
  auto data = one_bus(1.05f);
  const auto three_held = std::make_unique<FaultResults>();
  FaultResults& three = *three_held;
  compute_fault_currents(*data, FaultSpec{1, 1, 0.1f, 0.02f}, three);
  for (const int type : {0, 5, 7, 9, -3}) {
    SCOPED_TRACE(type);
    const auto r_held = std::make_unique<FaultResults>();
    FaultResults& r = *r_held;
    compute_fault_currents(*data, FaultSpec{4, 1, 0.1f, 0.02f}, r);  // leaves I0, I2 non-zero
    compute_fault_currents(*data, FaultSpec{type, 1, 0.1f, 0.02f}, r);
    EXPECT_EQ(r.fault_type, FaultType::three_phase);  // the type the report names
    EXPECT_TRUE(same(r.fault_i1, three.fault_i1));
    EXPECT_TRUE(same(r.fault_i2, Complex{0, 0}));
    EXPECT_TRUE(same(r.fault_i0, Complex{0, 0}));
    EXPECT_TRUE(same(r.fault_ia, three.fault_ia));
    EXPECT_TRUE(same(r.fault_ib, three.fault_ib));
    EXPECT_TRUE(same(r.fault_ic, three.fault_ic));
    EXPECT_TRUE(same(r.fault_ground_current, Complex{0, 0}));
  }
}

// The Thevenin impedances are the diagonal entries at the faulted bus,
// wherever that bus lies in the matrices.
TEST(FaultCurrentsOtherTypes, UseTheDiagonalOfTheFaultedBus) {
  auto data = std::make_unique<CaseData>();
  data->bus_count = 3;
  data->prefault_voltage = 1.0f;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      data->seq_matrix_1.at(i, j) = {0.0f, 0.01f * float(10 * i + j)};
      data->seq_matrix_2.at(i, j) = {0.0f, 0.01f * float(10 * i + j)};
      data->seq_matrix_0.at(i, j) = {0.0f, 0.01f * float(10 * i + j)};
    }
  }
  const auto r_held = std::make_unique<FaultResults>();
  FaultResults& r = *r_held;
  compute_fault_currents(*data, FaultSpec{4, 2, 0.0f, 0.0f}, r);
  const double z22 = double(0.01f * 22.0f);
  expect_near(r.fault_i1, 1.0 / cd(0, 3 * z22), "I1");
}

}  // namespace
}  // namespace kestro
