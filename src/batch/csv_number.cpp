#include "batch/csv_number.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace kestro {

namespace {

// The powers of ten 10^p, p from kFirstPower to kLastPower, each as a
// 64-bit significand t and a binary exponent b: 10^p = t * 2^b * (1 + e),
// 2^63 <= t < 2^64, t the nearest integer, so that |e| <= 2^-64.  Worked
// out with exact rational arithmetic (t = round(10^p / 2^b)).
struct Power {
  std::uint64_t significand;
  int exponent;
};
constexpr int kFirstPower = -32;
constexpr int kLastPower = 55;
constexpr Power kPowers[] = {
    {0xcfb11ead453994bau, -170},  // 1e-32
    {0x81ceb32c4b43fcf5u, -166},  // 1e-31
    {0xa2425ff75e14fc32u, -163},  // 1e-30
    {0xcad2f7f5359a3b3eu, -160},  // 1e-29
    {0xfd87b5f28300ca0eu, -157},  // 1e-28
    {0x9e74d1b791e07e48u, -153},  // 1e-27
    {0xc612062576589ddbu, -150},  // 1e-26
    {0xf79687aed3eec551u, -147},  // 1e-25
    {0x9abe14cd44753b53u, -143},  // 1e-24
    {0xc16d9a0095928a27u, -140},  // 1e-23
    {0xf1c90080baf72cb1u, -137},  // 1e-22
    {0x971da05074da7befu, -133},  // 1e-21
    {0xbce5086492111aebu, -130},  // 1e-20
    {0xec1e4a7db69561a5u, -127},  // 1e-19
    {0x9392ee8e921d5d07u, -123},  // 1e-18
    {0xb877aa3236a4b449u, -120},  // 1e-17
    {0xe69594bec44de15bu, -117},  // 1e-16
    {0x901d7cf73ab0acd9u, -113},  // 1e-15
    {0xb424dc35095cd80fu, -110},  // 1e-14
    {0xe12e13424bb40e13u, -107},  // 1e-13
    {0x8cbccc096f5088ccu, -103},  // 1e-12
    {0xafebff0bcb24aaffu, -100},  // 1e-11
    {0xdbe6fecebdedd5bfu, -97},  // 1e-10
    {0x89705f4136b4a597u, -93},  // 1e-9
    {0xabcc77118461cefdu, -90},  // 1e-8
    {0xd6bf94d5e57a42bcu, -87},  // 1e-7
    {0x8637bd05af6c69b6u, -83},  // 1e-6
    {0xa7c5ac471b478423u, -80},  // 1e-5
    {0xd1b71758e219652cu, -77},  // 1e-4
    {0x83126e978d4fdf3bu, -73},  // 1e-3
    {0xa3d70a3d70a3d70au, -70},  // 1e-2
    {0xcccccccccccccccdu, -67},  // 1e-1
    {0x8000000000000000u, -63},  // 1e0
    {0xa000000000000000u, -60},  // 1e1
    {0xc800000000000000u, -57},  // 1e2
    {0xfa00000000000000u, -54},  // 1e3
    {0x9c40000000000000u, -50},  // 1e4
    {0xc350000000000000u, -47},  // 1e5
    {0xf424000000000000u, -44},  // 1e6
    {0x9896800000000000u, -40},  // 1e7
    {0xbebc200000000000u, -37},  // 1e8
    {0xee6b280000000000u, -34},  // 1e9
    {0x9502f90000000000u, -30},  // 1e10
    {0xba43b74000000000u, -27},  // 1e11
    {0xe8d4a51000000000u, -24},  // 1e12
    {0x9184e72a00000000u, -20},  // 1e13
    {0xb5e620f480000000u, -17},  // 1e14
    {0xe35fa931a0000000u, -14},  // 1e15
    {0x8e1bc9bf04000000u, -10},  // 1e16
    {0xb1a2bc2ec5000000u, -7},  // 1e17
    {0xde0b6b3a76400000u, -4},  // 1e18
    {0x8ac7230489e80000u, 0},  // 1e19
    {0xad78ebc5ac620000u, 3},  // 1e20
    {0xd8d726b7177a8000u, 6},  // 1e21
    {0x878678326eac9000u, 10},  // 1e22
    {0xa968163f0a57b400u, 13},  // 1e23
    {0xd3c21bcecceda100u, 16},  // 1e24
    {0x84595161401484a0u, 20},  // 1e25
    {0xa56fa5b99019a5c8u, 23},  // 1e26
    {0xcecb8f27f4200f3au, 26},  // 1e27
    {0x813f3978f8940984u, 30},  // 1e28
    {0xa18f07d736b90be5u, 33},  // 1e29
    {0xc9f2c9cd04674edfu, 36},  // 1e30
    {0xfc6f7c4045812296u, 39},  // 1e31
    {0x9dc5ada82b70b59eu, 43},  // 1e32
    {0xc5371912364ce305u, 46},  // 1e33
    {0xf684df56c3e01bc7u, 49},  // 1e34
    {0x9a130b963a6c115cu, 53},  // 1e35
    {0xc097ce7bc90715b3u, 56},  // 1e36
    {0xf0bdc21abb48db20u, 59},  // 1e37
    {0x96769950b50d88f4u, 63},  // 1e38
    {0xbc143fa4e250eb31u, 66},  // 1e39
    {0xeb194f8e1ae525fdu, 69},  // 1e40
    {0x92efd1b8d0cf37beu, 73},  // 1e41
    {0xb7abc627050305aeu, 76},  // 1e42
    {0xe596b7b0c643c719u, 79},  // 1e43
    {0x8f7e32ce7bea5c70u, 83},  // 1e44
    {0xb35dbf821ae4f38cu, 86},  // 1e45
    {0xe0352f62a19e306fu, 89},  // 1e46
    {0x8c213d9da502de45u, 93},  // 1e47
    {0xaf298d050e4395d7u, 96},  // 1e48
    {0xdaf3f04651d47b4cu, 99},  // 1e49
    {0x88d8762bf324cd10u, 103},  // 1e50
    {0xab0e93b6efee0054u, 106},  // 1e51
    {0xd5d238a4abe98068u, 109},  // 1e52
    {0x85a36366eb71f041u, 113},  // 1e53
    {0xa70c3c40a64e6c52u, 116},  // 1e54
    {0xd0cf4b50cfe20766u, 119},  // 1e55
};
static_assert(sizeof kPowers / sizeof kPowers[0] == kLastPower - kFirstPower + 1);

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The nine significant digits n (10^8 <= n < 10^9) at `out`: the first
// digit, then four pairs from two halves of four digits, so that the
// divisions do not wait on one another.
void nine_digits(char* out, std::uint32_t n) {
  const std::uint32_t first = n / 100000000u;
  const std::uint32_t rest = n - first * 100000000u;
  const std::uint32_t high = rest / 10000u;
  const std::uint32_t low = rest - high * 10000u;
  out[0] = static_cast<char>('0' + first);
  std::memcpy(out + 1, kDigitPairs + (high / 100u) * 2, 2);
  std::memcpy(out + 3, kDigitPairs + (high % 100u) * 2, 2);
  std::memcpy(out + 5, kDigitPairs + (low / 100u) * 2, 2);
  std::memcpy(out + 7, kDigitPairs + (low % 100u) * 2, 2);
}

// The product m * t, exact in two 64-bit words, shifted right by r
// (0 < r < 128), when what is left fits 64 bits.
std::uint64_t product_shifted(std::uint32_t m, std::uint64_t t, int r) {
  const std::uint64_t low = m * (t & 0xffffffffu);  // below 2^56
  const std::uint64_t high = m * (t >> 32);          // below 2^56
  const std::uint64_t w0 = (high << 32) + low;
  const std::uint64_t w1 = (high >> 32) + (w0 < low ? 1u : 0u);
  if (r >= 64) return w1 >> (r - 64);
  return (w1 << (64 - r)) | (w0 >> r);
}

// The nine-digit significand of |x| = m * 2^e2 (m > 0) and its decimal
// exponent: |x| = n * 10^(k - 8) rounded to nearest, 10^8 <= n < 10^9.
// False when the exact value may lie on or next to a tie between two
// significands, which the library then decides.
//
// Why it is exact.  For a decimal exponent k, with p = 8 - k, the scaled
// value is V = m * 10^p * 2^e2; the table gives 10^p = t * 2^b * (1 + e),
// so A = m * t * 2^(e2 + b) = V * (1 + e), where m * t < 2^88 is exact in
// two words.  A pass is taken only when the integer part I of A is from
// 10^8 to 10^9 - 1; then V < 10^9 + 1 < 2^30 and |A - V| <= V * 2^-64 <
// 2^-34.  The fraction of A is kept to 32 bits, cut: f / 2^32 with
// f / 2^32 <= frac(A) < (f + 1) / 2^32.  So V - I lies within
// (f / 2^32 - 2^-34, (f + 1) / 2^32 + 2^-34): below one half when
// f <= 2^31 - 2, above it when f >= 2^31 + 1, and next to I or I + 1
// both round to the same integer.  That integer is the correctly rounded
// significand, which is what "%.9g" prints; f = 2^31 - 1 or 2^31 (V may
// be a tie, or too near one to tell) is left to the library.
//   The first k tried is floor(L * 78913 / 2^18), L = floor(log2 |x|),
// the decimal exponent of |x| or one less (78913 / 2^18 is log10(2) to
// 2.6e-6); a significand that comes out with ten digits (or eight) moves k
// by one.  One rounded up to 10^9 is 10^8 with the next exponent, as the
// library carries it.
bool significand_of(std::uint32_t m, int e2, std::uint32_t& n, int& k) {
  const int log2 = e2 + (31 - std::countl_zero(m));
  k = (log2 * 78913) >> 18;
  for (int tries = 0; tries < 3; ++tries) {
    const Power& power = kPowers[8 - k - kFirstPower];
    // A = m * t * 2^-shift, with m * t >= 2^63: a shift below 33 makes A
    // at least 2^31, ten digits at least.
    const int shift = -(e2 + power.exponent);
    if (shift < 33) {
      ++k;
      continue;
    }
    const std::uint64_t whole = product_shifted(m, power.significand, shift);
    if (whole >= 1000000000u) {
      ++k;
      continue;
    }
    if (whole < 100000000u) {
      --k;
      continue;
    }
    const auto f =
        static_cast<std::uint32_t>(product_shifted(m, power.significand, shift - 32));
    constexpr std::uint32_t kHalf = 0x80000000u;
    if (f == kHalf || f == kHalf - 1) return false;
    n = static_cast<std::uint32_t>(whole) + (f > kHalf ? 1u : 0u);
    if (n == 1000000000u) {
      n = 100000000u;
      ++k;
    }
    return true;
  }
  return false;
}

// The "%.9g" text of n * 10^(k - 8): fixed notation for an exponent from
// -4 to 8, otherwise d.dddddddde+XX; trailing zeros of the fraction
// dropped, and the point with them when no fraction is left.
char* write_significand(char* out, std::uint32_t n, int k) {
  char digits[9];
  nine_digits(digits, n);
  int used = 9;
  while (used > 1 && digits[used - 1] == '0') --used;
  if (k >= -4 && k < 9) {
    if (k >= 0) {
      const int before_point = k + 1;
      std::memcpy(out, digits, static_cast<std::size_t>(before_point));
      out += before_point;
      if (used > before_point) {
        *out++ = '.';
        std::memcpy(out, digits + before_point, static_cast<std::size_t>(used - before_point));
        out += used - before_point;
      }
      return out;
    }
    *out++ = '0';
    *out++ = '.';
    for (int z = -1; z > k; --z) *out++ = '0';
    std::memcpy(out, digits, static_cast<std::size_t>(used));
    return out + used;
  }
  *out++ = digits[0];
  if (used > 1) {
    *out++ = '.';
    std::memcpy(out, digits + 1, static_cast<std::size_t>(used - 1));
    out += used - 1;
  }
  *out++ = 'e';
  *out++ = k < 0 ? '-' : '+';
  const int e = k < 0 ? -k : k;
  std::memcpy(out, kDigitPairs + e * 2, 2);  // |k| <= 45
  return out + 2;
}

}  // namespace

char* nine_digit_text_of_library(char* out, float value) {
  return std::to_chars(out, out + kNineDigitRoom, value, std::chars_format::general, 9).ptr;
}

char* nine_digit_text(char* out, float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t biased = (bits >> 23) & 0xffu;
  std::uint32_t m = bits & 0x7fffffu;
  if (biased == 0xffu) return nine_digit_text_of_library(out, value);  // NaN, infinity
  char* at = out;
  if ((bits >> 31) != 0) *at++ = '-';
  if (biased == 0 && m == 0) {
    *at++ = '0';
    return at;
  }
  int e2 = -149;  // a subnormal: m * 2^-149
  if (biased != 0) {
    m |= 0x800000u;
    e2 = static_cast<int>(biased) - 150;
  }
  std::uint32_t n = 0;
  int k = 0;
  if (!significand_of(m, e2, n, k)) return nine_digit_text_of_library(out, value);
  return write_significand(at, n, k);
}

}  // namespace kestro
