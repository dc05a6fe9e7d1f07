#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "network/bus_numbering.h"
#include "network/sequence_matrices.h"
#include "network_cases.h"

namespace kestro::testing {
namespace {

using Matrix = std::vector<std::vector<Complex>>;  // rows of the leading block

// Expected entries to within single-precision rounding of the exact value.
void expect_block(const SequenceMatrix& m, const Matrix& want, const char* name) {
  for (std::size_t i = 0; i < want.size(); ++i) {
    for (std::size_t j = 0; j < want[i].size(); ++j) {
      const Complex got = m.at(static_cast<int>(i + 1), static_cast<int>(j + 1));
      const Complex w = want[i][j];
      EXPECT_NEAR(got.re, w.re, 2e-6 * (1 + std::fabs(w.re))) << name << "(" << i + 1 << ", " << j + 1 << ")";
      EXPECT_NEAR(got.im, w.im, 2e-6 * (1 + std::fabs(w.im))) << name << "(" << i + 1 << ", " << j + 1 << ")";
    }
  }
}

std::unique_ptr<CaseData> assembled(const NetworkCase& c) {
  auto data = c.build();
  number_buses(*data);
  assemble_sequence_matrices(*data);
  return data;
}

const Complex k0 = {0, 0};
const float kThird = 10.0f / 3.0f;

TEST(AssembleSequenceMatrices, LineAndGroundedGenerator) {
  // Generator j0.2 (z0 j0.05) at bus 1, line j0.1 (z0 j0.3) to bus 2.
  auto data = assembled(NetworkCase()
                            .buses(2)
                            .line("B1", "B2", cx(0, 0.3f), cx(0, 0.1f))
                            .generator("B1", "YN", cx(0, 0.05f), cx(0, 0.2f), cx(0, 0.2f)));
  const Matrix positive = {{cx(0, -15), cx(0, 10)}, {cx(0, 10), cx(0, -10)}};
  expect_block(data->seq_matrix_1, positive, "Y1");
  expect_block(data->seq_matrix_2, positive, "Y2");
  expect_block(data->seq_matrix_0, {{cx(0, -20 - kThird), cx(0, kThird)}, {cx(0, kThird), cx(0, -kThird)}},
               "Y0");
}

TEST(AssembleSequenceMatrices, ParallelBranchesAddEverywhere) {
  // Lines j0.2 and j0.4 (z0 j0.2 and j0.4 as well) in parallel act as one
  // of j0.1333: admittance -j7.5 between the buses; a YN-YN transformer
  // beside them adds its own -j10 in the zero sequence.
  auto data = assembled(NetworkCase()
                            .buses(2)
                            .line("B1", "B2", cx(0, 0.2f), cx(0, 0.2f))
                            .line("B2", "B1", cx(0, 0.4f), cx(0, 0.4f))
                            .transformer("B1", "B2", "YN", "YN", cx(0, 0.1f), cx(0, 0.1f))
                            .generator("B1", "YN", cx(0, 1.0f), cx(0, 0.5f), cx(0, 0.5f)));
  const Matrix positive = {{cx(0, -19.5f), cx(0, 17.5f)}, {cx(0, 17.5f), cx(0, -17.5f)}};
  expect_block(data->seq_matrix_1, positive, "Y1");
  expect_block(data->seq_matrix_2, positive, "Y2");
  expect_block(data->seq_matrix_0, {{cx(0, -18.5f), cx(0, 17.5f)}, {cx(0, 17.5f), cx(0, -17.5f)}},
               "Y0");
}

TEST(AssembleSequenceMatrices, BothEndsAtOneBusCancelOut) {
  // Rejected before assembly in a run; stamped on its own, a branch from a
  // bus to itself adds y twice to the diagonal and -y twice.
  auto data = assembled(NetworkCase()
                            .buses(1)
                            .line("B1", "B1", cx(0, 0.1f), cx(0, 0.1f))
                            .generator("B1", "YN", cx(0, 0.5f), cx(0, 0.5f), cx(0, 0.5f)));
  expect_block(data->seq_matrix_1, {{cx(0, -2)}}, "Y1");
}

struct TransformerCase {
  const char* conn_from;
  const char* conn_to;
  Matrix zero_block;  // buses 1 (first end, also the generator's) and 2
};

TEST(AssembleSequenceMatrices, TransformerZeroSequenceFollowsTheWindings) {
  // A grounded-wye generator at bus 1 gives -j2 there; the transformer's
  // zero-sequence impedance is j0.1 (admittance -j10).
  const Complex iso = ISOLATED_BUS_ADMITTANCE;
  const std::vector<TransformerCase> cases = {
      {"YN", "YN", {{cx(0, -12), cx(0, 10)}, {cx(0, 10), cx(0, -10)}}},
      {"YN", "D ", {{cx(0, -12), k0}, {k0, iso}}},
      {"D ", "YN", {{cx(0, -2), k0}, {k0, cx(0, -10)}}},
      {"YN", "Y ", {{cx(0, -2), k0}, {k0, iso}}},
      {"Y ", "YN", {{cx(0, -2), k0}, {k0, iso}}},
      {"Y ", "D ", {{cx(0, -2), k0}, {k0, iso}}},
      {"D ", "D ", {{cx(0, -2), k0}, {k0, iso}}},
      {"YN", "XX", {{cx(0, -12), k0}, {k0, iso}}},  // an unknown code acts as a delta
  };
  for (const TransformerCase& c : cases) {
    SCOPED_TRACE(std::string(c.conn_from) + "/" + c.conn_to);
    auto data = assembled(NetworkCase()
                              .buses(2)
                              .transformer("B1", "B2", c.conn_from, c.conn_to, cx(0, 0.1f), cx(0, 0.1f))
                              .generator("B1", "YN", cx(0, 0.5f), cx(0, 0.2f), cx(0, 0.2f)));
    expect_block(data->seq_matrix_0, c.zero_block, "Y0");
    // Positive and negative sequence: a series branch whatever the windings.
    expect_block(data->seq_matrix_1, {{cx(0, -15), cx(0, 10)}, {cx(0, 10), cx(0, -10)}}, "Y1");
    expect_block(data->seq_matrix_2, {{cx(0, -15), cx(0, 10)}, {cx(0, 10), cx(0, -10)}}, "Y2");
  }
}

TEST(AssembleSequenceMatrices, IsolatedBusGetsItsAdmittanceExactly) {
  auto data = assembled(NetworkCase()
                            .buses(2)
                            .transformer("B1", "B2", "YN", "Y ", cx(0, 0.1f), cx(0, 0.1f))
                            .generator("B1", "YN", cx(0, 0.5f), cx(0, 0.2f), cx(0, 0.2f)));
  EXPECT_EQ(data->seq_matrix_0.at(2, 2).re, 1.0e-10f);
  EXPECT_EQ(data->seq_matrix_0.at(2, 2).im, 1.0e-10f);
  EXPECT_EQ(data->seq_matrix_0.at(1, 2).re, 0.0f);
  // Only the zero sequence gets it.
  EXPECT_EQ(data->seq_matrix_1.at(2, 2).re, 0.0f);
}

TEST(AssembleSequenceMatrices, IsolatedBusTestCountsNegativeZeroButNotNaN) {
  // Delta generators give no zero-sequence path, so nothing is stamped in
  // seq_matrix_0; the entries placed there beforehand decide the test.
  auto data = NetworkCase()
                  .buses(2)
                  .generator("B1", "D ", k0, cx(0, 0.2f), cx(0, 0.2f))
                  .generator("B2", "D ", k0, cx(0, 0.2f), cx(0, 0.2f))
                  .build();
  number_buses(*data);
  data->seq_matrix_0.at(1, 2) = cx(-0.0f, -0.0f);
  data->seq_matrix_0.at(2, 1) = cx(std::numeric_limits<float>::quiet_NaN(), 0);
  assemble_sequence_matrices(*data);
  EXPECT_EQ(data->seq_matrix_0.at(1, 1).re, 1.0e-10f);  // row 1: zeros, one of them negative
  EXPECT_EQ(data->seq_matrix_0.at(1, 1).im, 1.0e-10f);
  EXPECT_EQ(data->seq_matrix_0.at(2, 2).re, 0.0f);  // row 2 holds a NaN: not isolated
}

TEST(AssembleSequenceMatrices, GeneratorShuntsSkipZeroImpedances) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    const char* conn;
    Complex z0, z1, z2;
    bool in_0, in_1, in_2;
  };
  const Case cases[] = {
      {"all three", "YN", cx(0, 0.5f), cx(0, 0.2f), cx(0, 0.25f), true, true, true},
      {"z2 zero", "YN", cx(0, 0.5f), cx(0, 0.2f), k0, true, true, false},
      {"z1 negative zero", "YN", cx(0, 0.5f), cx(-0.0f, -0.0f), cx(0, 0.25f), true, false, true},
      {"a NaN part is not zero", "YN", cx(0, 0.5f), cx(nan, 0), cx(0, 0.25f), true, true, true},
      {"isolated wye", "Y ", cx(0, 0.5f), cx(0, 0.2f), cx(0, 0.25f), false, true, true},
      {"delta", "D ", cx(0, 0.5f), cx(0, 0.2f), cx(0, 0.25f), false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two generators at one bus: the first stamps -j1 in every sequence.
    auto data = assembled(NetworkCase()
                              .buses(1)
                              .generator("B1", "YN", cx(0, 1), cx(0, 1), cx(0, 1))
                              .generator("B1", c.conn, c.z0, c.z1, c.z2));
    const Complex y0 = data->seq_matrix_0.at(1, 1);
    const Complex y1 = data->seq_matrix_1.at(1, 1);
    const Complex y2 = data->seq_matrix_2.at(1, 1);
    EXPECT_EQ(y0.im != -1.0f, c.in_0) << y0.im;
    EXPECT_EQ(y1.im != -1.0f || std::isnan(y1.re), c.in_1) << y1.im;
    EXPECT_EQ(y2.im != -1.0f, c.in_2) << y2.im;
  }
}

TEST(AssembleSequenceMatrices, ZeroImpedanceGivesNonFiniteEntries) {
  // Rejected before assembly in a run; on its own assembly lets the IEEE
  // values through.
  auto data = assembled(NetworkCase()
                            .buses(2)
                            .transformer("B1", "B2", "YN", "YN", k0, cx(0, 0.1f))
                            .generator("B1", "YN", cx(0, 0.5f), cx(0, 0.2f), cx(0, 0.2f)));
  for (auto [i, j] : {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 2}}) {
    const Complex y = data->seq_matrix_0.at(i, j);
    EXPECT_FALSE(std::isfinite(y.re) && std::isfinite(y.im)) << i << ", " << j;
  }
}

}  // namespace
}  // namespace kestro::testing
