#include "io/fields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace kestro {

namespace {

// `text` right-justified in the w columns at `out`, or w asterisks when it
// does not fit.
void fill_right(char* out, std::string_view text, std::size_t w) {
  if (text.size() > w) {
    std::memset(out, '*', w);
    return;
  }
  std::memset(out, ' ', w - text.size());
  std::memcpy(out + (w - text.size()), text.data(), text.size());
}

// Makes room for a field of w columns at the end of `record`.
char* grow(std::string& record, int w) {
  const std::size_t at = record.size();
  record.resize(at + static_cast<std::size_t>(w));
  return record.data() + at;
}

// x * 10^d rounded to an integer, when that is exactly the decimal that the
// C library's fixed-point conversion prints for x with d decimals: for the
// values that F fields write (floats, up to 9 decimals, |x| * 10^d below
// 2^53).
// A float is m * 2^e with |m| < 2^24, and 10^d = 5^d * 2^d with 5^d < 2^21,
// so x * 10^d = (m * 5^d) * 2^(e + d) needs fewer than 45 significant bits
// and the double product is exact; rounding it with ties to even then gives
// the correctly rounded decimal.  The rounding is the addition of 2^52:
// between 2^52 and 2^53 doubles are the integers, so the sum is the value
// rounded to an integer, ties to even, and taking 2^52 off again is exact.
bool exact_scaled(double x, int d, std::uint64_t& n) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  constexpr double kTwo52 = 4503599627370496.0;
  if (d < 0 || d > 9) return false;
  const double scaled = std::fabs(x * kPow10[d]);
  if (!(scaled < 9.0e15)) return false;
  const double rounded = scaled < kTwo52 ? (scaled + kTwo52) - kTwo52 : scaled;
  // Below 2^53 the signed conversion is exact and one instruction.
  n = static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded));
  return true;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Exactly `count` decimal digits of n (zeros in front), written backwards
// ending just before `p`; returns their first.
char* digits_before(char* p, std::uint64_t n, int count) {
  for (; count >= 2; count -= 2) {
    const auto pair = static_cast<std::size_t>(n % 100) * 2;
    n /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (count == 1) *--p = static_cast<char>('0' + n % 10);
  return p;
}

// The digits of n, at least one, written backwards ending before `p`.
char* number_before(char* p, std::uint64_t n) {
  while (n >= 100) {
    const auto pair = static_cast<std::size_t>(n % 100) * 2;
    n /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (n >= 10) {
    *--p = kDigitPairs[n * 2 + 1];
    *--p = kDigitPairs[n * 2];
  } else {
    *--p = static_cast<char>('0' + n);
  }
  return p;
}

// n / 10^d and its remainder, with the divisions of the common numbers of
// decimals by constants.
void split_decimals(std::uint64_t n, int d, std::uint64_t& whole, std::uint64_t& fraction) {
  static constexpr std::uint64_t kIntPow10[] = {1ULL,       10ULL,       100ULL,      1000ULL,
                                                10000ULL,   100000ULL,   1000000ULL,  10000000ULL,
                                                100000000ULL, 1000000000ULL};
  switch (d) {
    case 2:
      whole = n / 100;
      break;
    case 3:
      whole = n / 1000;
      break;
    case 4:
      whole = n / 10000;
      break;
    default:
      whole = n / kIntPow10[d];
      break;
  }
  fraction = n - whole * kIntPow10[d];
}

// w bytes from `from` to `out`, in a few word moves for the usual widths.
void copy_field(char* out, const char* from, std::size_t w) {
  if (w >= 8 && w <= 16) {
    std::memcpy(out, from, 8);
    std::memcpy(out + w - 8, from + w - 8, 8);
  } else if (w >= 4 && w < 8) {
    std::memcpy(out, from, 4);
    std::memcpy(out + w - 4, from + w - 4, 4);
  } else {
    std::memcpy(out, from, w);
  }
}

// The F field built right-justified at the end of `buf`, from `first` to
// `end`, with the point at `point` and `whole` the value before it, moved
// into its w columns: the zero before the point dropped when it is the one
// column too many (and there are decimals), otherwise w asterisks when the
// field does not fit.
void place_field(char* out, std::size_t w, char* buf, char* first, char* point, char* end,
                 std::uint64_t whole, int d) {
  std::size_t length = static_cast<std::size_t>(end - first);
  if (length > w) {
    // Only a lone zero before the point may go, and only when decimals follow.
    if (!(length == w + 1 && d > 0 && whole == 0)) {
      std::memset(out, '*', w);
      return;
    }
    point[-1] = first[0];  // the sign, or the blank before the zero
    ++first;
    --length;
  }
  if (end - buf >= static_cast<std::ptrdiff_t>(w)) {
    copy_field(out, end - w, w);
    return;
  }
  std::memset(out, ' ', w - length);
  std::memcpy(out + (w - length), first, length);
}

// At most 16 digits, the point and the sign, with blanks before them.
constexpr std::size_t kFieldRoom = 32;

// Writes the F field of the value whose digits are n (d of them decimals)
// straight into its w columns: right-justified, a minus sign unless every
// digit is zero, the point always, and the zero before the point dropped
// when it is the one column too many; w asterisks when it does not fit.
void put_scaled(char* out, std::size_t w, std::uint64_t n, bool sign_bit, int d) {
  char buf[kFieldRoom];
  std::memset(buf, ' ', kFieldRoom);
  char* const end = buf + kFieldRoom;
  std::uint64_t whole = 0;
  std::uint64_t fraction = 0;
  split_decimals(n, d, whole, fraction);
  char* p = end;
  if (d == 0) *--p = '.';
  p = digits_before(p, fraction, d);
  if (d > 0) *--p = '.';
  char* const point = p;
  p = number_before(p, whole);
  if (sign_bit && n != 0) *--p = '-';
  place_field(out, w, buf, p, point, end, whole, d);
}

// w blanks at `out`, for 4 <= w <= 16, in two overlapping word stores.
[[gnu::always_inline]] inline void blank_field(char* out, std::size_t w) {
  static constexpr char kBlanks[] = "        ";
  if (w >= 8) {
    std::memcpy(out, kBlanks, 8);
    std::memcpy(out + w - 8, kBlanks, 8);
  } else {
    std::memcpy(out, kBlanks, 4);
    std::memcpy(out + w - 4, kBlanks, 4);
  }
}

// The F field of the usual values straight into its columns: n
// below 2^32, 1 to 4 decimals, 4 to 16 columns.  The decimals are split
// off by constant divisors, the length is known before a digit is written.
//   The width and the decimals come either as numbers or as constants of
// the type (std::integral_constant): a field of one of the common forms is
// then worked out with both known when it is compiled.
template <class Width, class Decimals>
[[gnu::always_inline]] inline void put_scaled_32(char* out, Width width, std::uint32_t n,
                                                 bool sign_bit, Decimals decimals) {
  const std::size_t w = width;
  const int d = decimals;
  std::uint32_t whole = 0;
  std::uint32_t fraction = 0;
  switch (d) {
    case 1:
      whole = n / 10;
      fraction = n - whole * 10;
      break;
    case 2:
      whole = n / 100;
      fraction = n - whole * 100;
      break;
    case 3:
      whole = n / 1000;
      fraction = n - whole * 1000;
      break;
    default:
      whole = n / 10000;
      fraction = n - whole * 10000;
      break;
  }
  std::size_t whole_digits = whole < 10 ? 1 : whole < 100 ? 2 : whole < 1000 ? 3 : 4;
  for (std::uint32_t t = whole / 10000; t != 0; t /= 10) ++whole_digits;
  const bool negative = sign_bit && n != 0;
  const std::size_t length =
      (negative ? 1 : 0) + whole_digits + 1 + static_cast<std::size_t>(d);
  if (length > w) {
    // Only a lone zero before the point may go.
    if (!(length == w + 1 && whole == 0)) {
      std::memset(out, '*', w);
      return;
    }
    whole_digits = 0;
  }
  blank_field(out, w);
  char* p = out + w;
  switch (d) {
    case 1:
      *--p = static_cast<char>('0' + fraction);
      break;
    case 2:
      p -= 2;
      std::memcpy(p, kDigitPairs + fraction * 2, 2);
      break;
    case 3:
      p -= 2;
      std::memcpy(p, kDigitPairs + (fraction % 100) * 2, 2);
      *--p = static_cast<char>('0' + fraction / 100);
      break;
    default:
      p -= 2;
      std::memcpy(p, kDigitPairs + (fraction % 100) * 2, 2);
      p -= 2;
      std::memcpy(p, kDigitPairs + (fraction / 100) * 2, 2);
      break;
  }
  *--p = '.';
  if (whole_digits != 0) {
    while (whole >= 100) {
      p -= 2;
      std::memcpy(p, kDigitPairs + (whole % 100) * 2, 2);
      whole /= 100;
    }
    if (whole >= 10) {
      p -= 2;
      std::memcpy(p, kDigitPairs + whole * 2, 2);
    } else {
      *--p = static_cast<char>('0' + whole);
    }
  }
  if (negative) *--p = '-';
}

// The same for any finite value and number of decimals, through the C++
// library's conversion; returns the length written at `buf`, 0 when it does
// not fit.
std::size_t general_fixed_digits(char* buf, std::size_t size, double x, int d) {
  const auto res = std::to_chars(buf, buf + size - 1, x, std::chars_format::fixed, d);
  if (res.ec != std::errc()) return 0;
  char* end = res.ptr;
  if (d == 0) *end++ = '.';
  std::size_t n = static_cast<std::size_t>(end - buf);
  if (buf[0] == '-') {
    bool all_zero = true;
    for (std::size_t i = 1; i < n; ++i) all_zero = all_zero && (buf[i] == '0' || buf[i] == '.');
    if (all_zero) {
      std::memmove(buf, buf + 1, n - 1);
      --n;
    }
  }
  return n;
}

bool is_blank(char c) { return c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void format_a(char* out, std::string_view text, int w) {
  const auto width = static_cast<std::size_t>(w);
  if (text.size() >= width) {
    std::memcpy(out, text.data(), width);
  } else {
    std::memset(out, ' ', width - text.size());
    std::memcpy(out + (width - text.size()), text.data(), text.size());
  }
}

void format_i(char* out, std::int32_t value, int w) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  fill_right(out, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)),
             static_cast<std::size_t>(w));
}

void put_i(std::string& record, std::int32_t value, int w) { format_i(grow(record, w), value, w); }
void put_f(std::string& record, float value, int w, int d) { format_f(grow(record, w), value, w, d); }

namespace {

// Any other F field: NaN and infinities, wide fields, many decimals, large
// values.  Kept out of line, so that the usual field needs no room for it.
[[gnu::noinline]] void format_f_general(char* out, double x, std::size_t width, int d);

// The usual field: a few decimals, a few columns, digits that fit 32 bits
// (a NaN or an infinity fails the comparison); false for any other, which
// the general conversion takes.  The rounding is that of exact_scaled.
template <class Width, class Decimals>
[[gnu::always_inline]] inline bool format_usual_f(char* out, float value, Width width,
                                                  Decimals decimals) {
  const std::size_t w = width;
  const int d = decimals;
  if (!(d >= 1 && d <= 4 && w >= 4 && w <= 16)) return false;
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4};
  constexpr double kTwo52 = 4503599627370496.0;
  const double x = value;
  const double scaled = std::fabs(x * kPow10[d]);
  if (!(scaled < 4294967295.0)) return false;
  const double rounded = (scaled + kTwo52) - kTwo52;
  put_scaled_32(out, width, static_cast<std::uint32_t>(static_cast<std::int64_t>(rounded)),
                std::signbit(x), decimals);
  return true;
}

template <std::size_t W, int D>
[[gnu::always_inline]] inline bool format_fixed_f(char* out, float value) {
  return format_usual_f(out, value, std::integral_constant<std::size_t, W>{},
                        std::integral_constant<int, D>{});
}

constexpr int form(int w, int d) { return w << 8 | d; }

template <std::size_t W, int D>
void write_fixed_f(char* out, float value, int, int) {
  if (!format_fixed_f<W, D>(out, value)) [[unlikely]] {
    format_f_general(out, value, W, D);
  }
}

// The writer with w and d built in, for the common forms; nullptr for any
// other.
RealFieldWriter fixed_form_writer(int w, int d) {
  switch (form(w, d)) {
    case form(5, 3):
      return &write_fixed_f<5, 3>;
    case form(6, 3):
      return &write_fixed_f<6, 3>;
    case form(7, 2):
      return &write_fixed_f<7, 2>;
    case form(7, 3):
      return &write_fixed_f<7, 3>;
    case form(7, 4):
      return &write_fixed_f<7, 4>;
    case form(8, 3):
      return &write_fixed_f<8, 3>;
    case form(8, 4):
      return &write_fixed_f<8, 4>;
    default:
      return nullptr;
  }
}

}  // namespace

RealFieldWriter real_field_writer(int w, int d) {
  const RealFieldWriter fixed = fixed_form_writer(w, d);
  return fixed != nullptr ? fixed : &format_f;
}

void format_f(char* out, float value, int w, int d) {
  if (const RealFieldWriter fixed = fixed_form_writer(w, d)) {
    fixed(out, value, w, d);
    return;
  }
  if (!format_usual_f(out, value, static_cast<std::size_t>(w), d)) [[unlikely]] {
    format_f_general(out, value, static_cast<std::size_t>(w), d);
  }
}

namespace {

void format_f_general(char* out, double x, std::size_t width, int d) {
  if (!std::isfinite(x)) {
    // Not a number, or beyond every number: written as the C library names
    // them, with the sign bit shown, like any other field that fits or not.
    const bool negative = std::signbit(x);
    const std::string_view name = std::isnan(x) ? (negative ? "-nan" : "nan")
                                                : (negative ? "-inf" : "inf");
    fill_right(out, name, width);
    return;
  }
  std::uint64_t scaled = 0;
  if (exact_scaled(x, d, scaled)) {
    put_scaled(out, width, scaled, std::signbit(x), d);
    return;
  }
  // Largest float is below 4e38: 40 digits before the point, d after it.
  char buf[64 + 256];
  const std::size_t n = general_fixed_digits(buf, sizeof buf, x, d);
  if (n == 0) {
    std::memset(out, '*', width);
    return;
  }
  const std::string_view text(buf, n);
  if (text.size() == width + 1 && d > 0) {
    // One column too many: drop the zero before the point, if there is one
    // (with no decimals that zero is the only digit, and stays).
    const std::size_t zero_at = text.front() == '-' ? 1 : 0;
    if (text.size() > zero_at + 1 && text[zero_at] == '0' && text[zero_at + 1] == '.') {
      if (zero_at == 1) *out++ = '-';
      std::memcpy(out, text.data() + zero_at + 1, text.size() - zero_at - 1);
      return;
    }
  }
  fill_right(out, text, width);
}

}  // namespace

bool has_inner_blank(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t last = field.find_last_not_of(' ');
  return field.substr(first, last - first).find(' ') != std::string_view::npos;
}

bool read_i(std::string_view field, std::int32_t& value, FieldFault& fault) {
  std::int64_t v = 0;
  bool negative = false;
  bool sign_allowed = true;
  for (const char c : field) {
    if (is_blank(c)) continue;
    if (sign_allowed && (c == '+' || c == '-')) {
      negative = c == '-';
      sign_allowed = false;
      continue;
    }
    if (!is_digit(c)) {
      fault.kind = FieldFault::Kind::kNotNumber;
      return false;
    }
    sign_allowed = false;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) {
      fault.kind = FieldFault::Kind::kTooLarge;
      return false;
    }
  }
  if (negative) v = -v;
  if (v > 2147483647LL) {
    fault.kind = FieldFault::Kind::kTooLarge;
    return false;
  }
  value = static_cast<std::int32_t>(v);
  return true;
}

namespace {

// The characters of an F input field, taken one by one (blanks left out):
// an optional sign, digits with at most one point, then an optional
// exponent.  The significant digits are gathered into `digits`; `exponent`
// is the power of ten that applies to them as an integer.
class RealScan {
 public:
  // Takes the characters of `field`; false at the first that cannot be
  // part of the number.
  bool scan(std::string_view field) {
    for (const char c : field) {
      if (is_blank(c)) continue;
      if (state_ == State::kMantissa && is_digit(c)) {  // most characters
        digit(c);
        continue;
      }
      if (!take(c)) return false;
    }
    return true;
  }

  // An exponent letter or sign with no digit after it.
  bool exponent_unfinished() const { return exp_present_ && !exp_digit_seen_; }

  // The value as a decimal string for strtod, "" for zero; without a point
  // the last d digits are decimals.
  const char* decimal(int d) {
    if (ndigits_ == 0) return "";
    long exponent = exponent_ + (point_ ? -after_point_ : -static_cast<long>(d));
    if (exp_present_) exponent += exp_negative_ ? -exp_value_ : exp_value_;
    std::size_t n = 0;
    if (negative_) text_[n++] = '-';
    std::memcpy(text_ + n, digits_, ndigits_);
    n += ndigits_;
    text_[n++] = 'e';
    const auto res = std::to_chars(text_ + n, text_ + sizeof text_ - 1, exponent);
    *res.ptr = '\0';
    return text_;
  }

 private:
  enum class State : std::uint8_t { kSign, kMantissa, kExpSign, kExpDigits };

  // One character other than a digit of the mantissa; false when it
  // cannot be part of the number.
  bool take(char c) {
    switch (state_) {
      case State::kSign:
        return signed_part(c, negative_, State::kMantissa);
      case State::kMantissa:
        return mantissa(c);
      case State::kExpSign:
        return signed_part(c, exp_negative_, State::kExpDigits);
      case State::kExpDigits:
        return exponent_digit(c);
    }
    return false;
  }

  // The optional sign before the digits of the mantissa or of the
  // exponent; the first character after it goes to state `next`.
  bool signed_part(char c, bool& negative, State next) {
    state_ = next;
    if (c == '+' || c == '-') {
      negative = c == '-';
      return true;
    }
    return next == State::kMantissa ? mantissa(c) : exponent_digit(c);
  }

  void digit(char c) {
    if (point_) ++after_point_;
    if (ndigits_ == 0 && c == '0') return;  // leading zeros carry nothing
    if (ndigits_ < sizeof digits_) {
      digits_[ndigits_++] = c;
    } else if (!point_) {
      ++exponent_;  // a digit beyond what float can use still counts its place
    } else {
      --after_point_;
    }
  }

  bool mantissa(char c) {
    if (is_digit(c)) {
      digit(c);
      return true;
    }
    if (c == '.' && !point_) {
      point_ = true;
      return true;
    }
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      exp_present_ = true;
      state_ = State::kExpSign;
      return true;
    }
    if (c == '+' || c == '-') {  // an exponent written as a bare sign
      exp_present_ = true;
      exp_negative_ = c == '-';
      state_ = State::kExpDigits;
      return true;
    }
    return false;
  }

  bool exponent_digit(char c) {
    if (!is_digit(c)) return false;
    exp_digit_seen_ = true;
    if (exp_value_ < 100000) exp_value_ = exp_value_ * 10 + (c - '0');
    return true;
  }

  State state_ = State::kSign;
  char digits_[48];
  std::size_t ndigits_ = 0;
  long exponent_ = 0;
  bool negative_ = false;
  bool point_ = false;
  long after_point_ = 0;
  bool exp_present_ = false;
  bool exp_negative_ = false;
  bool exp_digit_seen_ = false;
  long exp_value_ = 0;
  char text_[sizeof digits_ + 32];
};

}  // namespace

bool read_f(std::string_view field, int d, float& value, FieldFault& fault) {
  RealScan scan;
  if (!scan.scan(field)) {
    fault.kind = FieldFault::Kind::kNotNumber;
    return false;
  }
  if (scan.exponent_unfinished()) {
    fault.kind = FieldFault::Kind::kExponent;
    return false;
  }
  const char* decimal = scan.decimal(d);
  // A zero is a zero whatever its sign ("-0.000" reads as 0.0): a negative
  // zero would turn the angle of a later polar conversion by 360 degrees.
  // Any other value goes from its decimal to double (correctly rounded by
  // strtod), then to float: two roundings, as libf2c makes them, so that a
  // file reads to the same floats with either.
  value = *decimal == '\0' ? 0.0f : static_cast<float>(std::strtod(decimal, nullptr));
  return true;
}

}  // namespace kestro
