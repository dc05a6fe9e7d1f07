// The CSV's nine-digit text of a float, against the exact decimal value of
// the float worked out by hand (or by any correctly rounding conversion of
// the double that holds it exactly): "%.9g", ties to even.  Every float is
// compared with the library by kestro_nine_digit_check (CTest label
// "exhaustive").
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "batch/csv_number.h"

namespace kestro {
namespace {

std::string text_of(float value) {
  char buf[kNineDigitRoom];
  const char* const end = nine_digit_text(buf, value);
  return std::string(buf, static_cast<std::size_t>(end - buf));
}

struct Case {
  float value;
  const char* text;
};

TEST(NineDigitText, WritesTheCorrectlyRoundedNineDigitsInTheShorterForm) {
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {0.5f, "0.5"},
      {-2.25f, "-2.25"},
      {-65504.0f, "-65504"},
      // 0.100000001490116..., 0.333333343267..., 12345.677734375
      {0.1f, "0.100000001"},
      {1.0f / 3.0f, "0.333333343"},
      {12345.678f, "12345.6777"},
      // The nearest float to 123456789 is 123456792; 2^24 + 1 is 2^24.
      {123456789.0f, "123456792"},
      {16777217.0f, "16777216"},
      {100000000.0f, "100000000"},
      // Nine digits before the point: the exponent form from 10^9 on.
      {1.0e9f, "1e+09"},
      {3.0e10f, "3.0000001e+10"},
      // Fixed down to an exponent of -4 (2^-10 exactly), then the exponent form.
      {0.0009765625f, "0.0009765625"},
      {1.0e-4f, "9.99999975e-05"},
      {1.0e-5f, "9.99999975e-06"},
      {std::numeric_limits<float>::max(), "3.40282347e+38"},
      {std::numeric_limits<float>::min(), "1.17549435e-38"},
      {std::numeric_limits<float>::denorm_min(), "1.40129846e-45"},
      // 2^20 + 1/8 and 2^20 + 3/8 stand exactly on a tie at the ninth
      // digit: to the even digit, down and up.
      {1048576.125f, "1048576.12"},
      {1048576.375f, "1048576.38"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace kestro
