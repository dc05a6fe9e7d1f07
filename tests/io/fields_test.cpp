// Single fields: the text that A, I and F editing write for one value, and
// the value that I and F editing read from the columns of one field.
#include "io/fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kestro {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct RealOut {
  int w, d;
  float value;
  const char* text;
};

void PrintTo(const RealOut& c, std::ostream* os) { *os << "F" << c.w << "." << c.d << " of " << c.value; }

class RealField : public ::testing::TestWithParam<RealOut> {};

TEST_P(RealField, Writes) {
  const RealOut& c = GetParam();
  std::string s = "|";
  put_f(s, c.value, c.w, c.d);
  EXPECT_EQ(s, std::string("|") + c.text) << "F" << c.w << "." << c.d << " of " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RealField,
    ::testing::Values(
        // The zero before the point stays; it goes only when the field is one
        // column short, and any other number too wide is asterisks.
        RealOut{5, 3, 0.5f, "0.500"}, RealOut{5, 3, -0.5f, "-.500"}, RealOut{5, 3, 12.5f, "*****"},
        RealOut{6, 3, -0.5f, "-0.500"}, RealOut{4, 3, 0.5f, ".500"}, RealOut{4, 2, 1.0f, "1.00"},
        RealOut{5, 3, -0.9995f, "-.999"}, RealOut{5, 3, 9.9995f, "*****"},  // 10.000: no zero to drop
        RealOut{6, 3, 99.9995f, "99.999"}, RealOut{6, 3, -99.9995f, "******"},
        RealOut{7, 3, 999.99995f, "*******"}, RealOut{8, 4, 1e10f, "********"},
        RealOut{8, 4, -1e10f, "********"}, RealOut{7, 2, -180.0f, "-180.00"},
        // No minus sign when every printed digit is zero.
        RealOut{5, 3, -0.0001f, "0.000"}, RealOut{5, 3, -0.0f, "0.000"},
        RealOut{8, 4, -0.00005f, "  0.0000"}, RealOut{8, 4, -0.00006f, " -0.0001"},
        RealOut{8, 4, 0.00005f, "  0.0000"}, RealOut{12, 6, -4e-7f, "    0.000000"},
        // Rounding is the C library's, on the exact binary value: ties of
        // exact halves go to the even digit, a float just above a half rounds up.
        RealOut{4, 2, 0.125f, "0.12"}, RealOut{4, 2, 0.375f, "0.38"}, RealOut{4, 2, -0.125f, "-.12"},
        RealOut{5, 3, 0.4995f, "0.500"}, RealOut{5, 3, 0.0005f, "0.001"},
        RealOut{2, 0, 2.5f, "2."}, RealOut{2, 0, 3.5f, "4."},
        // Without decimals the zero is the only digit and is never dropped.
        RealOut{2, 0, 0.4f, "0."}, RealOut{1, 0, 0.4f, "*"}, RealOut{2, 1, 0.5f, ".5"},
        RealOut{2, 1, -0.5f, "**"},
        // More than nine decimals, or a value too large for the exact
        // scaling, go through the general conversion, by the same rules.
        RealOut{11, 10, 0.5f, ".5000000000"}, RealOut{12, 10, -0.5f, "-.5000000000"},
        RealOut{12, 10, 0.5f, "0.5000000000"}, RealOut{11, 10, 1.5f, "***********"},
        RealOut{13, 10, -1e-12f, " 0.0000000000"}, RealOut{20, 9, 12345678.0f, "  12345678.000000000"},
        RealOut{17, 9, -12345678.0f, "*****************"},
        // NaN and infinities as the C library names them, in the field.
        RealOut{6, 3, kNaN, "   nan"}, RealOut{6, 3, -kNaN, "  -nan"}, RealOut{6, 3, kInf, "   inf"},
        RealOut{6, 3, -kInf, "  -inf"}, RealOut{3, 1, -kInf, "***"}, RealOut{2, 0, kNaN, "**"}));

// An independent model of Fw.d: the C library's fixed-point conversion of
// the value with its point, the minus sign taken off when every digit is zero, the zero
// before the point dropped when it is the one column too many, asterisks
// when the text is still too wide.
std::string modelled_f(float value, int w, int d) {
  char buf[512];
  const int n = std::snprintf(buf, sizeof buf, "%.*f", d, static_cast<double>(value));
  std::string text(buf, static_cast<std::size_t>(n));
  if (d == 0) text += '.';  // the point is always written
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  const auto width = static_cast<std::size_t>(w);
  if (text.size() == width + 1) {
    const std::size_t zero = text[0] == '-' ? 1 : 0;
    if (text.compare(zero, 2, "0.") == 0) text.erase(zero, 1);
  }
  if (text.size() > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

// Every width and number of decimals the fast path takes, and its borders,
// over values of every magnitude that fits and does not: decimal ties and
// the floats next to them, the values next to each power of ten, random
// floats of random exponent and sign.
TEST(RealField, AgreesWithTheFixedPointConversion) {
  std::mt19937 rng(20261230);
  std::vector<float> values = {0.0f, -0.0f, 1e-8f, -1e-8f};
  for (double p = 1e-8; p <= 1e9; p *= 10) {
    for (double m : {0.5, 1.0, 4.5, 5.0, 9.5, 9.95, 9.995, 9.9995, 9.99995, 9.999995, 9.9999995}) {
      const auto f = static_cast<float>(m * p);
      for (float v : {f, std::nextafter(f, 0.0f), std::nextafter(f, 1e30f)}) {
        values.push_back(v);
        values.push_back(-v);
      }
    }
  }
  std::uniform_int_distribution<std::uint32_t> bits(0, 0xFFFFFFFFu);
  std::uniform_real_distribution<float> mantissa(1.0f, 10.0f);
  std::uniform_int_distribution<int> exponent(-9, 8);
  for (int i = 0; i < 5000; ++i) {
    values.push_back(mantissa(rng) * static_cast<float>(std::pow(10.0, exponent(rng))) *
                     (bits(rng) & 1 ? -1.0f : 1.0f));
    const float any = std::bit_cast<float>(bits(rng));
    if (std::isfinite(any)) values.push_back(any);
  }
  for (int w = 2; w <= 18; ++w) {
    for (int d = 0; d <= 8 && d < w; ++d) {
      for (float v : values) {
        std::string s;
        put_f(s, v, w, d);
        ASSERT_EQ(s, modelled_f(v, w, d)) << "F" << w << "." << d << " of " << v;
      }
    }
  }
}

struct IntOut {
  int w;
  std::int32_t value;
  const char* text;
};

TEST(IntegerField, Writes) {
  const IntOut cases[] = {{3, 1000, "***"}, {3, 999, "999"},   {3, -99, "-99"},
                          {3, -100, "***"}, {3, 0, "  0"},     {2, 7, " 7"},
                          {1, -1, "*"},     {11, std::numeric_limits<std::int32_t>::min(), "-2147483648"}};
  for (const IntOut& c : cases) {
    std::string s;
    put_i(s, c.value, c.w);
    EXPECT_EQ(s, c.text) << "I" << c.w << " of " << c.value;
  }
}

TEST(CharacterField, PadsOnTheLeftAndCutsOnTheRight) {
  struct Case {
    int w;
    std::string_view value;
    const char* text;
  };
  const Case cases[] = {{6, "AB", "    AB"},       {2, "ABCDEF", "AB"}, {6, "AB    ", "AB    "},
                        {3, "", "   "},           {1, "si", "s"},
                        {6, "\xA3\xA1\xA2", "   \xA3\xA1\xA2"}};
  for (const Case& c : cases) {
    std::string s(static_cast<std::size_t>(c.w), '#');
    format_a(s.data(), c.value, c.w);
    EXPECT_EQ(s, c.text) << "A" << c.w << " of '" << c.value << "'";
  }
}

struct RealIn {
  const char* field;
  int d;
  float value;
};

void PrintTo(const RealIn& c, std::ostream* os) { *os << "[" << c.field << "]"; }

class RealInput : public ::testing::TestWithParam<RealIn> {};

TEST_P(RealInput, Reads) {
  const RealIn& c = GetParam();
  float v = -99.0f;
  FieldFault fault;
  ASSERT_TRUE(read_f(c.field, c.d, v, fault)) << "'" << c.field << "'";
  // Bit for bit, and a zero without sign.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(c.value))
      << "'" << c.field << "' gave " << v << ", not " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RealInput,
    ::testing::Values(
        RealIn{"   1234", 4, 0.1234f}, RealIn{"  10000", 4, 1.0f}, RealIn{"0.15   ", 4, 0.15f},
        RealIn{" 1.5E-1", 4, 0.15f}, RealIn{"   -125", 4, -0.0125f}, RealIn{"       ", 4, 0.0f},
        RealIn{"", 4, 0.0f}, RealIn{"1 2 3 4", 4, 0.1234f}, RealIn{"- 1 2", 4, -0.0012f},
        RealIn{"1.5-1", 4, 0.15f}, RealIn{"1.5+1", 4, 15.0f}, RealIn{"1.5D1", 4, 15.0f},
        RealIn{"1.5d-2", 4, 0.015f}, RealIn{"1.5e+1", 4, 15.0f}, RealIn{"15E1", 4, 0.015f},
        RealIn{"+.5", 4, 0.5f}, RealIn{"5.", 4, 5.0f}, RealIn{".", 4, 0.0f}, RealIn{"-", 4, 0.0f},
        RealIn{"-0.000", 4, 0.0f}, RealIn{"   12345", 2, 123.45f}, RealIn{"  123", 0, 123.0f},
        RealIn{"0.1000000000000000055511151231257827", 4, 0.1f},
        // Digits beyond those that count still hold their place.
        RealIn{"1234567890123456789012345678901234567890123456789012", 50, 12.345678901f},
        RealIn{"1E-50", 4, 0.0f}, RealIn{"3.4E38", 4, 3.4e38f},
        // The decimal is rounded to double, then to float, as libf2c reads
        // it.  Just above the midpoint 1 + 2^-24 between two floats, it
        // rounds to that midpoint in double, and the tie then goes to the
        // even float, 1; rounded once it would be 1 + 2^-23.
        RealIn{"1.0000000596046448", 0, 1.0f}, RealIn{"-10000000596046448", 16, -1.0f},
        RealIn{"1.0000000596046449", 0, 1.00000012f}));

TEST(RealInput, RefusesWhatIsNoNumber) {
  using Kind = FieldFault::Kind;
  struct Case {
    const char* field;
    Kind kind;
  };
  const Case cases[] = {{"1x", Kind::kNotNumber},     {"1.2.3", Kind::kNotNumber},
                        {"1,5", Kind::kNotNumber},    {"1.5E", Kind::kExponent},
                        {"12-", Kind::kExponent},     {"1.5E+-2", Kind::kNotNumber},
                        {"\t1", Kind::kNotNumber},    {"1.5E2x", Kind::kNotNumber}};
  for (const Case& c : cases) {
    float v = 0.0f;
    FieldFault fault;
    fault.kind = c.kind == Kind::kNotNumber ? Kind::kExponent : Kind::kNotNumber;
    EXPECT_FALSE(read_f(c.field, 4, v, fault)) << c.field;
    EXPECT_EQ(fault.kind, c.kind) << c.field;
  }
}

TEST(IntegerInput, Reads) {
  struct Case {
    const char* field;
    std::int32_t value;
  };
  const Case cases[] = {{"  12", 12}, {"1 2", 12},        {"-12", -12},
                        {"+7", 7},    {"", 0},            {"   ", 0},
                        {"-", 0},     {"2147483647", 2147483647},
                        {"-2147483648", std::numeric_limits<std::int32_t>::min()}};
  for (const Case& c : cases) {
    std::int32_t v = -99;
    FieldFault fault;
    ASSERT_TRUE(read_i(c.field, v, fault)) << "'" << c.field << "'";
    EXPECT_EQ(v, c.value) << "'" << c.field << "'";
  }
}

TEST(IntegerInput, RefusesWhatIsNoInteger) {
  using Kind = FieldFault::Kind;
  struct Case {
    const char* field;
    Kind kind;
  };
  const Case cases[] = {{"1.5", Kind::kNotNumber},         {"12-", Kind::kNotNumber},
                        {"+-1", Kind::kNotNumber},         {"1e3", Kind::kNotNumber},
                        {"2147483648", Kind::kTooLarge},   {"-2147483649", Kind::kTooLarge},
                        {"99999999999", Kind::kTooLarge},  {"99999999999x", Kind::kTooLarge}};
  for (const Case& c : cases) {
    std::int32_t v = 0;
    FieldFault fault;
    fault.kind = c.kind == Kind::kNotNumber ? Kind::kTooLarge : Kind::kNotNumber;
    EXPECT_FALSE(read_i(c.field, v, fault)) << c.field;
    EXPECT_EQ(fault.kind, c.kind) << c.field;
  }
}

// The readers leave out every blank of a number field; one that stands
// between two other characters joins what stands on either side into one
// number, which a reader may want to warn of.
TEST(NumberField, BlanksBetweenItsCharacters) {
  const struct {
    const char* field;
    bool inner;
  } cases[] = {{"", false},        {"       ", false}, {"  0.25 ", false}, {"0.0344", false},
               {"0.0 344", true},  {" 1 2", true},    {"- 1", true},      {"1.5E 2", true},
               {"1.5\t", false}};
  for (const auto& c : cases) EXPECT_EQ(has_inner_blank(c.field), c.inner) << "'" << c.field << "'";
}

}  // namespace
}  // namespace kestro
