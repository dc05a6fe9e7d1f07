// Faults on the factorised network against a model of the test's own: the
// nodal admittance matrices written from the physics of each element and
// solved by dense LU with partial pivoting in double precision, the fault
// currents from the sequence networks connected as each fault type
// connects them, the bus voltages from the transfer impedances, the branch
// currents from the voltage differences.  Phase shifts turn the sequence
// quantities but keep their moduli, so the model compares moduli there.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "fault/fault_computation.h"
#include "fault_fixtures.h"
#include "network/bus_numbering.h"
#include "network/factorised_network.h"
#include "network/sequence_inversion.h"
#include "network/sequence_matrices.h"
#include "study/large_case.h"
#include "study/workspace.h"

namespace kestro::testing {
namespace {

// The admittance matrix of one sequence, factorised in place (rows swapped
// as the pivots are chosen), and solved for unit currents.
class DenseModel {
 public:
  explicit DenseModel(int n) : n_(n), a_(static_cast<std::size_t>(n) * n), perm_(n) {}

  void add(int i, int j, cd y) { at(i - 1, j - 1) += y; }

  void factorise() {
    for (int r = 0; r < n_; ++r) perm_[r] = r;
    for (int c = 0; c < n_; ++c) {
      int p = c;
      for (int r = c + 1; r < n_; ++r) {
        if (std::abs(at(r, c)) > std::abs(at(p, c))) p = r;
      }
      if (p != c) {
        for (int j = 0; j < n_; ++j) std::swap(at(p, j), at(c, j));
        std::swap(perm_[p], perm_[c]);
      }
      const cd pivot = at(c, c);
      for (int r = c + 1; r < n_; ++r) {
        const cd f = at(r, c) / pivot;
        if (f == 0.0) continue;
        at(r, c) = f;
        for (int j = c + 1; j < n_; ++j) at(r, j) -= f * at(c, j);
      }
    }
  }

  // z[b] for bus b (from 1): the voltages of a unit current into bus k.
  std::vector<cd> column(int k) const {
    std::vector<cd> x(static_cast<std::size_t>(n_));
    for (int r = 0; r < n_; ++r) x[r] = perm_[r] == k - 1 ? 1.0 : 0.0;
    for (int r = 0; r < n_; ++r) {
      for (int j = 0; j < r; ++j) x[r] -= at(r, j) * x[j];
    }
    for (int r = n_ - 1; r >= 0; --r) {
      for (int j = r + 1; j < n_; ++j) x[r] -= at(r, j) * x[j];
      x[r] /= at(r, r);
    }
    std::vector<cd> z(static_cast<std::size_t>(n_) + 1);
    for (int b = 1; b <= n_; ++b) z[b] = x[b - 1];
    return z;
  }

 private:
  cd& at(int i, int j) { return a_[static_cast<std::size_t>(i) * n_ + j]; }
  const cd& at(int i, int j) const { return a_[static_cast<std::size_t>(i) * n_ + j]; }

  int n_;
  std::vector<cd> a_;
  std::vector<int> perm_;
};

bool grounded(const ConnectionCode& c) { return c == std::string_view("YN"); }
bool delta(const ConnectionCode& c) { return c == std::string_view("D "); }

// The three sequence networks of a case whose buses are numbered.  A bus
// with no zero-sequence connection at all is given a tiny admittance to
// ground (it is open in that sequence).
struct SequenceModels {
  DenseModel zero, positive, negative;

  explicit SequenceModels(const CaseData& d)
      : zero(d.bus_count), positive(d.bus_count), negative(d.bus_count) {
    const auto series = [](DenseModel& m, int f, int t, cd y) {
      m.add(f, f, y);
      m.add(t, t, y);
      m.add(f, t, -y);
      m.add(t, f, -y);
    };
    std::vector<bool> touched(static_cast<std::size_t>(d.bus_count) + 1, false);
    const int branches = d.line_count + d.transformer_count;
    for (int e = 1; e <= branches; ++e) {
      const int f = d.from_bus[e];
      const int t = d.to_bus[e];
      series(positive, f, t, 1.0 / wide(d.z1[e]));
      series(negative, f, t, 1.0 / wide(d.z1[e]));
      const cd y0 = 1.0 / wide(d.z0[e]);
      const bool line = e <= d.line_count;
      if (line || (grounded(d.conn_from[e]) && grounded(d.conn_to[e]))) {
        series(zero, f, t, y0);
        touched[f] = touched[t] = true;
      } else if (grounded(d.conn_from[e]) && delta(d.conn_to[e])) {
        zero.add(f, f, y0);
        touched[f] = true;
      } else if (delta(d.conn_from[e]) && grounded(d.conn_to[e])) {
        zero.add(t, t, y0);
        touched[t] = true;
      }
    }
    for (int g = branches + 1; g <= d.element_count(); ++g) {
      const int b = d.from_bus[g];
      positive.add(b, b, 1.0 / wide(d.z1[g]));
      negative.add(b, b, 1.0 / wide(d.z2[g]));
      if (grounded(d.conn_from[g])) {
        zero.add(b, b, 1.0 / wide(d.z0[g]));
        touched[b] = true;
      }
    }
    for (int b = 1; b <= d.bus_count; ++b) {
      if (!touched[b]) zero.add(b, b, cd(1e-10, 1e-10));
    }
    zero.factorise();
    positive.factorise();
    negative.factorise();
  }
};

// One fault by the model: the sequence currents into the fault, the bus
// voltages and the branch currents of each sequence (unturned).
struct ModelFault {
  cd i0, i1, i2;
  std::vector<cd> v0, v1, v2;
  std::vector<cd> b0, b1, b2;  // branch currents from the first end
};

ModelFault model_fault(const CaseData& d, const SequenceModels& m, int k, int type, cd zf) {
  ModelFault f;
  const std::vector<cd> c0 = m.zero.column(k);
  const std::vector<cd> c1 = m.positive.column(k);
  const std::vector<cd> c2 = m.negative.column(k);
  const cd z0 = c0[k], z1 = c1[k], z2 = c2[k];
  const cd e = d.prefault_voltage;
  switch (type) {
    case 1:  // three-phase: the positive network through Zf
      f.i1 = e / (z1 + zf);
      break;
    case 2:  // line to line: positive and negative in series through Zf
      f.i1 = e / (z1 + z2 + zf);
      f.i2 = -f.i1;
      break;
    case 3: {  // double line to ground: negative parallel to zero + 3 Zf
      const cd zp = z2 * (z0 + 3.0 * zf) / (z2 + z0 + 3.0 * zf);
      f.i1 = e / (z1 + zp);
      const cd v = e - z1 * f.i1;  // the positive-sequence voltage at the fault
      f.i2 = -v / z2;
      f.i0 = -v / (z0 + 3.0 * zf);
      break;
    }
    default:  // single line to ground: the three in series through 3 Zf
      f.i1 = e / (z1 + z2 + z0 + 3.0 * zf);
      f.i2 = f.i0 = f.i1;
  }
  const std::size_t n = static_cast<std::size_t>(d.bus_count) + 1;
  f.v0.assign(n, 0.0);
  f.v1.assign(n, 0.0);
  f.v2.assign(n, 0.0);
  for (int b = 1; b <= d.bus_count; ++b) {
    f.v1[b] = e - c1[b] * f.i1;
    f.v2[b] = -c2[b] * f.i2;
    f.v0[b] = -c0[b] * f.i0;
  }
  const int branches = d.line_count + d.transformer_count;
  f.b0.assign(static_cast<std::size_t>(branches) + 1, 0.0);
  f.b1 = f.b2 = f.b0;
  for (int e2 = 1; e2 <= branches; ++e2) {
    const int a = d.from_bus[e2], b = d.to_bus[e2];
    f.b1[e2] = (f.v1[a] - f.v1[b]) / wide(d.z1[e2]);
    f.b2[e2] = (f.v2[a] - f.v2[b]) / wide(d.z1[e2]);
    f.b0[e2] = (f.v0[a] - f.v0[b]) / wide(d.z0[e2]);
  }
  return f;
}

// Within a millionth of the value (at least of 1 pu): a thousand times
// finer than the report prints, far coarser than single precision stores.
void expect_near_model(double got, double want, const char* what, int index) {
  EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << what << " " << index;
}

void expect_complex_near(Complex got, cd want, const char* what) {
  expect_near_model(got.re, want.real(), what, 0);
  expect_near_model(got.im, want.imag(), what, 0);
}

void compare_with_model(const CaseData& d, const FaultResults& r, const ModelFault& f) {
  expect_complex_near(r.fault_i0, f.i0, "I0 into the fault");
  expect_complex_near(r.fault_i1, f.i1, "I1 into the fault");
  expect_complex_near(r.fault_i2, f.i2, "I2 into the fault");
  for (int b = 1; b <= d.bus_count; ++b) {
    expect_near_model(modulus(r.bus_v0[b]), std::abs(f.v0[b]), "|V0| at bus", b);
    expect_near_model(modulus(r.bus_v1[b]), std::abs(f.v1[b]), "|V1| at bus", b);
    expect_near_model(modulus(r.bus_v2[b]), std::abs(f.v2[b]), "|V2| at bus", b);
  }
  for (const int e : d.branch_range()) {
    expect_near_model(modulus(r.i1_from[e]), std::abs(f.b1[e]), "|I1| of branch", e);
    expect_near_model(modulus(r.i2_from[e]), std::abs(f.b2[e]), "|I2| of branch", e);
  }
  for (const int e : d.line_range()) {
    expect_near_model(modulus(r.i0_from[e]), std::abs(f.b0[e]), "|I0| of line", e);
  }
}

// A meshed grid of rows x columns buses (lines of 0.2-2 pu, a grounded
// machine every `machine_every` buses), and for every tenth grid bus a
// spur through a transformer, the windings cycling through D-YN, YN-YN,
// YN-D and Y-YN (whose far bus is open in the zero sequence).
std::unique_ptr<CaseData> grid_case(int rows, int columns, int machine_every) {
  std::vector<BranchRow> lines;
  std::vector<BranchRow> transformers;
  std::vector<GeneratorRow> machines;
  const int grid = rows * columns;
  std::uint32_t seed = 12345;
  const auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  const auto bus = [columns](int r, int c) { return r * columns + c + 1; };
  const auto line = [&](int a, int b) {
    const float x1 = 0.2f + 1.8f * next();
    lines.push_back({a, b, "", "", {0.3f * x1, 3.0f * x1}, {0.1f * x1, x1}});
  };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (c + 1 < columns) line(bus(r, c), bus(r, c + 1));
      if (r + 1 < rows) line(bus(r, c), bus(r + 1, c));
    }
  }
  const char* windings[][2] = {{"D ", "YN"}, {"YN", "YN"}, {"YN", "D "}, {"Y ", "YN"}};
  int spur = grid;
  for (int b = 10; b <= grid; b += 10) {
    const auto& w = windings[(b / 10) % 4];
    transformers.push_back({b, ++spur, w[0], w[1], {0.0f, 0.08f}, {0.0f, 0.1f}});
  }
  for (int b = 1; b <= grid; b += machine_every) {
    machines.push_back({b, "YN", {0.0f, 0.05f}, {0.002f, 0.2f}, {0.002f, 0.18f}});
  }
  return make_case(spur, lines, transformers, machines);
}

// Faults at the grid's corner, its middle, the far bus of a D-YN spur, a
// bus open in the zero sequence, each fault type, with and without a fault
// impedance.
TEST(FactorisedNetwork, FaultsOfAThousandBusNetworkAgreeWithTheModel) {
  const std::unique_ptr<CaseData> data = grid_case(25, 40, 97);
  ASSERT_GE(data->bus_count, 1000);
  FactorisedNetwork network;
  const SingularNetworks singular = network.factorise(*data);
  ASSERT_FALSE(singular.zero || singular.positive || singular.negative);
  const SequenceModels model(*data);
  const int spur_d_yn = 1000 + 4;  // from grid bus 40: windings[0], D-YN
  const int spur_y_yn = 1000 + 3;  // from grid bus 30: windings[3], Y-YN
  struct Fault {
    int bus;
    int type;
    cd zf;
  };
  const Fault faults[] = {{1, 1, 0.0},        {1, 4, 0.0},        {513, 2, 0.0},
                          {513, 3, {0.05, 0.1}}, {spur_d_yn, 4, 0.0}, {spur_d_yn, 3, 0.0},
                          {spur_y_yn, 4, 0.0}, {777, 4, {0.1, 0.0}}};
  WorkspacePtr ws = zeroed_workspace();
  ImpedanceColumns columns;
  for (const Fault& f : faults) {
    SCOPED_TRACE("bus " + std::to_string(f.bus) + " type " + std::to_string(f.type));
    const FaultSpec spec{f.type, f.bus, static_cast<float>(f.zf.real()),
                         static_cast<float>(f.zf.imag())};
    compute_fault_on_network(*data, network, spec, columns, ws->results);
    EXPECT_TRUE(ws->results.results_finite);
    compare_with_model(*data, ws->results,
                       model_fault(*data, model, f.bus, f.type, wide(Complex{spec.fault_r, spec.fault_x})));
  }
}

// A very stiff bus (a source of j1E-5 pu) beside branches of 1 to 10 pu:
// the Thevenin resistance there (2E-12 pu, the branches' resistance seen
// through the source) is lost by the single-precision elimination, which
// prints 0, and kept by the factorised network; and a transformer feeding
// a bus with nothing beyond carries no current, where the dense path shows
// a residue.
TEST(FactorisedNetwork, AStiffNetworkAgreesWithTheModel) {
  std::vector<BranchRow> lines;
  for (int b = 1; b < 20; ++b) {
    const float x = 1.0f + static_cast<float>(b % 10);
    lines.push_back({b, b + 1, "", "", {0.2f * x, 3.0f * x}, {0.1f * x, x}});
    if (b + 5 <= 20) lines.push_back({b, b + 5, "", "", {0.3f * x, 3.0f * x}, {0.2f * x, x}});
  }
  const std::vector<BranchRow> transformers = {{10, 21, "D ", "YN", {0.0f, 1.0f}, {0.0f, 1.0f}}};
  const std::vector<GeneratorRow> machines = {
      {1, "YN", {0.0f, 1e-5f}, {0.0f, 1e-5f}, {0.0f, 1e-5f}},
      {20, "YN", {0.0f, 0.1f}, {0.01f, 0.2f}, {0.01f, 0.2f}}};
  const std::unique_ptr<CaseData> data = make_case(21, lines, transformers, machines);
  FactorisedNetwork network;
  network.factorise(*data);
  const SequenceModels model(*data);
  WorkspacePtr ws = zeroed_workspace();
  ImpedanceColumns columns;
  const int transformer = data->transformer_range().first;
  for (const int bus : {1, 2, 6, 15}) {
    for (const int type : {1, 4}) {
      SCOPED_TRACE("bus " + std::to_string(bus) + " type " + std::to_string(type));
      compute_fault_on_network(*data, network, FaultSpec{type, bus, 0.0f, 0.0f}, columns,
                               ws->results);
      const ModelFault f = model_fault(*data, model, bus, type, 0.0);
      compare_with_model(*data, ws->results, f);
      // The Thevenin impedance to a part in a million, its resistance too.
      const cd z1 = model.positive.column(bus)[bus];
      EXPECT_NEAR(ws->results.thevenin_z1.re, z1.real(), 1e-6 * std::abs(z1));
      EXPECT_NEAR(ws->results.thevenin_z1.im, z1.imag(), 1e-6 * std::abs(z1));
      EXPECT_LT(modulus(ws->results.i1_from[transformer]), 1e-6f);
    }
  }

  // At the stiff bus, the resistance to a part in ten thousand on the
  // factorised network; the dense path misses it altogether.
  const double r_stiff = model.positive.column(1)[1].real();
  ASSERT_GT(r_stiff, 0.0);
  compute_fault_on_network(*data, network, FaultSpec{1, 1, 0.0f, 0.0f}, columns, ws->results);
  EXPECT_NEAR(ws->results.thevenin_z1.re, r_stiff, 1e-4 * r_stiff);
  WorkspacePtr dense = zeroed_workspace();
  dense->data = *data;
  assemble_sequence_matrices(dense->data);
  invert_sequence_matrices(dense->data);
  compute_fault(dense->data, FaultSpec{1, 1, 0.0f, 0.0f}, dense->results);
  EXPECT_GT(std::fabs(dense->results.thevenin_z1.re - r_stiff), 0.1 * r_stiff);
}

}  // namespace
}  // namespace kestro::testing
