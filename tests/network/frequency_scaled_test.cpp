// The positive-sequence network at an equivalent frequency: Thevenin
// impedances against a hand calculation, against the report's own
// single-precision matrices at the system frequency, and the property that
// makes method C agree with the R/X at the fault where every element has
// the same R/X.
#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <vector>

#include "network/bus_numbering.h"
#include "network/frequency_scaled.h"
#include "network/sequence_inversion.h"
#include "network/sequence_matrices.h"
#include "network_cases.h"

namespace kestro::testing {
namespace {

std::unique_ptr<CaseData> numbered(const NetworkCase& c) {
  std::unique_ptr<CaseData> data = c.build();
  number_buses(*data);
  return data;
}

// Two sources in parallel at bus A, Za = 0.1 + jX and Zb = 1 + jX (X = 1 at
// the system frequency), and a line A-B of 0.05 + j0.3.  By hand, with every
// reactance times r:
//   r = 1:   Za Zb = (0.1 + j)(1 + j) = -0.9 + j1.1, Za + Zb = 1.1 + j2
//            Z(A) = (-0.9 + j1.1)(1.1 - j2) / 5.21 = (1.21 + j3.01) / 5.21
//                 = 0.2322457 + j0.5777351
//   r = 0.4: Za Zb = (0.1 + j0.4)(1 + j0.4) = -0.06 + j0.44, Za + Zb = 1.1 + j0.8
//            Z(A) = (-0.06 + j0.44)(1.1 - j0.8) / 1.85 = (0.286 + j0.532) / 1.85
//                 = 0.1545946 + j0.2875676
//   Z(B) = Z(A) + 0.05 + j0.3 r: 0.2045946 + j0.4075676 at r = 0.4.
// R/X at A: 0.4019934 at 50 Hz; by method C (0.286 / 0.532) x 0.4 = 0.2150376.
TEST(FrequencyScaled, ParallelSourcesByHand) {
  NetworkCase c;
  c.buses(2)
      .line("A", "B", cx(0.15f, 0.9f), cx(0.05f, 0.3f))
      .generator("A", "YN", cx(0, 0.1f), cx(0.1f, 1.0f), cx(0.1f, 1.0f))
      .generator("A", "YN", cx(0, 0.1f), cx(1.0f, 1.0f), cx(1.0f, 1.0f));
  const auto data = numbered(c);
  ASSERT_EQ(data->bus_name[1].trimmed(), "A");

  const auto at_50 = scaled_thevenin_impedances(*data, 1.0);
  ASSERT_TRUE(at_50.has_value());
  EXPECT_NEAR((*at_50)[1].real(), 0.2322457, 1e-7);
  EXPECT_NEAR((*at_50)[1].imag(), 0.5777351, 1e-7);

  const auto at_20 = scaled_thevenin_impedances(*data, 0.4);
  ASSERT_TRUE(at_20.has_value());
  EXPECT_NEAR((*at_20)[1].real(), 0.1545946, 1e-7);
  EXPECT_NEAR((*at_20)[1].imag(), 0.2875676, 1e-7);
  EXPECT_NEAR((*at_20)[2].real(), 0.2045946, 1e-7);
  EXPECT_NEAR((*at_20)[2].imag(), 0.4075676, 1e-7);
  EXPECT_NEAR((*at_20)[1].real() / (*at_20)[1].imag() * 0.4, 0.2150376, 1e-7);
}

// At the system frequency the solve gives the report's Thevenin impedances
// (the diagonal of the single-precision impedance matrix), to the digits
// single precision holds, on the three-bus example and on a meshed case
// with a wye-delta transformer.
TEST(FrequencyScaled, AtTheSystemFrequencyEqualsTheReportsMatrix) {
  NetworkCase meshed;
  meshed.buses(4)
      .line("B2", "B3", cx(0.06f, 0.45f), cx(0.02f, 0.15f))
      .line("B3", "B4", cx(0.09f, 0.6f), cx(0.03f, 0.2f))
      .line("B4", "B2", cx(0.12f, 0.75f), cx(0.04f, 0.25f))
      .transformer("G1", "B2", "D ", "YN", cx(0, 0.1f), cx(0.005f, 0.1f))
      .generator("G1", "YN", cx(0, 0.05f), cx(0.003f, 0.18f), cx(0.003f, 0.15f))
      .generator("B4", "YN", cx(0, 0.05f), cx(0.01f, 0.3f), cx(0.01f, 0.25f));
  const std::vector<NetworkCase> cases = {example_case(), meshed};
  for (const NetworkCase& c : cases) {
    auto data = numbered(c);
    const auto z = scaled_thevenin_impedances(*data, 1.0);
    ASSERT_TRUE(z.has_value());
    assemble_sequence_matrices(*data);
    invert_sequence_matrices(*data);
    for (int k = 1; k <= data->bus_rows(); ++k) {
      const Complex stored = data->seq_matrix_1.at(k, k);
      EXPECT_NEAR((*z)[static_cast<std::size_t>(k)].real(), stored.re, 2e-6) << k;
      EXPECT_NEAR((*z)[static_cast<std::size_t>(k)].imag(), stored.im, 2e-6) << k;
    }
  }
}

// Where every element has R/X = 0.2, each impedance is (0.2 + j r) times a
// real number at every ratio r, and so is every Thevenin impedance: Rc / Xc
// times r is 0.2 at each bus, in a meshed network as in a radial one.
TEST(FrequencyScaled, EqualRatiosEverywhereKeepTheRatioAtEveryBus) {
  auto z = [](float x) { return cx(0.2f * x, x); };
  NetworkCase c;
  c.buses(4)
      .line("B2", "B3", z(0.45f), z(0.15f))
      .line("B3", "B4", z(0.6f), z(0.2f))
      .line("B4", "B2", z(0.75f), z(0.25f))
      .transformer("G1", "B2", "D ", "YN", z(0.1f), z(0.1f))
      .generator("G1", "YN", z(0.05f), z(0.2f), z(0.15f))
      .generator("B3", "YN", z(0.05f), z(0.4f), z(0.3f));
  const auto data = numbered(c);
  for (const double ratio : {1.0, 0.4, 0.27, 0.055}) {
    const auto zc = scaled_thevenin_impedances(*data, ratio);
    ASSERT_TRUE(zc.has_value());
    for (int k = 1; k <= data->bus_rows(); ++k) {
      const std::complex<double> zk = (*zc)[static_cast<std::size_t>(k)];
      EXPECT_NEAR(zk.real() / zk.imag() * ratio, 0.2, 1e-7) << ratio << " bus " << k;
    }
  }
}

// A network without a source has no Thevenin impedance.
TEST(FrequencyScaled, ANetworkWithoutASourceHasNoSolution) {
  NetworkCase c;
  c.buses(2).line("A", "B", cx(0.1f, 0.3f), cx(0.05f, 0.2f));
  const auto data = numbered(c);
  EXPECT_FALSE(scaled_thevenin_impedances(*data, 0.4).has_value());
}

}  // namespace
}  // namespace kestro::testing
