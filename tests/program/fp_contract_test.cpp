// The build rounds every product and every sum on its own: the compiler may
// not fuse a * b + c into one multiply-add, which rounds once and so changes
// last digits between processors that have the instruction and those that
// have not.  The functions below are compiled for a processor with fused
// multiply-add, with the flags of the whole build; where the build lets the
// compiler fuse, they give the once-rounded values.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace kestro::testing {
namespace {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KESTRO_FMA_TARGET __attribute__((target("fma"), noinline))
bool cpu_has_fma() { return __builtin_cpu_supports("fma"); }
#elif defined(__GNUC__)
// AArch64 and POWER have the instruction in their base set.
#define KESTRO_FMA_TARGET __attribute__((noinline))
bool cpu_has_fma() { return true; }
#else
#define KESTRO_FMA_TARGET
bool cpu_has_fma() { return false; }
#endif

KESTRO_FMA_TARGET double product_plus(double a, double b, double c) { return a * b + c; }
KESTRO_FMA_TARGET float product_plus_f(float a, float b, float c) { return a * b + c; }
// Imaginary part of (a + j b)(c - j d).
KESTRO_FMA_TARGET double times_conjugate_im(double a, double b, double c, double d) {
  return b * c - a * d;
}

void skip_unless_checkable() {
  if (!cpu_has_fma()) GTEST_SKIP() << "this processor has no fused multiply-add";
  // With x87 excess precision the product is not rounded to double anyway.
  if (FLT_EVAL_METHOD != 0) GTEST_SKIP() << "expressions evaluated in wider precision";
}

TEST(NoContraction, ProductIsRoundedBeforeTheSum) {
  skip_unless_checkable();
  // (1 + 2^-27)(1 - 2^-27) = 1 - 2^-54 exactly, which rounds to 1: the sum
  // with -1 is then 0.  Fused, the result is the exact -2^-54.
  volatile double a = 1.0 + std::ldexp(1.0, -27);
  volatile double b = 1.0 - std::ldexp(1.0, -27);
  volatile double c = -1.0;
  ASSERT_EQ(std::fma(a, b, c), -std::ldexp(1.0, -54));  // the inputs tell the two apart
  EXPECT_EQ(product_plus(a, b, c), 0.0);

  // The same in single precision: 1 - 2^-26 rounds to 1.
  volatile float af = 1.0f + std::ldexp(1.0f, -13);
  volatile float bf = 1.0f - std::ldexp(1.0f, -13);
  volatile float cf = -1.0f;
  ASSERT_EQ(std::fma(af, bf, cf), -std::ldexp(1.0f, -26));
  EXPECT_EQ(product_plus_f(af, bf, cf), 0.0f);
}

TEST(NoContraction, ComplexTimesItsConjugateIsReal) {
  skip_unless_checkable();
  // z times its own conjugate: the two products are equal and cancel
  // exactly when both are rounded; fusing one of them leaves the rounding
  // error of the other, 2^-54 here.
  volatile double re = 1.0 + std::ldexp(1.0, -27);
  volatile double im = 1.0 + std::ldexp(1.0, -27);
  EXPECT_EQ(times_conjugate_im(re, im, re, im), 0.0);
}

}  // namespace
}  // namespace kestro::testing
