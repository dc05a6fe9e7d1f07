// The inversion skips the updates by an exact zero and the accuracy check
// works out only the columns of its estimate that a bound leaves in doubt:
// both must give exactly what the plain work gives.  The plain elimination
// is kept here as the reference model; the plain estimate is
// estimated_inversion_error.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/case_data.h"
#include "network/inversion_accuracy.h"
#include "network/invert_matrix.h"
#include "network/sequence_matrices.h"
#include "network_cases.h"
#include "study/case_study.h"
#include "study/program_io.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

// Gauss-Jordan with the diagonal shifted by one, every update made, row by
// row: the elimination as it stood before it learnt to skip.
bool plain_inversion(Complex* matrix, int ld, int n) {
  auto a = [matrix, ld](int i, int j) -> Complex& {
    return matrix[(i - 1) + static_cast<std::ptrdiff_t>(ld) * (j - 1)];
  };
  for (int i = 1; i <= n; ++i) {
    a(i, i).re = static_cast<float>(static_cast<long double>(a(i, i).re) + 1.0L);
  }
  for (int j = 1; j <= n; ++j) {
    const Complex p{static_cast<float>(static_cast<long double>(a(j, j).re) - 1.0L), a(j, j).im};
    if (modulus(p) == 0.0f) return false;
    const Wide pivot(p);
    for (int k = 1; k <= n; ++k) a(j, k) = (Wide(a(j, k)) / pivot).stored();
    for (int i = 1; i <= n; ++i) {
      if (i == j) continue;
      const Wide t(a(i, j));
      for (int k = 1; k <= n; ++k) a(i, k) = (Wide(a(i, k)) - t * Wide(a(j, k))).stored();
    }
  }
  for (int i = 1; i <= n; ++i) {
    a(i, i).re = static_cast<float>(static_cast<long double>(a(i, i).re) - 1.0L);
  }
  return true;
}

std::uint64_t bits(Complex z) {
  return std::uint64_t{std::bit_cast<std::uint32_t>(z.re)} << 32 |
         std::bit_cast<std::uint32_t>(z.im);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A matrix of admittance shape: a dominant diagonal of mostly negative
// imaginary part, off-diagonal entries where `link` says, the rest +0; then
// the given entries put in place of theirs.
struct Planted {
  int i, j;
  Complex value;
};

struct MatrixRow {
  const char* what;
  int order;
  double link_chance;  // of an off-diagonal admittance
  int blocks;          // buses split into this many sections that never meet
  std::vector<Planted> planted;
  float scale = 1.0f;  // of the off-diagonal admittances
  bool mixed = false;  // every other admittance (at random) real and not scaled
};

SequenceMatrix matrix_of(const MatrixRow& row, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> part(-1.0f, 1.0f);
  std::bernoulli_distribution linked(row.link_chance);
  SequenceMatrix m{};
  const int n = row.order;
  auto block = [&](int b) { return (b - 1) * row.blocks / n; };
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      if (block(i) != block(j) || !(linked(random) || j == i + 1)) continue;
      Complex y{0.5f * row.scale * part(random), (4.0f + 3.0f * part(random)) * row.scale};
      if (row.mixed && part(random) < 0.0f) y = Complex{4.0f + 3.0f * part(random), 0.0f};
      m.at(i, j) = y;
      m.at(j, i) = y;
    }
  }
  for (int i = 1; i <= n; ++i) {
    float sum = 0;
    for (int j = 1; j <= n; ++j) sum += std::fabs(m.at(i, j).im);
    m.at(i, i) = Complex{0.1f + 0.05f * part(random), -1.2f * sum - 2.0f};
  }
  for (const Planted& p : row.planted) m.at(p.i, p.j) = p.value;
  return m;
}

std::vector<MatrixRow> matrix_rows() {
  return {
      {"a radial feeder of 99 buses", MATRIX_ORDER, 0.0, 1, {}},
      {"a meshed network of 99 buses", MATRIX_ORDER, 0.04, 1, {}},
      {"a dense network of 25 buses", 25, 0.9, 1, {}},
      {"four sections that never meet", 60, 0.1, 4, {}},
      {"minus zeros off the diagonal",
       40,
       0.05,
       2,
       {{3, 30, {-0.0f, -0.0f}}, {30, 3, {-0.0f, 0.0f}}, {7, 8, {0.0f, -0.0f}}, {1, 40, {-0.0f, -0.0f}}}},
      {"a minus zero in the first pivot row",
       12,
       0.2,
       1,
       {{1, 5, {-0.0f, -0.0f}}, {1, 9, {-0.0f, -0.0f}}, {5, 1, {-0.0f, -0.0f}}}},
      {"an infinite admittance (a branch of zero impedance)",
       30,
       0.1,
       1,
       {{4, 17, {kInf, -kInf}}, {17, 4, {kInf, -kInf}}}},
      {"a NaN entry", 30, 0.1, 2, {{20, 25, {kNaN, 1.0f}}}},
      {"an infinite multiplier beside zeros", 20, 0.0, 2, {{15, 2, {0.0f, kInf}}}},
      {"a singular network: a zero pivot on the way",
       20,
       0.1,
       1,
       {{1, 1, {0.0f, 0.0f}}}},
      {"a near-singular pivot", 20, 0.1, 1, {{6, 6, {1e-30f, -1e-30f}}}},
      {"a lone bus of tiny admittance", 15, 0.2, 1, {{15, 15, {1.0e-10f, 1.0e-10f}}}},
      // Products of the order of 1e-46 round to zero in single precision:
      // a zero entry less such a product is stored as -0 in that part only,
      // which a later step with a zero multiplier must turn back into +0.
      {"admittances whose products underflow to minus zero", 40, 0.3, 1, {}, 3e-23f},
      {"admittances whose products are subnormal", 40, 0.3, 1, {}, 1e-21f},
      // Beside real admittances with no imaginary part: an update by such
      // products makes a -0 in one part of an entry whose other part is not.
      {"products underflowing beside real admittances", 40, 0.3, 1, {}, 3e-23f, true},
  };
}

TEST(InversionShortcuts, GiveTheBitsOfThePlainElimination) {
  for (const MatrixRow& row : matrix_rows()) {
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
      std::string trace = row.what;
      trace += ", seed ";
      trace += std::to_string(seed);
      SCOPED_TRACE(trace);
      SequenceMatrix fast = matrix_of(row, seed);
      SequenceMatrix plain = fast;
      const bool plain_done = plain_inversion(plain.entries, MATRIX_ORDER, row.order);
      EXPECT_EQ(invert_matrix(fast.entries, MATRIX_ORDER, row.order), plain_done);
      int differing = 0;
      for (int i = 1; i <= MATRIX_ORDER; ++i) {
        for (int j = 1; j <= MATRIX_ORDER; ++j) {
          if (bits(fast.at(i, j)) != bits(plain.at(i, j)) && ++differing <= 3) {
            ADD_FAILURE() << "entry " << i << ", " << j << ": " << fast.at(i, j).re << " "
                          << fast.at(i, j).im << " against " << plain.at(i, j).re << " "
                          << plain.at(i, j).im;
          }
        }
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

// Networks whose estimate lies far within the limit, near it and beyond
// it: the check with its bound decides as the full estimate does, and a
// refusal states the full estimate.
struct AccuracyRow {
  const char* what;
  NetworkCase network;
};

// A radial feeder of `n` buses fed at B1, each section `z` long, with a
// delta-wye transformer halfway (its zero sequence in sections).
NetworkCase feeder(int n, Complex z) {
  NetworkCase c;
  c.buses(n).generator("B1", "YN", cx(0.0f, 0.05f), cx(0.0f, 0.2f), cx(0.0f, 0.2f));
  auto name = [](int b) {
    std::string text = "B";
    text += std::to_string(b);
    return text;
  };
  for (int b = 1; b < n; ++b) {
    const std::string from = name(b);
    const std::string to = name(b + 1);
    if (b == n / 2) {
      c.transformer(from, to, "D ", "YN", cx(0.0f, 0.08f), cx(0.0f, 0.08f));
    } else {
      c.line(from, to, cx(3 * z.re, 3 * z.im), z);
    }
  }
  return c;
}

std::vector<AccuracyRow> accuracy_rows() {
  return {
      {"a short feeder of 10 buses", feeder(10, cx(0.01f, 0.05f))},
      {"a long feeder of 99 buses", feeder(MATRIX_ORDER, cx(0.02f, 0.1f))},
      {"a very long feeder of 99 buses", feeder(MATRIX_ORDER, cx(0.2f, 1.0f))},
      {"a feeder of 99 buses with one tie of 1e-7 pu",
       feeder(MATRIX_ORDER, cx(0.02f, 0.1f)).line("B40", "B41", cx(0.0f, 3e-7f), cx(0.0f, 1e-7f))},
      {"a feeder with an ungrounded section",
       feeder(30, cx(0.02f, 0.1f)).transformer("B30", "B2", "YN", "D ", cx(0, 0.1f), cx(0, 0.1f))},
  };
}

TEST(InversionAccuracyBound, DecidesAsTheFullEstimate) {
  int refused = 0, accepted = 0;
  for (const AccuracyRow& row : accuracy_rows()) {
    SCOPED_TRACE(row.what);
    auto data = row.network.build();
    std::istringstream keyboard;
    std::ostringstream screen;
    ProgramIo io(keyboard, screen);
    TempDir dir;
    io.open_new(UNIT_REPORT, (dir / "T.SAL").string());
    (void)prepare_network(io, *data);
    io.close(UNIT_REPORT);
    for (const Sequence s : {Sequence::positive, Sequence::negative, Sequence::zero}) {
      const double full = estimated_inversion_error(*data, s);
      const std::optional<double> beyond = inversion_error_beyond_limit(*data, s);
      if (full <= MAX_INVERSION_ERROR) {
        EXPECT_FALSE(beyond.has_value()) << full;
        ++accepted;
      } else {
        ASSERT_TRUE(beyond.has_value()) << full;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*beyond), std::bit_cast<std::uint64_t>(full));
        ++refused;
      }
    }
  }
  // The table holds both outcomes.
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace kestro::testing
