#include "network/invert_matrix.h"

#include <cstddef>

namespace kestro {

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
bool invert_matrix(Complex* matrix, int leading_dim, int order) {
  const int n = order;
  auto a = [matrix, leading_dim](int i, int j) -> Complex& {
    return matrix[(i - 1) + static_cast<std::ptrdiff_t>(leading_dim) * (j - 1)];
  };

  for (int i = 1; i <= n; ++i) {
    a(i, i).re = static_cast<float>(static_cast<long double>(a(i, i).re) + 1.0L);
  }

  for (int j = 1; j <= n; ++j) {
    const Complex p{static_cast<float>(static_cast<long double>(a(j, j).re) - 1.0L), a(j, j).im};
    // No pivot search: a zero pivot ends the elimination, the matrix left as
    // the pivots taken so far have made it (diagonal still shifted).
    if (modulus(p) == 0.0f) return false;

    const Wide pivot(p);
    for (int k = 1; k <= n; ++k) a(j, k) = (Wide(a(j, k)) / pivot).stored();

    for (int i = 1; i <= n; ++i) {
      if (i == j) continue;
      const Wide t(a(i, j));
      for (int k = 1; k <= n; ++k) a(i, k) = (Wide(a(i, k)) - t * Wide(a(j, k))).stored();
    }
  }

  for (int i = 1; i <= n; ++i) {
    a(i, i).re = static_cast<float>(static_cast<long double>(a(i, i).re) - 1.0L);
  }
  return true;
}

}  // namespace kestro
