#include "fields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kestro {

namespace {

void put_stars(std::string& record, int w) { record.append(static_cast<std::size_t>(w), '*'); }

void put_right(std::string& record, std::string_view text, int w) {
  const auto width = static_cast<std::size_t>(w);
  if (text.size() > width) {
    put_stars(record, w);
    return;
  }
  record.append(width - text.size(), ' ');
  record.append(text);
}

// Writes x rounded to d decimals into buf ("-12.3400"), exactly as the C
// library's fixed-point conversion does, and returns the end; nullptr when
// buf is too small.
//
// For the values of the program (floats, up to 9 decimals, |x| * 10^d below
// 2^53) the digits come from one multiplication and one rounding: a float is
// m * 2^e with |m| < 2^24, and 10^d = 5^d * 2^d with 5^d < 2^21, so
// x * 10^d = (m * 5^d) * 2^(e + d) needs fewer than 45 significant bits and
// the double product is exact.  Rounding it to an integer with ties to even
// is then the correctly rounded decimal that printf produces.  Anything else
// goes through std::to_chars.
char* fixed_digits(char* buf, std::size_t size, double x, int d) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  static constexpr std::uint64_t kIntPow10[] = {1ULL,         10ULL,        100ULL,
                                                1000ULL,      10000ULL,     100000ULL,
                                                1000000ULL,   10000000ULL,  100000000ULL,
                                                1000000000ULL};
  if (d >= 0 && d <= 9) {
    const double scaled = x * kPow10[d];
    if (std::fabs(scaled) < 9.0e15) {
      const auto n = static_cast<std::uint64_t>(std::fabs(std::nearbyint(scaled)));
      const std::uint64_t whole = n / kIntPow10[d];
      std::uint64_t frac = n % kIntPow10[d];
      char* p = buf;
      if (std::signbit(x)) *p++ = '-';
      p = std::to_chars(p, buf + size, whole).ptr;
      if (d > 0) {
        *p++ = '.';
        for (int i = d - 1; i >= 0; --i) {
          p[i] = static_cast<char>('0' + frac % 10);
          frac /= 10;
        }
        p += d;
      }
      return p;
    }
  }
  const auto res = std::to_chars(buf, buf + size, x, std::chars_format::fixed, d);
  return res.ec == std::errc() ? res.ptr : nullptr;
}

bool is_blank(char c) { return c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void put_a(std::string& record, std::string_view text, int w) {
  const auto width = static_cast<std::size_t>(w);
  if (text.size() >= width) {
    record.append(text.substr(0, width));
  } else {
    record.append(width - text.size(), ' ');
    record.append(text);
  }
}

void put_i(std::string& record, std::int32_t value, int w) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  put_right(record, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), w);
}

void put_f(std::string& record, float value, int w, int d) {
  const double x = value;
  if (!std::isfinite(x)) {
    // Not a number, or beyond every number: written as the C library names
    // them, with the sign bit shown, like any other field that fits or not.
    const bool negative = std::signbit(x);
    const std::string_view name = std::isnan(x) ? (negative ? "-nan" : "nan")
                                                : (negative ? "-inf" : "inf");
    put_right(record, name, w);
    return;
  }
  char buf[64 + 256];
  char* end = fixed_digits(buf, sizeof buf, x, d);
  if (end == nullptr) {
    put_stars(record, w);
    return;
  }
  if (d == 0) *end++ = '.';  // the point is always written
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  if (text.front() == '-') {
    bool all_zero = true;
    for (char c : text) {
      if (is_digit(c) && c != '0') {
        all_zero = false;
        break;
      }
    }
    if (all_zero) text.remove_prefix(1);
  }
  const auto width = static_cast<std::size_t>(w);
  if (text.size() == width + 1 && d > 0) {
    // One column too many: drop the zero before the point, if there is one
    // (with no decimals that zero is the only digit, and stays).
    const std::size_t zero_at = text.front() == '-' ? 1 : 0;
    if (text.size() > zero_at + 1 && text[zero_at] == '0' && text[zero_at + 1] == '.') {
      if (zero_at == 1) record.push_back('-');
      record.append(text.substr(zero_at + 1));
      return;
    }
  }
  put_right(record, text, w);
}

bool read_i(std::string_view field, std::int32_t& value, FieldFault& fault) {
  std::int64_t v = 0;
  bool negative = false;
  bool sign_allowed = true;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (is_blank(c)) continue;
    if (sign_allowed && (c == '+' || c == '-')) {
      negative = c == '-';
      sign_allowed = false;
      continue;
    }
    if (!is_digit(c)) {
      fault = {i, c, "cannot be part of a number"};
      return false;
    }
    sign_allowed = false;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) {
      fault = {i, c, "makes the number too large"};
      return false;
    }
  }
  if (negative) v = -v;
  if (v > 2147483647LL) {
    fault = {field.size() ? field.size() - 1 : 0, field.empty() ? ' ' : field.back(),
             "makes the number too large"};
    return false;
  }
  value = static_cast<std::int32_t>(v);
  return true;
}

bool read_f(std::string_view field, int d, float& value, FieldFault& fault) {
  // Significant digits are gathered into `digits`; `exponent` is the power
  // of ten that applies to them as an integer.
  char digits[48];
  std::size_t ndigits = 0;
  long exponent = 0;
  bool negative = false;
  bool point = false;
  long after_point = 0;

  enum class State { kSign, kMantissa, kExpSign, kExpDigits } state = State::kSign;
  bool exp_negative = false;
  bool exp_digit_seen = false;
  long exp_value = 0;
  bool exp_present = false;

  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (is_blank(c)) continue;
    switch (state) {
      case State::kSign:
        state = State::kMantissa;
        if (c == '+' || c == '-') {
          negative = c == '-';
          continue;
        }
        [[fallthrough]];
      case State::kMantissa:
        if (is_digit(c)) {
          if (point) ++after_point;
          if (ndigits == 0 && c == '0') continue;  // leading zeros carry nothing
          if (ndigits < sizeof digits) {
            digits[ndigits++] = c;
          } else if (!point) {
            ++exponent;  // a digit beyond what float can use still counts its place
          } else {
            --after_point;
          }
          continue;
        }
        if (c == '.' && !point) {
          point = true;
          continue;
        }
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
          exp_present = true;
          state = State::kExpSign;
          continue;
        }
        if (c == '+' || c == '-') {  // an exponent written as a bare sign
          exp_present = true;
          exp_negative = c == '-';
          state = State::kExpDigits;
          continue;
        }
        fault = {i, c, "cannot be part of a number"};
        return false;
      case State::kExpSign:
        state = State::kExpDigits;
        if (c == '+' || c == '-') {
          exp_negative = c == '-';
          continue;
        }
        [[fallthrough]];
      case State::kExpDigits:
        if (!is_digit(c)) {
          fault = {i, c, "cannot be part of a number"};
          return false;
        }
        exp_digit_seen = true;
        if (exp_value < 100000) exp_value = exp_value * 10 + (c - '0');
        continue;
    }
  }
  if (exp_present && !exp_digit_seen) {
    fault = {field.size() ? field.size() - 1 : 0, field.empty() ? ' ' : field.back(),
             "ends an exponent without digits"};
    return false;
  }
  exponent += point ? -after_point : -static_cast<long>(d);
  if (exp_present) exponent += exp_negative ? -exp_value : exp_value;
  if (ndigits == 0) {
    // A zero is a zero whatever its sign ("-0.000" reads as 0.0): a negative
    // zero would turn the angle of a later polar conversion by 360 degrees.
    value = 0.0f;
    return true;
  }
  // Decimal to double (correctly rounded by strtod), then to float.
  char text[sizeof digits + 32];
  std::size_t n = 0;
  if (negative) text[n++] = '-';
  std::memcpy(text + n, digits, ndigits);
  n += ndigits;
  text[n++] = 'e';
  auto res = std::to_chars(text + n, text + sizeof text - 1, exponent);
  *res.ptr = '\0';
  value = static_cast<float>(std::strtod(text, nullptr));
  return true;
}

}  // namespace kestro
