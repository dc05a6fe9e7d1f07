// Small networks for the fault tests, built straight into a CaseData: bus
// names "B1", "B2", ..., the element table in the order lines,
// transformers, generators, and (on request) the three impedance matrices
// computed in double precision by the test itself, so that the fault code
// is exercised without the network stage.
#pragma once

#include <cstdio>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "model/case_data.h"

namespace kestro::testing {

using cd = std::complex<double>;

struct BranchRow {
  int from;
  int to;
  const char* conn_from;  // transformers only
  const char* conn_to;
  Complex z0;
  Complex z1;
};

struct GeneratorRow {
  int bus;
  const char* conn;
  Complex z0;
  Complex z1;
  Complex z2;
};

inline cd wide(Complex z) { return {z.re, z.im}; }
inline Complex narrow(cd z) { return {static_cast<float>(z.real()), static_cast<float>(z.imag())}; }

// A zero-filled workspace (as at program start) holding the given network.
inline std::unique_ptr<CaseData> make_case(int buses, const std::vector<BranchRow>& lines,
                                           const std::vector<BranchRow>& transformers,
                                           const std::vector<GeneratorRow>& generators,
                                           int clock_index = 1, float prefault = 1.0f) {
  auto data = std::make_unique<CaseData>();
  data->bus_count = buses;
  data->line_count = static_cast<int>(lines.size());
  data->transformer_count = static_cast<int>(transformers.size());
  data->generator_count = static_cast<int>(generators.size());
  data->yd_clock_index = clock_index;
  data->prefault_voltage = prefault;
  for (int n = 1; n <= buses; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "B%d", n);
    data->bus_name[n].assign(name);
  }
  int e = 0;
  for (const BranchRow& l : lines) {
    ++e;
    data->from_bus[e] = l.from;
    data->to_bus[e] = l.to;
    data->z0[e] = l.z0;
    data->z1[e] = l.z1;
    data->z2[e] = l.z1;
  }
  for (const BranchRow& t : transformers) {
    ++e;
    data->from_bus[e] = t.from;
    data->to_bus[e] = t.to;
    data->conn_from[e].assign(t.conn_from);
    data->conn_to[e].assign(t.conn_to);
    data->z0[e] = t.z0;
    data->z1[e] = t.z1;
  }
  for (const GeneratorRow& g : generators) {
    ++e;
    data->from_bus[e] = g.bus;
    data->to_bus[e] = 0;
    data->conn_from[e].assign(g.conn);
    data->z0[e] = g.z0;
    data->z1[e] = g.z1;
    data->z2[e] = g.z2;
  }
  return data;
}

using DoubleMatrix = std::vector<std::vector<cd>>;  // [row][column], from 0

// Inverse by Gauss-Jordan elimination with partial pivoting.
inline DoubleMatrix inverse(DoubleMatrix a) {
  const std::size_t n = a.size();
  DoubleMatrix inv(n, std::vector<cd>(n));
  for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < n; ++r) {
      if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
    }
    std::swap(a[p], a[c]);
    std::swap(inv[p], inv[c]);
    const cd pivot = a[c][c];
    for (std::size_t j = 0; j < n; ++j) {
      a[c][j] /= pivot;
      inv[c][j] /= pivot;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const cd f = a[r][c];
      for (std::size_t j = 0; j < n; ++j) {
        a[r][j] -= f * a[c][j];
        inv[r][j] -= f * inv[c][j];
      }
    }
  }
  return inv;
}

struct DoubleNetwork {
  DoubleMatrix z0, z1, z2;  // nodal impedance matrices
};

// The nodal admittance matrices of the network from the physics of each
// element: series branches for lines and transformers, shunts for the
// generators, the zero-sequence path of a transformer by its windings
// (through for grounded wye on both sides, to ground on the grounded-wye
// side of a wye-delta, none otherwise), a tiny admittance to ground for a
// bus with no zero-sequence path at all.  Inverted in double precision.
inline DoubleNetwork network_impedances(const CaseData& d) {
  const std::size_t n = static_cast<std::size_t>(d.bus_count);
  DoubleMatrix y0(n, std::vector<cd>(n)), y1 = y0, y2 = y0;
  auto series = [](DoubleMatrix& y, int f, int t, cd adm) {
    const std::size_t i = static_cast<std::size_t>(f - 1), j = static_cast<std::size_t>(t - 1);
    y[i][i] += adm;
    y[j][j] += adm;
    y[i][j] -= adm;
    y[j][i] -= adm;
  };
  auto shunt = [](DoubleMatrix& y, int b, cd adm) {
    y[static_cast<std::size_t>(b - 1)][static_cast<std::size_t>(b - 1)] += adm;
  };
  const int branches = d.line_count + d.transformer_count;
  for (int e = 1; e <= branches; ++e) {
    const int f = d.from_bus[e], t = d.to_bus[e];
    series(y1, f, t, 1.0 / wide(d.z1[e]));
    series(y2, f, t, 1.0 / wide(d.z1[e]));
    const cd y0e = 1.0 / wide(d.z0[e]);
    if (e <= d.line_count) {
      series(y0, f, t, y0e);
      continue;
    }
    const bool gf = d.conn_from[e] == std::string_view("YN");
    const bool gt = d.conn_to[e] == std::string_view("YN");
    const bool df = d.conn_from[e] == std::string_view("D ");
    const bool dt = d.conn_to[e] == std::string_view("D ");
    if (gf && gt) series(y0, f, t, y0e);
    if (gf && dt) shunt(y0, f, y0e);
    if (df && gt) shunt(y0, t, y0e);
  }
  for (int g = branches + 1; g <= d.element_count(); ++g) {
    const int b = d.from_bus[g];
    shunt(y1, b, 1.0 / wide(d.z1[g]));
    shunt(y2, b, 1.0 / wide(d.z2[g]));
    if (d.conn_from[g] == std::string_view("YN")) shunt(y0, b, 1.0 / wide(d.z0[g]));
  }
  for (std::size_t i = 0; i < n; ++i) {
    bool empty = true;
    for (std::size_t j = 0; j < n; ++j) empty = empty && y0[i][j] == 0.0;
    if (empty) y0[i][i] = cd(1e-10, 1e-10);
  }
  return {inverse(y0), inverse(y1), inverse(y2)};
}

// Stores the impedance matrices in the workspace, each entry rounded once
// to single precision, as the network stage leaves them.
inline DoubleNetwork fill_impedance_matrices(CaseData& d) {
  DoubleNetwork net = network_impedances(d);
  for (int i = 1; i <= d.bus_count; ++i) {
    for (int j = 1; j <= d.bus_count; ++j) {
      const std::size_t r = static_cast<std::size_t>(i - 1), c = static_cast<std::size_t>(j - 1);
      d.seq_matrix_0.at(i, j) = narrow(net.z0[r][c]);
      d.seq_matrix_1.at(i, j) = narrow(net.z1[r][c]);
      d.seq_matrix_2.at(i, j) = narrow(net.z2[r][c]);
    }
  }
  return net;
}

// The three-bus example case as the case reader and the bus numbering leave
// it: BARRA1 (the generator's bus) 1, BARRA2 2, BARRA3 3; the line
// BARRA2-BARRA3, the transformer BARRA1 (delta) - BARRA2 (grounded wye,
// neutral reactance 0.01), the generator at BARRA1 (neutral reactance
// 0.02); clock index 1, prefault voltage 1.  Impedance matrices included.
inline std::unique_ptr<CaseData> prepared_example() {
  auto sum3 = [](float own, float n1, float n2) {
    return static_cast<float>(static_cast<long double>(own) + 3.0L * n1 + 3.0L * n2);
  };
  auto data = make_case(3, {{2, 3, "", "", {0.06f, 0.45f}, {0.02f, 0.15f}}},
                        {{1, 2, "D ", "YN", {0.0f, sum3(0.08f, 0.0f, 0.01f)}, {0.0f, 0.08f}}},
                        {{1, "YN", {0.0f, sum3(0.05f, 0.02f, 0.0f)}, {0.0f, 0.2f}, {0.0f, 0.15f}}});
  data->bus_name[1].assign("BARRA1");
  data->bus_name[2].assign("BARRA2");
  data->bus_name[3].assign("BARRA3");
  fill_impedance_matrices(*data);
  return data;
}

}  // namespace kestro::testing
