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
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "case/data_listing.h"
#include "case_fixture.h"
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
    const FaultSpec fault_spec{f.type, f.bus, static_cast<float>(f.zf.real()),
                               static_cast<float>(f.zf.imag())};
    compute_fault_on_network(*data, network, fault_spec, columns, ws->results);
    EXPECT_TRUE(ws->results.results_finite);
    compare_with_model(
        *data, ws->results,
        model_fault(*data, model, f.bus, f.type,
                    wide(Complex{fault_spec.fault_r, fault_spec.fault_x})));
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


// ---------------------------------------------------------------------------
// A large network with every kind of plant the case file describes: lines
// with shunt capacitance, transformers with clock indices and turns ratios
// of their own, an earthing transformer, a three-winding unit.  The case is
// written as a file and read as a study reads it; the model is built from
// the generator's own element list, not from the case as read.

// Values written with four decimals, as the program stores them.
double stored4(double v) { return static_cast<float>(std::round(v * 1e4) / 1e4); }
cd stored4(cd z) { return {stored4(z.real()), stored4(z.imag())}; }

struct PlantLine {
  std::string from, to;
  cd z0, z1;
  double b1 = 0.0, b0 = 0.0;
};
struct PlantTransformer {
  std::string from, to, conn_from, conn_to;
  cd z0, z1;
  int clock = -1;      // -1: the header's
  double ratio = 1.0;  // first winding to second
};
struct PlantMachine {
  std::string bus;
  cd z0, z1, z2;
};
struct PlantEarthing {
  std::string bus;
  cd z0, zn;
};
// A three-winding unit: windings 1-3 and the pairwise impedances 12, 13, 23.
struct PlantUnit {
  std::string bus[3], conn[3];
  int clock2 = 0, clock3 = 1;
  cd z1[3], z0[3], zn[3];
};

struct Plant {
  std::vector<PlantLine> lines;
  std::vector<PlantTransformer> transformers;
  std::vector<PlantMachine> machines;
  std::vector<PlantEarthing> earthing;
  std::vector<PlantUnit> units;
  int buses = 0;  // without the star points
};

std::string value7(double v) {
  char field[16];
  std::snprintf(field, sizeof field, "%7.4f", v);
  return field;
}
std::string values7(std::initializer_list<cd> zs) {
  std::string out;
  for (const cd z : zs) out += value7(z.real()) + value7(z.imag());
  return out;
}
std::string name6(const std::string& n) { return n + std::string(6 - n.size(), ' '); }
std::string code2(const std::string& c) { return c.size() == 1 ? c + " " : c; }

std::string case_text(const Plant& p) {
  int settings = 0;
  for (const PlantTransformer& t : p.transformers) settings += t.clock >= 0 || t.ratio != 1.0;
  char header[96];
  std::snprintf(header, sizeof header, "%6d%6zu%6zu%6zu%6d  1.0000%6d%6zu%6zu\n", p.buses,
                p.lines.size(), p.transformers.size(), p.machines.size(), 1, settings,
                p.earthing.size(), p.units.size());
  std::string text = "RED GRANDE CON TODA LA PLANTA\nPRUEBA\n";
  text += "    NB    NL    NT    NG    IH  V(PU)    NA    NZ    N3\n";
  text += header;
  text += "LINEAS\n";
  for (const PlantLine& l : p.lines) {
    text += name6(l.from) + name6(l.to) + std::string(12, ' ') +
            values7({l.z0, l.z1, cd(l.b1, l.b0)}) + "\n";
  }
  text += "TRANSFORMADORES\n";
  for (const PlantTransformer& t : p.transformers) {
    text += name6(t.from) + name6(t.to) + " " + code2(t.conn_from) + " " + code2(t.conn_to) +
            " " + values7({t.z0, t.z1, 0.0, 0.0}) + "\n";
  }
  text += "GENERADORES\n";
  for (const PlantMachine& m : p.machines) {
    text += name6(m.bus) + std::string(7, ' ') + "YN    " + values7({m.z0, m.z1, m.z2, 0.0}) +
            "\n";
  }
  if (settings > 0) text += "AJUSTES DE TRANSFORMADORES\n";
  for (const PlantTransformer& t : p.transformers) {
    if (t.clock < 0 && t.ratio == 1.0) continue;
    char rest[32];
    std::snprintf(rest, sizeof rest, " %2s %s", t.clock < 0 ? "" : std::to_string(t.clock).c_str(),
                  t.ratio == 1.0 ? "" : value7(t.ratio).c_str());
    text += name6(t.from) + name6(t.to) + rest + "\n";
  }
  if (!p.earthing.empty()) text += "TRAFOS DE PUESTA A TIERRA\n";
  for (const PlantEarthing& e : p.earthing) {
    text += name6(e.bus) + std::string(13, ' ') + values7({e.z0, e.zn}) + "\n";
  }
  if (!p.units.empty()) text += "TRAFOS DE TRES DEVANADOS\n";
  for (const PlantUnit& u : p.units) {
    char clocks[16];
    std::snprintf(clocks, sizeof clocks, " %2d %2d", u.clock2, u.clock3);
    text += name6(u.bus[0]) + name6(u.bus[1]) + name6(u.bus[2]) + " " + code2(u.conn[0]) + " " +
            code2(u.conn[1]) + " " + code2(u.conn[2]) + clocks +
            values7({u.z1[0], u.z1[1], u.z1[2]}) + "\n";
    text += std::string(19, ' ') + values7({u.z0[0], u.z0[1], u.z0[2]}) + "\n";
    text += std::string(19, ' ') + values7({u.zn[0], u.zn[1], u.zn[2]}) + "\n";
  }
  return text;
}

// A meshed grid of 11 x 10 buses (lines of 0.2-2 pu, every third with
// shunt capacitance; three grounded machines), and at every tenth grid bus
// a spur: a transformer to a bus S.., then a line with capacitance to R...
// The spurs' windings cycle through YN-YN (ratios 0.965 and 1.05), YN-D
// (its delta side grounded only by the line's capacitance, or only by an
// earthing transformer; one with a ratio of 1.03, one of clock 11), Y-YN
// (clock 4) and D-YN (clocks 11 and 5).  A 132/33/11 kV-like unit, YN yn0
// d1, hangs from grid bus 55, a line with capacitance beyond its second
// winding.
Plant large_plant() {
  Plant p;
  std::uint32_t seed = 271828;
  const auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
  };
  const auto grid = [](int r, int c) {
    char n[8];
    std::snprintf(n, sizeof n, "G%03d", r * 10 + c + 1);
    return std::string(n);
  };
  int count = 0;
  const auto line = [&](const std::string& a, const std::string& b) {
    const double x1 = 0.2 + 1.8 * next();
    PlantLine l{a, b, stored4(cd(0.3 * x1, 3.0 * x1)), stored4(cd(0.1 * x1, x1))};
    if (++count % 3 == 0) {
      l.b1 = stored4(0.02 + 0.08 * next());
      l.b0 = stored4(0.6 * l.b1);
    }
    p.lines.push_back(l);
  };
  for (int r = 0; r < 11; ++r) {
    for (int c = 0; c < 10; ++c) {
      if (c + 1 < 10) line(grid(r, c), grid(r, c + 1));
      if (r + 1 < 11) line(grid(r, c), grid(r + 1, c));
    }
  }
  for (int i = 1; i <= 11; ++i) {
    const std::string from = "G" + std::string(i * 10 < 100 ? "0" : "") + std::to_string(i * 10);
    const std::string spur = (i < 10 ? "S0" : "S") + std::to_string(i);
    const std::string end = (i < 10 ? "R0" : "R") + std::to_string(i);
    PlantTransformer t{from, spur, "", "", stored4(cd(0.002, 0.09)), stored4(cd(0.002, 0.08))};
    switch (i % 4) {
      case 1:
        t.conn_from = "YN", t.conn_to = "YN";
        t.ratio = i == 1 ? 0.965 : i == 5 ? 1.05 : 1.0;
        break;
      case 2:
        t.conn_from = "YN", t.conn_to = "D";
        if (i == 6) t.ratio = 1.03;
        if (i == 10) t.clock = 11;
        break;
      case 3:
        t.conn_from = "Y", t.conn_to = "YN";
        if (i == 3) t.clock = 4;
        break;
      default:
        t.conn_from = "D", t.conn_to = "YN";
        t.clock = i == 4 ? 11 : 5;
    }
    p.transformers.push_back(t);
    PlantLine l{spur, end, stored4(cd(0.09, 0.3)), stored4(cd(0.03, 0.1))};
    l.b1 = stored4(0.04 + 0.01 * i);
    // The earthing transformer alone grounds spur 2.
    l.b0 = i == 2 ? 0.0 : stored4(0.6 * l.b1);
    p.lines.push_back(l);
  }
  p.lines.push_back({"T33", "T33B", stored4(cd(0.12, 0.4)), stored4(cd(0.04, 0.12)), 0.05, 0.03});
  for (const char* bus : {"G001", "G050", "G097"}) {
    p.machines.push_back({bus, cd(0.0, 0.05), cd(0.002, 0.2), cd(0.002, 0.18)});
  }
  p.earthing.push_back({"S02", cd(0.0, 0.05), cd(0.02, 0.0)});
  PlantUnit u;
  u.bus[0] = "G055", u.bus[1] = "T33", u.bus[2] = "T11";
  u.conn[0] = "YN", u.conn[1] = "YN", u.conn[2] = "D";
  u.z1[0] = cd(0.002, 0.2), u.z1[1] = cd(0.003, 0.3), u.z1[2] = cd(0.0016, 0.16);
  u.z0[0] = cd(0.0018, 0.18), u.z0[1] = cd(0.0027, 0.27), u.z0[2] = cd(0.0014, 0.144);
  u.zn[1] = cd(0.0, 0.01);
  p.units.push_back(u);
  p.buses = 110 + 22 + 3;
  return p;
}

// The plant's sequence networks, written from the physics of each element.
// A branch is a two-port: the currents into it from its first and second
// ends are I = Y [dV_first, dV_second] (the changes the fault makes to the
// voltages: before it the network carries no current).
struct TwoPort {
  int a, b;  // bus numbers, 0 for the reference node
  cd yaa, yab, yba, ybb;
};

struct PlantModel {
  // By sequence (0, 1, 2): every branch's two-port, in the case's branch
  // order (lines, transformers, then the unit's three windings from its
  // star point), and the shunts to ground at one bus.
  std::vector<TwoPort> branches[3];
  std::vector<std::vector<TwoPort>> shunts;  // by sequence, as two-ports to bus 0
  std::vector<cd> earthing_z;
  std::vector<int> earthing_bus;
  std::unique_ptr<DenseModel> net[3];
  // The phase shift of every winding pair: the angle in degrees by which
  // the positive-sequence quantities of `lead` lead those of `from`.
  struct Shift {
    int from, lead;
    double degrees;
  };
  std::vector<Shift> shifts;

  PlantModel(const Plant& p, const CaseData& d) : shunts(3) {
    const int n = d.bus_count;
    const auto bus = [&d](const std::string& name) {
      BusName b;
      b.assign(name.c_str());
      return d.bus_named(b);
    };
    const auto series = [](int a, int b, cd y) { return TwoPort{a, b, y, -y, -y, y}; };
    // A transformer t : 1 at its first winding with y on the second side.
    const auto tapped = [](int a, int b, cd y, double t) {
      return TwoPort{a, b, y / (t * t), -y / t, -y / t, y};
    };
    const auto open = [](int a, int b) { return TwoPort{a, b, 0.0, 0.0, 0.0, 0.0}; };
    const auto ground = [](int a, cd y) { return TwoPort{a, 0, y, 0.0, 0.0, 0.0}; };
    for (const PlantLine& l : p.lines) {
      const int a = bus(l.from), b = bus(l.to);
      const cd y1(0.0, stored4(l.b1) / 2.0), y0(0.0, stored4(l.b0) / 2.0);
      TwoPort s1 = series(a, b, 1.0 / l.z1);
      s1.yaa += y1;
      s1.ybb += y1;
      TwoPort s0 = series(a, b, 1.0 / l.z0);
      s0.yaa += y0;
      s0.ybb += y0;
      branches[1].push_back(s1);
      branches[2].push_back(s1);
      branches[0].push_back(s0);
    }
    const auto zero_sequence = [&](int a, int b, const std::string& from, const std::string& to,
                                   cd y0, double t) {
      if (from == "YN" && to == "YN") return tapped(a, b, y0, t);
      if (from == "YN" && to == "D") return TwoPort{a, b, y0 / (t * t), 0.0, 0.0, 0.0};
      if (from == "D" && to == "YN") return TwoPort{a, b, 0.0, 0.0, 0.0, y0};
      return open(a, b);
    };
    // From a delta to a wye the wye leads by clock x 30 degrees, from a wye
    // to a delta the delta lags by as much; between windings of one kind
    // the second leads by its own clock (none without one).
    const auto shift = [](const std::string& from, const std::string& to, int clock, bool own) {
      const bool delta_from = from == "D", delta_to = to == "D";
      if (delta_from == delta_to) return own ? 30.0 * clock : 0.0;
      return delta_from ? 30.0 * clock : -30.0 * clock;
    };
    for (const PlantTransformer& t : p.transformers) {
      const int a = bus(t.from), b = bus(t.to);
      const bool own = t.clock >= 0;
      shifts.push_back({a, b, shift(t.conn_from, t.conn_to, own ? t.clock : 1, own)});
      const double ratio = static_cast<float>(t.ratio);
      branches[1].push_back(tapped(a, b, 1.0 / t.z1, ratio));
      branches[2].push_back(tapped(a, b, 1.0 / t.z1, ratio));
      branches[0].push_back(zero_sequence(a, b, t.conn_from, t.conn_to, 1.0 / t.z0, ratio));
    }
    for (std::size_t i = 0; i < p.units.size(); ++i) {
      const PlantUnit& u = p.units[i];
      const int star = d.bus_named(star_bus_name(static_cast<int>(i) + 1));
      // The star's branches from the pairwise impedances 12, 13, 23.
      const auto arm = [](const cd* z, int w) {
        const cd z12 = stored4(z[0]), z13 = stored4(z[1]), z23 = stored4(z[2]);
        return w == 0 ? (z12 + z13 - z23) / 2.0
                      : w == 1 ? (z12 + z23 - z13) / 2.0 : (z13 + z23 - z12) / 2.0;
      };
      // The star point stands in the frame of winding 1.
      shifts.push_back({star, bus(u.bus[0]), 0.0});
      shifts.push_back({star, bus(u.bus[1]), shift(u.conn[0], u.conn[1], u.clock2, true)});
      shifts.push_back({star, bus(u.bus[2]), shift(u.conn[0], u.conn[2], u.clock3, true)});
      for (int w = 0; w < 3; ++w) {
        const int b = bus(u.bus[w]);
        branches[1].push_back(series(star, b, 1.0 / arm(u.z1, w)));
        branches[2].push_back(series(star, b, 1.0 / arm(u.z1, w)));
        const cd y0 = 1.0 / (arm(u.z0, w) + 3.0 * stored4(u.zn[w]));
        // A YN winding passes the zero sequence to the star, a delta
        // drains it to ground there, a Y blocks it.
        branches[0].push_back(u.conn[w] == "YN"  ? series(star, b, y0)
                              : u.conn[w] == "D" ? TwoPort{star, b, y0, 0.0, 0.0, 0.0}
                                                 : open(star, b));
      }
    }
    for (const PlantMachine& m : p.machines) {
      const int b = bus(m.bus);
      shunts[0].push_back(ground(b, 1.0 / stored4(m.z0)));
      shunts[1].push_back(ground(b, 1.0 / stored4(m.z1)));
      shunts[2].push_back(ground(b, 1.0 / stored4(m.z2)));
    }
    for (const PlantEarthing& e : p.earthing) {
      earthing_bus.push_back(bus(e.bus));
      earthing_z.push_back(stored4(e.z0) + 3.0 * stored4(e.zn));
      shunts[0].push_back(ground(earthing_bus.back(), 1.0 / earthing_z.back()));
    }
    for (int s = 0; s < 3; ++s) {
      net[s] = std::make_unique<DenseModel>(n);
      std::vector<bool> touched(static_cast<std::size_t>(n) + 1, false);
      const auto stamp = [&](const TwoPort& t) {
        const auto add = [&](int i, int j, cd y) {
          if (i == 0 || j == 0 || y == 0.0) return;
          net[s]->add(i, j, y);
          touched[i] = touched[j] = true;
        };
        add(t.a, t.a, t.yaa);
        add(t.a, t.b, t.yab);
        add(t.b, t.a, t.yba);
        add(t.b, t.b, t.ybb);
      };
      for (const TwoPort& t : branches[s]) stamp(t);
      for (const TwoPort& t : shunts[s]) stamp(t);
      // A bus with no path at all in a sequence (the delta tertiary's, in
      // the zero sequence) is open there.
      for (int b = 1; b <= n; ++b) {
        if (!touched[b]) net[s]->add(b, b, cd(1e-10, 1e-10));
      }
      net[s]->factorise();
    }
  }
};

struct PlantFault {
  cd i[3];                      // into the fault, by sequence
  std::vector<cd> v[3];         // bus voltages
  std::vector<cd> from[3], to[3];  // branch end currents
  std::vector<cd> earthing;     // zero-sequence current of each earthing transformer
};

PlantFault plant_fault(const CaseData& d, const PlantModel& m, int k, int type, cd zf) {
  const std::vector<cd> c0 = m.net[0]->column(k), c1 = m.net[1]->column(k),
                        c2 = m.net[2]->column(k);
  const cd z0 = c0[k], z1 = c1[k], z2 = c2[k];
  const cd e = d.prefault_voltage;
  PlantFault f;
  switch (type) {
    case 1:
      f.i[1] = e / (z1 + zf);
      break;
    case 2:
      f.i[1] = e / (z1 + z2 + zf);
      f.i[2] = -f.i[1];
      break;
    case 3: {
      const cd zp = z2 * (z0 + 3.0 * zf) / (z2 + z0 + 3.0 * zf);
      f.i[1] = e / (z1 + zp);
      const cd v = e - z1 * f.i[1];
      f.i[2] = -v / z2;
      f.i[0] = -v / (z0 + 3.0 * zf);
      break;
    }
    default:
      f.i[0] = f.i[1] = f.i[2] = e / (z1 + z2 + z0 + 3.0 * zf);
  }
  const std::vector<cd>* col[3] = {&c0, &c1, &c2};
  for (int s = 0; s < 3; ++s) {
    std::vector<cd> dv(static_cast<std::size_t>(d.bus_count) + 1, 0.0);
    f.v[s].assign(dv.size(), 0.0);
    for (int b = 1; b <= d.bus_count; ++b) {
      dv[b] = -(*col[s])[b] * f.i[s];
      f.v[s][b] = (s == 1 ? e : 0.0) + dv[b];
    }
    for (const TwoPort& t : m.branches[s]) {
      f.from[s].push_back(t.yaa * dv[t.a] + t.yab * dv[t.b]);
      f.to[s].push_back(t.yba * dv[t.a] + t.ybb * dv[t.b]);
    }
    if (s == 0) {
      for (std::size_t x = 0; x < m.earthing_bus.size(); ++x) {
        f.earthing.push_back(dv[m.earthing_bus[x]] / m.earthing_z[x]);
      }
    }
  }
  return f;
}

// The turn of every bus's sequence quantities as the report gives them,
// referred to the faulted bus k: e^(j phi) with phi the angle by which the
// bus leads k (lines join buses of one frame; the grid of lines is the
// only loop).
std::vector<cd> bus_turns(const CaseData& d, const PlantModel& m, int k) {
  std::vector<double> angle(static_cast<std::size_t>(d.bus_count) + 1, 0.0);
  std::vector<bool> known(angle.size(), false);
  known[k] = true;
  for (bool more = true; more;) {
    more = false;
    const auto reach = [&](int a, int b, double lead) {
      if (known[a] && !known[b]) {
        angle[b] = angle[a] + lead;
        known[b] = more = true;
      } else if (known[b] && !known[a]) {
        angle[a] = angle[b] - lead;
        known[a] = more = true;
      }
    };
    for (const int e : d.line_range()) reach(d.from_bus[e], d.to_bus[e], 0.0);
    for (const PlantModel::Shift& s : m.shifts) reach(s.from, s.lead, s.degrees);
  }
  std::vector<cd> turn(angle.size());
  for (std::size_t b = 0; b < angle.size(); ++b) {
    turn[b] = std::polar(1.0, angle[b] * std::numbers::pi / 180.0);
  }
  return turn;
}

// Kirchhoff's current law at every bus, the star point included, in each
// sequence: what leaves through the branch ends, the earthing transformers
// and the fault is what the machines supply.  Every current at a bus is in
// that bus's frame, so the sums hold whatever the clocks.
void expect_currents_balance(const CaseData& d, const FaultResults& r, int fault_bus) {
  const Complex* from[3] = {r.i0_from, r.i1_from, r.i2_from};
  const Complex* to[3] = {r.i0_to, r.i1_to, r.i2_to};
  const Complex fault[3] = {r.fault_i0, r.fault_i1, r.fault_i2};
  for (int s = 0; s < 3; ++s) {
    std::vector<cd> leaving(static_cast<std::size_t>(d.bus_count) + 1, 0.0);
    std::vector<double> scale(leaving.size(), 1.0);
    const auto add = [&](int b, Complex i) {
      leaving[b] += wide(i);
      scale[b] += modulus(i);
    };
    for (const int e : d.branch_range()) {
      add(d.from_bus[e], from[s][e]);
      add(d.to_bus[e], to[s][e]);
    }
    for (const int g : d.generator_range()) {
      add(d.from_bus[g], Complex{-from[s][g].re, -from[s][g].im});
    }
    if (s == 0) {
      for (int x = 1; x <= d.earthing_rows(); ++x) add(d.earthing_bus[x], r.earthing_i0[x]);
    }
    add(fault_bus, fault[s]);
    for (int b = 1; b <= d.bus_count; ++b) {
      EXPECT_LT(std::abs(leaving[b]), 1e-6 * scale[b])
          << "sequence " << s << ", bus " << d.bus_name[b].view();
    }
  }
}

TEST(FactorisedNetwork, ALargePlantAgreesWithTheModelAndItsCurrentsBalance) {
  const Plant plant = large_plant();
  CaseFixture f(case_text(plant), {}, true);
  ASSERT_TRUE(f.opened());
  FactorisedNetwork network;
  bool factorised = false;
  const std::optional<Refusal> refusal = load_and_prepare_any_case(
      f.io(), f.data(), accept_section, CaseAdjustment{}, false, network, factorised);
  ASSERT_FALSE(refusal) << refusal->message;
  const CaseData& d = f.data();
  ASSERT_TRUE(factorised);
  ASSERT_EQ(d.bus_count, plant.buses + 1);  // the star point
  ASSERT_GT(d.bus_count, MATRIX_ORDER);
  ASSERT_EQ(d.setting_count, 7);
  ASSERT_EQ(d.earthing_count, 1);
  ASSERT_EQ(d.three_winding_count, 1);
  const PlantModel model(plant, d);
  ASSERT_EQ(model.branches[1].size(), static_cast<std::size_t>(d.line_count + d.transformer_count));

  struct Fault {
    const char* bus;
    int type;
    cd zf;
  };
  const Fault faults[] = {
      {"G001", 1, 0.0},  {"G055", 4, 0.0},  {"T33", 4, 0.0},        {"T33B", 2, 0.0},
      {"T11", 3, 0.0},   {"S02", 4, 0.0},   {"R02", 4, {0.1, 0.0}}, {"S06", 4, 0.0},
      {"R06", 3, 0.0},   {"R01", 3, 0.0},   {"S04", 4, 0.0},        {"R08", 1, 0.0},
      {"S05", 4, 0.0},   {"R03", 4, 0.0},   {"R10", 4, 0.0},        {"G063", 3, {0.05, 0.1}}};
  WorkspacePtr ws = zeroed_workspace();
  ImpedanceColumns columns;
  const Complex* from[3] = {ws->results.i0_from, ws->results.i1_from, ws->results.i2_from};
  const Complex* to[3] = {ws->results.i0_to, ws->results.i1_to, ws->results.i2_to};
  const Complex* v[3] = {ws->results.bus_v0, ws->results.bus_v1, ws->results.bus_v2};
  for (const Fault& fault : faults) {
    SCOPED_TRACE(std::string("bus ") + fault.bus + " type " + std::to_string(fault.type));
    BusName name;
    name.assign(fault.bus);
    const int k = d.bus_named(name);
    ASSERT_GT(k, 0);
    const FaultSpec asked{fault.type, k, static_cast<float>(fault.zf.real()),
                          static_cast<float>(fault.zf.imag())};
    compute_fault_on_network(d, network, asked, columns, ws->results);
    const FaultResults& r = ws->results;
    EXPECT_TRUE(r.results_finite);
    const PlantFault want =
        plant_fault(d, model, k, fault.type, wide(Complex{asked.fault_r, asked.fault_x}));
    expect_complex_near(r.fault_i0, want.i[0], "I0 into the fault");
    expect_complex_near(r.fault_i1, want.i[1], "I1 into the fault");
    expect_complex_near(r.fault_i2, want.i[2], "I2 into the fault");
    // Every sequence value as a phasor in the faulted bus's frame: the
    // positive sequence turned by each bus's lead, the negative one back.
    const std::vector<cd> turn = bus_turns(d, model, k);
    const auto turned = [&turn](int s, int b, cd x) {
      return s == 0 ? x : s == 1 ? x * turn[b] : x * std::conj(turn[b]);
    };
    // The modulus to a millionth; the angle to 3E-5 rad (0.002 degrees,
    // five times finer than the report prints it): the report's 30-degree
    // step is 3.1416 / 6, 1.2E-6 rad above a twelfth of a turn, over up
    // to 11 steps.
    const auto expect_phasor = [](Complex got, cd want_value, const char* what, int index) {
      expect_near_model(modulus(got), std::abs(want_value), what, index);
      EXPECT_LE(std::abs(wide(got) - want_value),
                1e-6 * std::max(1.0, std::abs(want_value)) + 3e-5 * std::abs(want_value))
          << what << " " << index;
    };
    const bool zero = fault.type == 3 || fault.type == 4;
    for (int s = zero ? 0 : 1; s < 3; ++s) {
      if (s == 2 && fault.type == 1) continue;
      for (int b = 1; b <= d.bus_count; ++b) {
        expect_phasor(v[s][b], turned(s, b, want.v[s][b]), "V at bus", 10 * b + s);
      }
      for (const int e : d.branch_range()) {
        const std::size_t x = static_cast<std::size_t>(e - 1);
        expect_phasor(from[s][e], turned(s, d.from_bus[e], want.from[s][x]), "I first end",
                      10 * e + s);
        expect_phasor(to[s][e], turned(s, d.to_bus[e], want.to[s][x]), "I second end",
                      10 * e + s);
      }
    }
    for (int x = 1; x <= d.earthing_rows(); ++x) {
      const cd i = zero ? want.earthing[static_cast<std::size_t>(x - 1)] : 0.0;
      expect_near_model(modulus(r.earthing_i0[x]), std::abs(i), "|I0| earthing", x);
      expect_near_model(modulus(r.earthing_neutral[x]), 3.0 * std::abs(i), "|In| earthing", x);
    }
    expect_currents_balance(d, r, k);
  }
}

}  // namespace
}  // namespace kestro::testing
