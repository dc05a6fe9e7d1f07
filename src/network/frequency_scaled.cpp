#include "network/frequency_scaled.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace kestro {

namespace {

using Cx = std::complex<double>;

// A bus that has a row in the matrix (0 is the reference node).
bool has_row(std::int32_t bus, int order) { return bus >= 1 && bus <= order; }

// A square complex matrix, column by column, entries counted from 1.
class Matrix {
 public:
  explicit Matrix(int order)
      : order_(order),
        entries_(static_cast<std::size_t>(order) * static_cast<std::size_t>(order)) {}
  int order() const { return order_; }
  Cx& at(int i, int j) {
    return entries_[static_cast<std::size_t>(i - 1) +
                    static_cast<std::size_t>(order_) * static_cast<std::size_t>(j - 1)];
  }

 private:
  int order_;
  std::vector<Cx> entries_;
};

Cx scaled(Complex z, double ratio) {
  return {static_cast<double>(z.re), static_cast<double>(z.im) * ratio};
}

void add_shunt(Matrix& y, std::int32_t d, Cx admittance) {
  if (has_row(d, y.order())) y.at(d, d) += admittance;
}

void add_series(Matrix& y, std::int32_t d, std::int32_t e, Cx admittance) {
  add_shunt(y, d, admittance);
  add_shunt(y, e, admittance);
  if (!has_row(d, y.order()) || !has_row(e, y.order())) return;
  y.at(d, e) -= admittance;
  y.at(e, d) -= admittance;
}

// A transformer of turns ratio t: y / t^2 at its first winding's bus, y at
// its second's, -y / t between them.
void add_tapped_series(Matrix& y, std::int32_t d, std::int32_t e, Cx admittance, double t) {
  if (t == 1.0) {
    add_series(y, d, e, admittance);
    return;
  }
  add_shunt(y, d, admittance / (t * t));
  add_shunt(y, e, admittance);
  if (!has_row(d, y.order()) || !has_row(e, y.order())) return;
  y.at(d, e) -= admittance / t;
  y.at(e, d) -= admittance / t;
}

// The nodal admittance matrix of the scaled positive-sequence network;
// false when an element's admittance is not a finite number.
bool assemble(const CaseData& data, double ratio, Matrix& y) {
  for (const int k : data.branch_range()) {
    const Cx a = 1.0 / scaled(data.z1[k], ratio);
    if (!std::isfinite(a.real()) || !std::isfinite(a.imag())) return false;
    add_tapped_series(y, data.from_bus[k], data.to_bus[k], a, data.ratio_of(k));
  }
  for (const int k : data.generator_range()) {
    if (is_zero(data.z1[k])) continue;
    const Cx a = 1.0 / scaled(data.z1[k], ratio);
    if (!std::isfinite(a.real()) || !std::isfinite(a.imag())) return false;
    add_shunt(y, data.from_bus[k], a);
  }
  return true;
}

// y := its LU factors in place, rows exchanged for the largest pivot of
// each column (`rows` records them); false on a zero pivot.
bool factorise(Matrix& y, std::vector<int>& rows) {
  const int n = y.order();
  rows.resize(static_cast<std::size_t>(n) + 1);
  for (int j = 1; j <= n; ++j) {
    int pivot = j;
    for (int i = j + 1; i <= n; ++i) {
      if (std::abs(y.at(i, j)) > std::abs(y.at(pivot, j))) pivot = i;
    }
    rows[static_cast<std::size_t>(j)] = pivot;
    if (y.at(pivot, j) == Cx{}) return false;
    if (pivot != j) {
      for (int k = 1; k <= n; ++k) std::swap(y.at(j, k), y.at(pivot, k));
    }
    for (int i = j + 1; i <= n; ++i) {
      const Cx factor = y.at(i, j) / y.at(j, j);
      y.at(i, j) = factor;
      for (int k = j + 1; k <= n; ++k) y.at(i, k) -= factor * y.at(j, k);
    }
  }
  return true;
}

// Entry k of the solution of Y z = e_k: the driving-point impedance of bus k.
Cx driving_point(Matrix& lu, const std::vector<int>& rows, int k) {
  const int n = lu.order();
  std::vector<Cx> z(static_cast<std::size_t>(n) + 1);
  z[static_cast<std::size_t>(k)] = 1.0;
  auto v = [&z](int i) -> Cx& { return z[static_cast<std::size_t>(i)]; };
  for (int j = 1; j <= n; ++j) std::swap(v(j), v(rows[static_cast<std::size_t>(j)]));
  for (int i = 2; i <= n; ++i) {
    for (int j = 1; j < i; ++j) v(i) -= lu.at(i, j) * v(j);
  }
  for (int i = n; i >= 1; --i) {
    for (int j = i + 1; j <= n; ++j) v(i) -= lu.at(i, j) * v(j);
    v(i) /= lu.at(i, i);
  }
  return v(k);
}

}  // namespace

std::optional<std::vector<std::complex<double>>> scaled_thevenin_impedances(const CaseData& data,
                                                                            double ratio) {
  const int n = data.bus_rows();
  Matrix y(n);
  if (!assemble(data, ratio, y)) return std::nullopt;
  std::vector<int> rows;
  if (!factorise(y, rows)) return std::nullopt;
  std::vector<Cx> z(static_cast<std::size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) {
    const Cx zk = driving_point(y, rows, k);
    if (!std::isfinite(zk.real()) || !std::isfinite(zk.imag())) return std::nullopt;
    z[static_cast<std::size_t>(k)] = zk;
  }
  return z;
}

}  // namespace kestro
