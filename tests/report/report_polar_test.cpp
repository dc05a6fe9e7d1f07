// Polar form of the results: modulus, angle in degrees with the program's
// 3.1416, and the three rules that decide when an angle is printed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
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


// The angle without the library's atan2 against the library itself: the
// same float, bit for bit, wherever the fast path answers; everywhere, once
// angle_deg falls back.

#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kPerCase = 1u << 17;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::uint64_t kPerCase = 1u << 17;
#else
constexpr std::uint64_t kPerCase = 1u << 21;
#endif
#else
constexpr std::uint64_t kPerCase = 1u << 21;
#endif

float library_radians(float re, float im) {
  return static_cast<float>(std::atan2(static_cast<double>(im), static_cast<double>(re)));
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

struct Tally {
  std::uint64_t checked = 0;
  std::uint64_t fallbacks = 0;
  std::uint64_t differing = 0;
  std::string first;  // the first differing input, in hexadecimal floats

  void check(float re, float im) {
    ++checked;
    float fast = 0.0f;
    if (!kestro::fast_radians(re, im, fast)) {
      ++fallbacks;
      return;
    }
    const float want = library_radians(re, im);
    if (bits(fast) != bits(want)) {
      if (differing++ == 0) {
        char line[160];
        std::snprintf(line, sizeof line, "re %a im %a: %a in place of %a", static_cast<double>(re),
                      static_cast<double>(im), static_cast<double>(fast),
                      static_cast<double>(want));
        first = line;
      }
    }
  }
  double fallback_rate() const { return static_cast<double>(fallbacks) / static_cast<double>(checked); }
};

// A float of random sign, mantissa and an exponent in [lo, hi] (subnormal
// below -126; the value is then rounded by ldexp to the subnormal grid).
float random_float(std::mt19937_64& rng, int lo, int hi) {
  std::uniform_int_distribution<int> exponent(lo, hi);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  const float f = static_cast<float>(std::ldexp(mantissa(rng), exponent(rng)));
  return (rng() & 1) != 0 ? -f : f;
}

float with_random_sign(std::mt19937_64& rng, float f) { return (rng() & 1) != 0 ? -f : f; }

struct RadiansCase {
  const char* what;
  // Feeds the tally kPerCase inputs drawn from the generator.
  std::function<void(std::mt19937_64&, Tally&)> draw;
  // Largest share of the inputs the library may be left to decide, for the
  // inputs the report meets (ordinary magnitudes, any direction); the
  // adversarial sets only count theirs.
  double most_fallbacks;
};

void PrintTo(const RadiansCase& c, std::ostream* os) { *os << c.what; }

class FastRadians : public ::testing::TestWithParam<RadiansCase> {};

TEST_P(FastRadians, SameFloatAsTheLibraryAtan2) {
  const RadiansCase& c = GetParam();
  std::mt19937_64 rng(20261230);
  Tally tally;
  c.draw(rng, tally);
  EXPECT_EQ(tally.differing, 0u) << "of " << tally.checked << "; first: " << tally.first;
  EXPECT_GE(tally.checked, kPerCase / 2);
  EXPECT_LE(tally.fallback_rate(), c.most_fallbacks);
  RecordProperty("fallback_rate", std::to_string(tally.fallback_rate()));
  std::printf("%s: %llu angles, %llu (%.4f%%) left to the library\n", c.what,
              static_cast<unsigned long long>(tally.checked),
              static_cast<unsigned long long>(tally.fallbacks), 100.0 * tally.fallback_rate());
}

// tan(15 degrees): the ratio at which the reduction changes sector.
constexpr double kTan15 = 0.26794919243112270;

INSTANTIATE_TEST_SUITE_P(
    Inputs, FastRadians,
    ::testing::Values(
        // Every finite float, of either sign, for each part: mostly parts
        // far apart in magnitude, so angles next to an axis, subnormals and
        // the largest floats included.
        RadiansCase{"any_finite_floats",
                    [](std::mt19937_64& rng, Tally& tally) {
                      while (tally.checked < kPerCase) {
                        const float re = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
                        const float im = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
                        if (std::isfinite(re) && std::isfinite(im) && re != 0.0f) {
                          tally.check(re, im);
                        }
                      }
                    },
                    0.01},
        // Parts within a factor 64 of each other at one random scale, from
        // the subnormals to the top of the range: angles in every direction.
        RadiansCase{"any_direction_any_scale",
                    [](std::mt19937_64& rng, Tally& tally) {
                      std::uniform_int_distribution<int> scale(-150, 120);
                      std::uniform_real_distribution<double> part(-64.0, 64.0);
                      while (tally.checked < kPerCase) {
                        const int e = scale(rng);
                        const float re = static_cast<float>(std::ldexp(part(rng), e));
                        const float im = static_cast<float>(std::ldexp(part(rng), e));
                        if (re != 0.0f) {
                          tally.check(re, im);
                        }
                      }
                    },
                    0.005},
        // Per-unit values of the size the report prints.
        RadiansCase{"per_unit_values",
                    [](std::mt19937_64& rng, Tally& tally) {
                      while (tally.checked < kPerCase) {
                        tally.check(random_float(rng, -14, 4), random_float(rng, -14, 4));
                      }
                    },
                    0.005},
        // Ratios within a few float steps of the sector cut tan(15), of the
        // diagonal and of tan(75), in all quadrants.
        RadiansCase{"next_to_the_cuts",
                    [](std::mt19937_64& rng, Tally& tally) {
                      const double cuts[] = {kTan15, 1.0, 1.0 / kTan15};
                      std::uniform_int_distribution<int> steps(-40, 40);
                      while (tally.checked < kPerCase) {
                        const float re = random_float(rng, -30, 30);
                        float im = static_cast<float>(static_cast<double>(re) * cuts[rng() % 3]);
                        for (int k = steps(rng); k != 0; k += k > 0 ? -1 : 1) {
                          im = std::nextafter(im, k > 0 ? INFINITY : -INFINITY);
                        }
                        tally.check(re, with_random_sign(rng, im));
                      }
                    },
                    1.0},
        // Angles within 2^-10 to 2^-60 of an axis: next to 0, +-90 and
        // +-180 degrees (re < 0 with a tiny im on either side of the cut).
        RadiansCase{"next_to_the_axes",
                    [](std::mt19937_64& rng, Tally& tally) {
                      std::uniform_int_distribution<int> gap(10, 60);
                      while (tally.checked < kPerCase) {
                        const float big = random_float(rng, -40, 40);
                        const float small = with_random_sign(
                            rng, static_cast<float>(std::ldexp(std::fabs(random_float(rng, 0, 0)),
                                                               std::ilogb(big) - gap(rng))));
                        if ((rng() & 1) != 0) {
                          tally.check(big, small);
                        } else if (small != 0.0f) {
                          tally.check(small, big);
                        }
                      }
                    },
                    1.0},
        // Exact ties |re| = |im|, zero imaginary parts of either sign, and
        // subnormal parts, in all quadrants.
        RadiansCase{"ties_zeros_and_subnormals",
                    [](std::mt19937_64& rng, Tally& tally) {
                      while (tally.checked < kPerCase) {
                        const float v = random_float(rng, -149, 127);
                        const float sub = random_float(rng, -149, -127);
                        switch (rng() % 4) {
                          case 0:
                            tally.check(v, with_random_sign(rng, v));
                            break;
                          case 1:
                            tally.check(v, with_random_sign(rng, 0.0f));
                            break;
                          case 2:
                            tally.check(sub, random_float(rng, -149, -127));
                            break;
                          default:
                            tally.check(v, sub);
                            break;
                        }
                      }
                    },
                    1.0},
        // Evenly spaced floats from 2^-20 to 2^20 as the imaginary part of
        // 1 + j im and -1 + j im, of both signs: a dense sweep of directions.
        RadiansCase{"sweep_of_directions",
                    [](std::mt19937_64&, Tally& tally) {
                      const std::uint32_t from = bits(0x1p-20f);
                      const std::uint32_t to = bits(0x1p20f);
                      const std::uint32_t stride =
                          static_cast<std::uint32_t>((to - from) / (kPerCase / 4) + 1);
                      for (std::uint32_t b = from; b < to; b += stride) {
                        const float im = std::bit_cast<float>(b);
                        for (const float re : {1.0f, -1.0f}) {
                          tally.check(re, im);
                          tally.check(re, -im);
                        }
                      }
                    },
                    0.005}),
    [](const ::testing::TestParamInfo<RadiansCase>& param_info) {
      return std::string(param_info.param.what);
    });

TEST(FastRadians, LeavesInfiniteNaNAndZeroPartsToTheLibrary) {
  const float inf = std::numeric_limits<float>::infinity();
  const Complex cases[] = {{inf, 1.0f},  {-inf, 1.0f}, {-inf, -0.0f}, {1.0f, inf}, {-2.0f, -inf},
                           {inf, inf},   {-inf, inf},  {kNaN, 1.0f},  {1.0f, kNaN}, {0.0f, 0.0f},
                           {-0.0f, 0.0f}, {-0.0f, -0.0f}};
  for (const Complex& z : cases) {
    SCOPED_TRACE(std::to_string(z.re) + " " + std::to_string(z.im));
    float radians = 7.0f;
    EXPECT_FALSE(fast_radians(z.re, z.im, radians));
    EXPECT_EQ(radians, 7.0f);
    // And angle_deg gives what the library's atan2 gives.
    if (z.re != 0.0f) {
      const float want = scale_to_degrees(library_radians(z.re, z.im));
      const float got = angle_deg(z);
      EXPECT_TRUE(bits(got) == bits(want) || (std::isnan(got) && std::isnan(want)));
    }
  }
}

TEST(FastRadians, SignedZerosAndHalfTurns) {
  float r = 1.0f;
  ASSERT_TRUE(fast_radians(3.0f, -0.0f, r));
  EXPECT_EQ(bits(r), bits(-0.0f));
  ASSERT_TRUE(fast_radians(3.0f, 0.0f, r));
  EXPECT_EQ(bits(r), bits(0.0f));
  ASSERT_TRUE(fast_radians(-3.0f, 0.0f, r));
  EXPECT_EQ(r, static_cast<float>(std::numbers::pi));
  ASSERT_TRUE(fast_radians(-3.0f, -0.0f, r));
  EXPECT_EQ(r, -static_cast<float>(std::numbers::pi));
}

// angle_deg end to end, against the library's atan2 followed by the
// conversion to degrees, for values of every size and direction.
TEST(FastRadians, AngleDegAsWithTheLibrary) {
  std::mt19937_64 rng(7);
  std::uint64_t differing = 0;
  for (std::uint64_t i = 0; i < kPerCase; ++i) {
    const Complex z{random_float(rng, -60, 60), random_float(rng, -60, 60)};
    const float want = scale_to_degrees(library_radians(z.re, z.im));
    differing += bits(angle_deg(z)) != bits(want);
  }
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace kestro

// The degrees of an angle are worked out in double; the long double steps
// (product, then quotient by 3.1416f, each in extended precision, then one
// rounding to float) must give the same float for every angle atan2 can
// return.  Every 61st float from 0 to just past pi, of both signs.
TEST(ScaleToDegrees, SameFloatAsTheLongDoubleSteps) {
  const auto reference = [](float r) {
    return static_cast<float>(static_cast<long double>(r) * 180.0L /
                              static_cast<long double>(3.1416f));
  };
  const std::uint32_t past_pi = std::bit_cast<std::uint32_t>(3.1416f) + 1;
  std::uint64_t differing = 0;
  std::uint64_t checked = 0;
  for (std::uint32_t bits = 0; bits <= past_pi; bits += 61) {
    for (const float r : {std::bit_cast<float>(bits), -std::bit_cast<float>(bits)}) {
      differing += std::bit_cast<std::uint32_t>(kestro::scale_to_degrees(r)) !=
                   std::bit_cast<std::uint32_t>(reference(r));
      ++checked;
    }
  }
  EXPECT_EQ(differing, 0u) << "of " << checked;
  EXPECT_GT(checked, 30000000u);
}
