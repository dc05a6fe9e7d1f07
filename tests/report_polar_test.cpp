// Polar form of the results: modulus, angle in degrees with the program's
// 3.1416, and the three rules that decide when an angle is printed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "report/polar.h"
#include "io/fields.h"

namespace kestro {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The angle as the report prints it in an F7.2 field.
std::string printed(float angle) {
  std::string s;
  put_f(s, angle, 7, 2);
  return s;
}

struct AngleCase {
  const char* what;
  Complex z;
  float want;         // the value itself, to within a few float steps
  const char* shown;  // as printed with two decimals
};

void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.what; }

class AngleDeg : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleDeg, MatchesTheConversionWith3_1416) {
  const AngleCase& c = GetParam();
  const float a = angle_deg(c.z);
  EXPECT_NEAR(a, c.want, 3e-5f * std::max(1.0f, std::fabs(c.want)));
  EXPECT_EQ(printed(a), c.shown);
}

// The expected values carry the scale pi / 3.1416 (0.9999977) of the
// program's conversion: 45 degrees reads 44.9999, a half-turn 179.9996.
INSTANTIATE_TEST_SUITE_P(
    Cases, AngleDeg,
    ::testing::Values(AngleCase{"origin", {0.0f, 0.0f}, 0.0f, "   0.00"},
                      AngleCase{"negative_zeros", {-0.0f, -0.0f}, 0.0f, "   0.00"},
                      AngleCase{"positive_imaginary_axis", {0.0f, 2.0f}, 90.0f, "  90.00"},
                      AngleCase{"negative_imaginary_axis", {0.0f, -0.5f}, -90.0f, " -90.00"},
                      AngleCase{"negative_zero_real_part", {-0.0f, 3.0f}, 90.0f, "  90.00"},
                      AngleCase{"positive_real_axis", {1.0f, 0.0f}, 0.0f, "   0.00"},
                      AngleCase{"half_turn_above", {-1.0f, 0.0f}, 179.9996f, " 180.00"},
                      AngleCase{"half_turn_below", {-1.0f, -0.0f}, -179.9996f, "-180.00"},
                      AngleCase{"forty_five", {1.0f, 1.0f}, 44.9999f, "  45.00"},
                      AngleCase{"one_twenty", {-0.5f, 0.866f}, 120.0005f, " 120.00"},
                      AngleCase{"third_quadrant", {-1.0f, -1.0f}, -134.9997f, "-135.00"}),
    [](const ::testing::TestParamInfo<AngleCase>& param_info) {
      return std::string(param_info.param.what);
    });

TEST(AngleDeg, ExactAxisAnglesAndSignedZeros) {
  EXPECT_EQ(angle_deg({0.0f, 1e-30f}), 90.0f);
  EXPECT_EQ(angle_deg({0.0f, -7.0f}), -90.0f);
  // atan2 keeps the sign of a zero imaginary part on the positive real axis.
  EXPECT_TRUE(std::signbit(angle_deg({2.0f, -0.0f})));
  EXPECT_FALSE(std::signbit(angle_deg({2.0f, 0.0f})));
  EXPECT_EQ(angle_deg({-0.0f, 0.0f}), 0.0f);
}

TEST(AngleDeg, HalfTurnIsTheSinglePrecisionPiScaledBy3_1416) {
  // atan2 gives pi in double; rounded to float and divided by 3.1416f.
  const long double want = static_cast<long double>(static_cast<float>(std::numbers::pi)) * 180.0L /
                           static_cast<long double>(3.1416f);
  EXPECT_EQ(angle_deg({-1.0f, 0.0f}), static_cast<float>(want));
}

TEST(AngleDeg, NaNPartsGiveNaN) {
  EXPECT_TRUE(std::isnan(angle_deg({kNaN, 0.0f})));
  EXPECT_TRUE(std::isnan(angle_deg({kNaN, kNaN})));
  // A zero real part sends a NaN imaginary part through the axis rule.
  EXPECT_TRUE(std::isnan(angle_deg({0.0f, kNaN})));
}

TEST(Modulus, IsTheEuclideanNormRoundedOnce) {
  EXPECT_EQ(modulus({3.0f, -4.0f}), 5.0f);
  EXPECT_EQ(modulus({0.0f, 0.0f}), 0.0f);
  EXPECT_EQ(modulus({-0.0f, -0.0f}), 0.0f);
  EXPECT_EQ(modulus({0.0001f, 0.0f}), 0.0001f);
  // Squares beyond the float range are formed in double.
  EXPECT_EQ(modulus({3e30f, 4e30f}), 5e30f);
  EXPECT_EQ(modulus({3e-30f, 4e-30f}), 5e-30f);
  EXPECT_TRUE(std::isnan(modulus({kNaN, 1.0f})));
  EXPECT_TRUE(std::isinf(modulus({-INFINITY, 1.0f})));
}

enum class Rule { kFull, kCutoff, kNonzero };

PolarPair apply(Rule rule, Complex z) {
  switch (rule) {
    case Rule::kFull:
      return full_pair(z);
    case Rule::kCutoff:
      return cutoff_pair(z);
    case Rule::kNonzero:
      return nonzero_pair(z);
  }
  return {};
}

struct RuleCase {
  const char* what;
  Complex z;
  // Whether the angle is computed, under the full, cut-off and non-zero rules.
  bool full, cutoff, nonzero;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.what; }

class PairRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PairRules, AngleOnlyWhereTheRuleAllowsIt) {
  const RuleCase& c = GetParam();
  const bool shows[] = {c.full, c.cutoff, c.nonzero};
  const Rule rules[] = {Rule::kFull, Rule::kCutoff, Rule::kNonzero};
  const float m = modulus(c.z);
  const float a = angle_deg(c.z);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const PolarPair p = apply(rules[i], c.z);
    // The modulus is printed whatever the rule.
    EXPECT_TRUE(p.modulus == m || (std::isnan(p.modulus) && std::isnan(m)));
    if (shows[i]) {
      EXPECT_TRUE(p.angle == a || (std::isnan(p.angle) && std::isnan(a)));
    } else {
      EXPECT_EQ(p.angle, 0.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairRules,
    ::testing::Values(
        RuleCase{"ordinary", {0.3f, -0.4f}, true, true, true},
        // 0.00005 at 53.13 degrees: below the cut-off but not zero.
        RuleCase{"below_cutoff", {0.00003f, 0.00004f}, true, false, true},
        RuleCase{"exactly_cutoff", {0.0f, ANGLE_CUTOFF}, true, true, true},
        RuleCase{"just_below_cutoff", {0.0f, std::nextafter(ANGLE_CUTOFF, 0.0f)}, true, false, true},
        RuleCase{"exact_zero", {0.0f, 0.0f}, true, false, false},
        RuleCase{"negative_zero", {-0.0f, -0.0f}, true, false, false},
        // A NaN modulus fails the cut-off test and passes the non-zero test.
        RuleCase{"nan", {kNaN, 1.0f}, true, false, true},
        RuleCase{"infinite", {-INFINITY, 0.0f}, true, true, true}),
    [](const ::testing::TestParamInfo<RuleCase>& param_info) { return std::string(param_info.param.what); });

TEST(PairRules, AngleOfAValueBelowTheCutoffAsPrinted) {
  const Complex z{0.0f, -0.00005f};
  EXPECT_EQ(printed(full_pair(z).angle), " -90.00");
  EXPECT_EQ(printed(nonzero_pair(z).angle), " -90.00");
  EXPECT_EQ(printed(cutoff_pair(z).angle), "   0.00");
}

}  // namespace
}  // namespace kestro
