// The ground fault at BARRA3 of the three-bus example case, every quantity
// checked against a calculation of its own in double precision from the
// decimal data of the case.
#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "fault/fault_computation.h"
#include "fault_fixtures.h"

namespace kestro {
namespace {

using testing::cd;
using testing::DoubleMatrix;
using testing::wide;

// Everything the fault computes, in double precision.
struct Reference {
  cd i0, i1, i2, ia, ib, ic, ground;
  cd v0[4], v1[4], v2[4], va[4], vb[4], vc[4];
  // Elements: 1 the line BARRA2-BARRA3, 2 the transformer BARRA1-BARRA2,
  // 3 the generator at BARRA1.
  cd i0f[4], i1f[4], i2f[4], i0t[4], i1t[4], i2t[4];
  cd iaf[4], ibf[4], icf[4], iat[4], ibt[4], ict[4];
  cd nf[4], nt[4];
};

const cd kA(-0.5, 0.866);   // the program's operator a
const cd kA2(-0.5, -0.866);  // and its conjugate

void phases(cd x0, cd x1, cd x2, cd& a, cd& b, cd& c) {
  a = x0 + x1 + x2;
  b = x0 + kA2 * x1 + kA * x2;
  c = x0 + kA * x1 + kA2 * x2;
}

Reference single_line_to_ground_at_barra3() {
  // Element impedances.
  const cd z_line(0.02, 0.15), z0_line(0.06, 0.45);
  const cd z_trafo(0.0, 0.08), z0_trafo(0.0, 0.08 + 3 * 0.01);
  const cd z1_gen(0.0, 0.2), z2_gen(0.0, 0.15), z0_gen(0.0, 0.05 + 3 * 0.02);
  const cd yl = 1.0 / z_line, yt = 1.0 / z_trafo;
  // Nodal admittance matrices.  Zero sequence: the generator's grounded
  // neutral at BARRA1; the transformer passes none across its delta and
  // grounds BARRA2 through its own impedance and neutral reactance.
  const DoubleMatrix y1 = {{yt + 1.0 / z1_gen, -yt, 0.0}, {-yt, yt + yl, -yl}, {0.0, -yl, yl}};
  const DoubleMatrix y2 = {{yt + 1.0 / z2_gen, -yt, 0.0}, {-yt, yt + yl, -yl}, {0.0, -yl, yl}};
  const cd yl0 = 1.0 / z0_line;
  const DoubleMatrix y0 = {
      {1.0 / z0_gen, 0.0, 0.0}, {0.0, 1.0 / z0_trafo + yl0, -yl0}, {0.0, -yl0, yl0}};
  const DoubleMatrix z0 = testing::inverse(y0), z1 = testing::inverse(y1), z2 = testing::inverse(y2);

  Reference r{};
  const std::size_t k = 2;  // BARRA3
  r.i1 = 1.0 / (z1[k][k] + z2[k][k] + z0[k][k]);
  r.i2 = r.i1;
  r.i0 = r.i1;
  phases(r.i0, r.i1, r.i2, r.ia, r.ib, r.ic);
  r.ground = 3.0 * r.i0;

  for (std::size_t n = 0; n < 3; ++n) {
    r.v1[n + 1] = 1.0 - z1[n][k] * r.i1;
    r.v2[n + 1] = -z2[n][k] * r.i2;
    r.v0[n + 1] = -z0[n][k] * r.i0;
  }
  // The line from BARRA2 to BARRA3.
  r.i1f[1] = (r.v1[2] - r.v1[3]) / z_line;
  r.i2f[1] = (r.v2[2] - r.v2[3]) / z_line;
  r.i0f[1] = (r.v0[2] - r.v0[3]) / z0_line;
  r.i1t[1] = -r.i1f[1];
  r.i2t[1] = -r.i2f[1];
  r.i0t[1] = -r.i0f[1];
  // The transformer from BARRA1 (delta) to BARRA2 (grounded wye).
  r.i1f[2] = (r.v1[1] - r.v1[2]) / z_trafo;
  r.i2f[2] = (r.v2[1] - r.v2[2]) / z_trafo;
  r.i1t[2] = -r.i1f[2];
  r.i2t[2] = -r.i2f[2];
  r.i0t[2] = r.v0[2] / z0_trafo;
  r.nt[2] = 3.0 * r.i0t[2];

  // BARRA1 is on the delta side, the fault on the wye side: one 30-degree
  // step behind (pi taken as 3.1416).
  const cd turn = std::polar(1.0, -3.1416 / 6.0);
  r.v1[1] *= turn;
  r.v2[1] *= std::conj(turn);
  r.i1f[2] *= turn;
  r.i2f[2] *= std::conj(turn);

  // The generator feeds the transformer only.
  r.i0f[3] = r.i0f[2];
  r.i1f[3] = r.i1f[2];
  r.i2f[3] = r.i2f[2];

  for (int n = 1; n <= 3; ++n) phases(r.v0[n], r.v1[n], r.v2[n], r.va[n], r.vb[n], r.vc[n]);
  for (int e = 1; e <= 3; ++e) {
    phases(r.i0f[e], r.i1f[e], r.i2f[e], r.iaf[e], r.ibf[e], r.icf[e]);
    phases(r.i0t[e], r.i1t[e], r.i2t[e], r.iat[e], r.ibt[e], r.ict[e]);
  }
  return r;
}

TEST(ExampleFault, EveryQuantityMatchesADoublePrecisionCalculation) {
  auto data = testing::prepared_example();
  auto results = std::make_unique<FaultResults>();
  const FaultSpec fault_spec{4, 3, 0.0f, 0.0f};
  compute_fault_currents(*data, fault_spec, *results);
  compute_post_fault(*data, fault_spec, *results);
  const FaultResults& got = *results;
  const Reference want = single_line_to_ground_at_barra3();

  struct Quantity {
    std::string name;
    Complex got;
    cd want;
  };
  std::vector<Quantity> all = {
      {"I0", got.fault_i0, want.i0},         {"I1", got.fault_i1, want.i1},
      {"I2", got.fault_i2, want.i2},         {"Ia", got.fault_ia, want.ia},
      {"Ib", got.fault_ib, want.ib},         {"Ic", got.fault_ic, want.ic},
      {"Ig", got.fault_ground_current, want.ground},
  };
  for (int n = 1; n <= 3; ++n) {
    const std::string b = " bus " + std::to_string(n);
    all.push_back({"V0" + b, got.bus_v0[n], want.v0[n]});
    all.push_back({"V1" + b, got.bus_v1[n], want.v1[n]});
    all.push_back({"V2" + b, got.bus_v2[n], want.v2[n]});
    all.push_back({"Va" + b, got.bus_va[n], want.va[n]});
    all.push_back({"Vb" + b, got.bus_vb[n], want.vb[n]});
    all.push_back({"Vc" + b, got.bus_vc[n], want.vc[n]});
  }
  for (int e = 1; e <= 3; ++e) {
    const std::string x = " element " + std::to_string(e);
    all.push_back({"I0 from" + x, got.i0_from[e], want.i0f[e]});
    all.push_back({"I1 from" + x, got.i1_from[e], want.i1f[e]});
    all.push_back({"I2 from" + x, got.i2_from[e], want.i2f[e]});
    all.push_back({"I0 to" + x, got.i0_to[e], want.i0t[e]});
    all.push_back({"I1 to" + x, got.i1_to[e], want.i1t[e]});
    all.push_back({"I2 to" + x, got.i2_to[e], want.i2t[e]});
    all.push_back({"Ia from" + x, got.ia_from[e], want.iaf[e]});
    all.push_back({"Ib from" + x, got.ib_from[e], want.ibf[e]});
    all.push_back({"Ic from" + x, got.ic_from[e], want.icf[e]});
    all.push_back({"Ia to" + x, got.ia_to[e], want.iat[e]});
    all.push_back({"Ib to" + x, got.ib_to[e], want.ibt[e]});
    all.push_back({"Ic to" + x, got.ic_to[e], want.ict[e]});
    all.push_back({"In from" + x, got.neutral_current_from[e], want.nf[e]});
    all.push_back({"In to" + x, got.neutral_current_to[e], want.nt[e]});
  }
  // Single precision carries about 7 digits; the data, the matrices and a
  // few operations on them each round once.
  for (const Quantity& q : all) {
    const double tol = 1e-6 * std::max(1.0, std::abs(q.want));
    EXPECT_NEAR(q.got.re, q.want.real(), tol) << q.name;
    EXPECT_NEAR(q.got.im, q.want.imag(), tol) << q.name;
  }
  // The currents the example prints: 0.728 pu into the fault at -85.83
  // degrees, 2.184 pu in phase a.
  EXPECT_NEAR(std::abs(wide(got.fault_i1)), 0.728, 5e-4);
  EXPECT_NEAR(std::arg(wide(got.fault_i1)) * 180.0 / 3.14159265358979, -85.83, 0.005);
  EXPECT_NEAR(std::abs(wide(got.fault_ia)), 2.184, 5e-4);
}

}  // namespace
}  // namespace kestro
