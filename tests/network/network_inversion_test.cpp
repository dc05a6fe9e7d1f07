#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "model/case_data.h"
#include "network/invert_matrix.h"

namespace kestro::testing {
namespace {

using Rows = std::vector<std::vector<Complex>>;

Complex cx(float re, float im) { return Complex{re, im}; }

// A matrix of leading dimension 25 whose entries outside the leading block
// hold a marker that the inversion must leave alone.
SequenceMatrix matrix_of(const Rows& rows) {
  SequenceMatrix m{};
  for (auto& e : m.entries) e = cx(7.0f, -7.0f);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      m.at(static_cast<int>(i + 1), static_cast<int>(j + 1)) = rows[i][j];
    }
  }
  return m;
}

void expect_outside_untouched(const SequenceMatrix& m, int n) {
  for (int i = 1; i <= MATRIX_ORDER; ++i) {
    for (int j = 1; j <= MATRIX_ORDER; ++j) {
      if (i <= n && j <= n) continue;
      ASSERT_EQ(m.at(i, j).re, 7.0f) << i << ", " << j;
      ASSERT_EQ(m.at(i, j).im, -7.0f) << i << ", " << j;
    }
  }
}

struct InversionCase {
  const char* what;
  Rows given;
  bool inverted;  // false: a zero pivot stopped the elimination
  Rows want;
  float tolerance;  // 0: every entry exact
};

std::vector<InversionCase> inversion_cases() {
  return {
      {"order 1", {{cx(2, -1)}}, true, {{cx(0.4f, 0.2f)}}, 1e-7f},
      {"generator j0.2 at bus 1, line j0.1 to bus 2",
       {{cx(0, -15), cx(0, 10)}, {cx(0, 10), cx(0, -10)}},
       true,
       {{cx(0, 0.2f), cx(0, 0.2f)}, {cx(0, 0.2f), cx(0, 0.3f)}},
       1e-6f},
      {"first pivot zero after the shift: the shifted matrix stays",
       {{cx(0, 0), cx(1, 0)}, {cx(1, 0), cx(0, 0)}},
       false,
       {{cx(1, 0), cx(1, 0)}, {cx(1, 0), cx(1, 0)}},
       0},
      {"two buses with no path to the reference: the second pivot is zero",
       {{cx(0, -10), cx(0, 10)}, {cx(0, 10), cx(0, -10)}},
       false,
       {{cx(1, 0.1f), cx(-1, 0)}, {cx(1, 0), cx(1, 0)}},
       0},
      {"isolated zero-sequence bus: the added 1 absorbs the real part",
       {{cx(0, -10), cx(0, 0)}, {cx(0, 0), cx(1.0e-10f, 1.0e-10f)}},
       true,
       {{cx(0, 0.1f), cx(0, 0)}, {cx(0, 0), cx(0, -1.0e10f)}},
       0},
  };
}

TEST(InvertMatrix, Cases) {
  for (const InversionCase& c : inversion_cases()) {
    SCOPED_TRACE(c.what);
    SequenceMatrix m = matrix_of(c.given);
    const int n = static_cast<int>(c.given.size());
    EXPECT_EQ(invert_matrix(m.entries, MATRIX_ORDER, n), c.inverted);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        const Complex w = c.want[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
        const Complex got = m.at(i, j);
        if (c.tolerance == 0) {
          EXPECT_EQ(got.re, w.re) << i << ", " << j;
          EXPECT_EQ(got.im, w.im) << i << ", " << j;
        } else {
          EXPECT_NEAR(got.re, w.re, c.tolerance) << i << ", " << j;
          EXPECT_NEAR(got.im, w.im, c.tolerance) << i << ", " << j;
        }
      }
    }
    expect_outside_untouched(m, n);
  }
}

TEST(InvertMatrix, OrderZeroOrLessTouchesNothing) {
  for (int order : {0, -3}) {
    SequenceMatrix m = matrix_of({});
    EXPECT_TRUE(invert_matrix(m.entries, MATRIX_ORDER, order));
    expect_outside_untouched(m, 0);
  }
}

TEST(InvertMatrix, LeadingDimensionSeparatesTheColumns) {
  // A 2 x 2 block stored with leading dimension 3: entry (i, j) at
  // (i - 1) + 3 (j - 1); the third row is not part of the block.
  Complex m[6] = {cx(0, -15), cx(0, 10), cx(5, 5), cx(0, 10), cx(0, -10), cx(5, 5)};
  EXPECT_TRUE(invert_matrix(m, 3, 2));
  EXPECT_NEAR(m[0].im, 0.2f, 1e-6f);
  EXPECT_NEAR(m[1].im, 0.2f, 1e-6f);
  EXPECT_NEAR(m[3].im, 0.2f, 1e-6f);
  EXPECT_NEAR(m[4].im, 0.3f, 1e-6f);
  EXPECT_EQ(m[2].re, 5.0f);
  EXPECT_EQ(m[5].im, 5.0f);
}

// Diagonally dominant matrices of every order up to the largest network.
class InvertMatrixOrder : public ::testing::TestWithParam<int> {};

TEST_P(InvertMatrixOrder, DiagonallyDominantMatchesDoublePrecision) {
  using C = std::complex<double>;
  const int n = GetParam();
  std::mt19937 random(20240601);
  std::uniform_real_distribution<float> part(-1.0f, 1.0f);
  // Off-diagonal admittances shrink as the order grows, so that the
  // impedances stay of the size of a network's whatever the order.
  const float scale = 24.0f / static_cast<float>(n - 1);
  SequenceMatrix m{};
  std::vector<C> a(static_cast<std::size_t>(n * n));
  auto at = [&](int i, int j) -> C& { return a[static_cast<std::size_t>(i * n + j)]; };
  for (int i = 0; i < n; ++i) {
    double row_sum = 0;
    for (int j = 0; j < n; ++j) {
      if (i == j) continue;
      const Complex z = cx(0.02f * scale * part(random), 0.1f * scale * part(random));
      m.at(i + 1, j + 1) = z;
      at(i, j) = C(z.re, z.im);
      row_sum += std::abs(at(i, j));
    }
    // An admittance-like diagonal: mostly negative imaginary, dominant.
    const Complex d = cx(0.05f * part(random), static_cast<float>(-1.5 * row_sum));
    m.at(i + 1, i + 1) = d;
    at(i, i) = C(d.re, d.im);
  }

  // Reference: Gauss-Jordan in double precision with an identity alongside.
  std::vector<C> inv(static_cast<std::size_t>(n * n));
  auto iv = [&](int i, int j) -> C& { return inv[static_cast<std::size_t>(i * n + j)]; };
  for (int i = 0; i < n; ++i) iv(i, i) = 1.0;
  for (int j = 0; j < n; ++j) {
    const C p = at(j, j);
    for (int k = 0; k < n; ++k) {
      at(j, k) /= p;
      iv(j, k) /= p;
    }
    for (int i = 0; i < n; ++i) {
      if (i == j) continue;
      const C t = at(i, j);
      for (int k = 0; k < n; ++k) {
        at(i, k) -= t * at(j, k);
        iv(i, k) -= t * iv(j, k);
      }
    }
  }

  ASSERT_TRUE(invert_matrix(m.entries, MATRIX_ORDER, n));
  // Every diagonal entry is held as its working value plus one during the
  // elimination, so its rounding is that of numbers near 1: the bound is a
  // few units of single precision per pivot, relative to 1 + the largest
  // entry.
  double largest = 0;
  for (const C& z : inv) largest = std::max(largest, std::abs(z));
  const double bound = n * 0x1p-24 * (1.0 + largest);
  double worst = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const C got(m.at(i + 1, j + 1).re, m.at(i + 1, j + 1).im);
      worst = std::max(worst, std::abs(got - iv(i, j)));
      EXPECT_LE(std::abs(got - iv(i, j)), bound) << i + 1 << ", " << j + 1;
    }
  }
  EXPECT_GT(largest, 0.3);  // impedances of the order of those of a network
  RecordProperty("worst_error", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(Orders, InvertMatrixOrder, ::testing::Values(25, 50, MATRIX_ORDER));

}  // namespace
}  // namespace kestro::testing
