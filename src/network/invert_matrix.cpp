#include "network/invert_matrix.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestro {

namespace {

// The update of one entry by a pivot step, a := a - t x, computed in
// extended precision from the stored operands and rounded once; each part
// is stored where it belongs (Wide(a) - t * x, part by part).
inline void eliminate(Complex& a, const Wide& t, const Wide& x) {
  const Wide d = Wide(a) - t * x;
  a.re = static_cast<float>(d.re);
  a.im = static_cast<float>(d.im);
}

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kExponent = 0x7f800000u;

bool is_finite(float v) { return (std::bit_cast<std::uint32_t>(v) & kExponent) != kExponent; }
bool is_finite(Complex z) { return is_finite(z.re) && is_finite(z.im); }

// A part that an update by an exact zero could change: minus zero, since
// -0 - (-0) is +0, or a non-finite value, which the arithmetic may hand
// back with other bits (a signalling NaN comes back quiet).
bool is_fragile(float v) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  return bits == kSignBit || (bits & kExponent) == kExponent;
}
bool is_fragile(Complex z) { return is_fragile(z.re) || is_fragile(z.im); }

// Whether an entry just written may be fragile, with one comparison a
// part: a superset of is_fragile.  The magnitude's bits less those of the
// smallest normal float, modulo 2^32, are below 0x7f000000 exactly for the
// normal finite values; zeros and subnormals (every minus zero among them),
// infinities and NaNs fall outside.  A +0 written marks its column as well,
// which costs only a look at entries that need none.
bool may_be_fragile(Complex z) {
  constexpr std::uint32_t kMagnitude = 0x7fffffffu;
  constexpr std::uint32_t kSmallestNormal = 0x00800000u;
  constexpr std::uint32_t kNormalSpan = 0x7f000000u;
  const std::uint32_t re = std::bit_cast<std::uint32_t>(z.re) & kMagnitude;
  const std::uint32_t im = std::bit_cast<std::uint32_t>(z.im) & kMagnitude;
  return ((re - kSmallestNormal >= kNormalSpan) | (im - kSmallestNormal >= kNormalSpan)) != 0;
}

}  // namespace

// Gauss-Jordan elimination in place, pivots taken in their natural order.
//
// Every diagonal entry is held shifted by +1 while the pivots are taken.
// With the working value w(j, j) = a(j, j) - 1 as pivot p, dividing the
// whole pivot row by p leaves 1 + 1/p on its diagonal, and eliminating
// column j from row i with t = a(i, j) leaves a(i, j) - t * (1 + 1/p), that
// is -t/p.  These are exactly the entries of column j of the inverse, so the
// pivot row and column need no separate bookkeeping; the shift of row i's
// own diagonal passes through every update untouched and is removed at the
// end.
//
// A nodal admittance matrix is sparse, and much of it stays so while the
// pivots are taken (buses of other sections never meet, a radial feeder
// fills in little), so most updates a(i, k) - t x have t = a(i, j) or
// x = a(j, k) exactly zero.  Such an update is skipped where it provably
// leaves the stored bits as they are:
//   - with t = (+-0, +-0) and x finite, or x = (+-0, +-0) and t finite,
//     each of the four products of t x is a zero, and so is each part of
//     t x (a sum or difference of zeros);
//   - a stored part a minus a zero is a itself, exactly, when a is finite
//     and not zero, or +0 (+0 - (+-0) is +0): rounding a float held in
//     extended precision back to float gives its own bits;
//   - it is not, or need not be, when a is -0 (-0 - (-0) is +0) or not
//     finite; those entries ("fragile") are updated as always.
// So an update is made in full unless t and x are both finite and one of
// them is zero, and then only if the entry is fragile.  Each entry of a
// step depends on its own old value, on t taken before the step and on the
// pivot row, which the step does not change, so the entries may be visited
// column by column (the order the matrix is stored in) and every stored
// result is the one the plain row-by-row elimination gives.  A column
// known to hold no fragile entry needs no look at its skipped entries; the
// mark is conservative: set by the first fragile entry found before the
// steps, by the pivot row's division, or by any update that writes a value
// that may be fragile, and never cleared.
bool invert_matrix(Complex* matrix, int leading_dim, int order) {
  const int n = order;
  if (n <= 0) return true;
  const std::ptrdiff_t ld = leading_dim;
  auto a = [matrix, ld](int i, int j) -> Complex& {
    return matrix[(i - 1) + ld * (j - 1)];
  };

  for (int i = 1; i <= n; ++i) {
    a(i, i).re = static_cast<float>(static_cast<long double>(a(i, i).re) + 1.0L);
  }

  std::vector<char> fragile_column(static_cast<std::size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) {
    for (int i = 1; i <= n; ++i) {
      if (is_fragile(a(i, k))) fragile_column[k] = 1;
    }
  }

  // The multipliers t of a step as stored (a float widens exactly, where
  // it is used), and the rows by their multiplier: finite and not zero
  // (updated wherever x is not zero), zero (updated only where x is not
  // finite) and not finite (updated everywhere); a fragile entry is
  // updated whatever its t and x.
  std::vector<Complex> t(static_cast<std::size_t>(n) + 1);
  std::vector<int> nonzero_rows, zero_rows, wild_rows;
  nonzero_rows.reserve(n);
  zero_rows.reserve(n);
  wild_rows.reserve(n);

  for (int j = 1; j <= n; ++j) {
    const Complex p{static_cast<float>(static_cast<long double>(a(j, j).re) - 1.0L), a(j, j).im};
    // No pivot search: a zero pivot ends the elimination, the matrix left as
    // the pivots taken so far have made it (diagonal still shifted).
    if (modulus(p) == 0.0f) return false;

    const Wide pivot(p);
    for (int k = 1; k <= n; ++k) {
      a(j, k) = (Wide(a(j, k)) / pivot).stored();
      if (is_fragile(a(j, k))) fragile_column[k] = 1;
    }

    nonzero_rows.clear();
    zero_rows.clear();
    wild_rows.clear();
    for (int i = 1; i <= n; ++i) {
      if (i == j) continue;
      const Complex ti = a(i, j);
      t[i] = ti;
      if (!is_finite(ti)) {
        wild_rows.push_back(i);
      } else if (is_zero(ti)) {
        zero_rows.push_back(i);
      } else {
        nonzero_rows.push_back(i);
      }
    }

    for (int k = 1; k <= n; ++k) {
      Complex* column = &a(1, k) - 1;  // column[i] is a(i, k)
      const Complex xk = a(j, k);
      const Wide x(xk);
      bool wrote_fragile = false;
      auto update = [&](int i) {
        eliminate(column[i], Wide(t[i]), x);
        wrote_fragile |= may_be_fragile(column[i]);
      };
      auto update_if_fragile = [&](int i) {
        if (is_fragile(column[i])) update(i);
      };

      if (!is_finite(xk)) {
        for (int i = 1; i <= n; ++i) {
          if (i != j) update(i);
        }
      } else if (is_zero(xk)) {
        for (const int i : wild_rows) update(i);
        if (fragile_column[k] != 0) {
          for (const int i : nonzero_rows) update_if_fragile(i);
          for (const int i : zero_rows) update_if_fragile(i);
        }
      } else {
        for (const int i : nonzero_rows) update(i);
        for (const int i : wild_rows) update(i);
        if (fragile_column[k] != 0) {
          for (const int i : zero_rows) update_if_fragile(i);
        }
      }
      if (wrote_fragile) fragile_column[k] = 1;
    }
  }

  for (int i = 1; i <= n; ++i) {
    a(i, i).re = static_cast<float>(static_cast<long double>(a(i, i).re) - 1.0L);
  }
  return true;
}

}  // namespace kestro
