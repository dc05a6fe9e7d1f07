#include <gtest/gtest.h>

#include <cmath>

#include "fault/phase_synthesis.h"

namespace kestro {
namespace {

bool same(Complex a, Complex b) { return a.re == b.re && a.im == b.im; }

// Equal sequence values (the three sequence currents of a single
// line-to-ground fault) leave phases b and c with exactly nothing, for
// values of any size and sign.
TEST(PhaseSynthesis, EqualSequenceValuesGiveExactZeroInPhasesBAndC) {
  const Complex values[] = {{1.0f, 0.0f},       {0.0f, -2.2222223f}, {0.36445f, -0.72801f},
                            {-1.0e-6f, 3.7e5f}, {0.1f, 0.1f},        {123.456f, -0.000789f}};
  for (const Complex y : values) {
    SCOPED_TRACE(::testing::Message() << y.re << " " << y.im);
    const Complex a = phase_a(y, y, y);
    EXPECT_TRUE(same(a, Complex{static_cast<float>(3.0L * y.re), static_cast<float>(3.0L * y.im)}));
    const Complex b = phase_b(y, y, y);
    const Complex c = phase_c(y, y, y);
    EXPECT_EQ(b.re, 0.0f);
    EXPECT_EQ(b.im, 0.0f);
    EXPECT_EQ(c.re, 0.0f);
    EXPECT_EQ(c.im, 0.0f);
  }
}

// A balanced positive-sequence set: a^2 is the conjugate of a with the
// literal 0.866, not a * a (whose real part would be -0.499956).
TEST(PhaseSynthesis, PositiveSequenceUnitGivesTheOperatorConstants) {
  const Complex zero{0.0f, 0.0f}, one{1.0f, 0.0f};
  EXPECT_TRUE(same(phase_a(zero, one, zero), one));
  EXPECT_TRUE(same(phase_b(zero, one, zero), (Complex{-0.5f, -0.866f})));
  EXPECT_TRUE(same(phase_c(zero, one, zero), (Complex{-0.5f, 0.866f})));
  // The negative sequence turns the other way round.
  EXPECT_TRUE(same(phase_b(zero, zero, one), (Complex{-0.5f, 0.866f})));
  EXPECT_TRUE(same(phase_c(zero, zero, one), (Complex{-0.5f, -0.866f})));
  // The zero sequence is the same in every phase.
  const Complex z{0.25f, -4.0f};
  EXPECT_TRUE(same(phase_b(z, zero, zero), z));
  EXPECT_TRUE(same(phase_c(z, zero, zero), z));
}

// A line-to-line fault (x2 = -x1, no zero sequence): phase a carries
// nothing, phases b and c carry -/+ j1.732 x1.
TEST(PhaseSynthesis, OppositeSequenceValuesGiveLineToLineCurrents) {
  const Complex zero{0.0f, 0.0f};
  const Complex values[] = {{1.0f, 0.0f}, {0.0f, -2.857143f}, {0.7924528f, -2.7735848f}};
  for (const Complex y : values) {
    SCOPED_TRACE(::testing::Message() << y.re << " " << y.im);
    const Complex minus_y{-y.re, -y.im};
    const Complex a = phase_a(zero, y, minus_y);
    EXPECT_EQ(a.re, 0.0f);
    EXPECT_EQ(a.im, 0.0f);
    // -j1.732 y = 1.732 y.im - j1.732 y.re, with 1.732 = 2 x 0.866.
    const double k = 2.0 * double(0.866f);
    const Complex b = phase_b(zero, y, minus_y);
    const Complex c = phase_c(zero, y, minus_y);
    EXPECT_FLOAT_EQ(b.re, static_cast<float>(k * y.im));
    EXPECT_FLOAT_EQ(b.im, static_cast<float>(-k * y.re));
    EXPECT_FLOAT_EQ(c.re, static_cast<float>(-k * y.im));
    EXPECT_FLOAT_EQ(c.im, static_cast<float>(k * y.re));
  }
  // With a purely real x1 the parts are exact: b = -j(2 x 0.866f).
  const Complex b = phase_b(zero, Complex{1.0f, 0.0f}, Complex{-1.0f, 0.0f});
  EXPECT_EQ(b.re, 0.0f);
  EXPECT_EQ(b.im, -2.0f * 0.866f);
}

}  // namespace
}  // namespace kestro
