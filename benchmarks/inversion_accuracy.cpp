// How well the check of the inversion's accuracy (network/inversion_accuracy.h)
// tells the networks that single precision inverts well enough for the
// report from those it does not, measured against an independent solution
// in extended precision.
//
//   kestro_inversion_accuracy [--cases N] [--seed S] [CASE.CCC ...]
//
// Draws N random networks of each family below, prepares each exactly as a
// run does (prepare_network: checks, assembly, listing to the null device,
// inversion, the singular-network and the accuracy checks) and compares
// every impedance matrix with the inverse of the network's admittance
// matrix assembled and inverted here in extended precision, with partial
// pivoting, from the impedances of the elements.  The true error of a
// matrix is the largest |Z(i, j) - Zref(i, j)| / sqrt(|Zref(i, i)| |Zref(j, j)|);
// a case is inexact when a matrix's true error passes MAX_INVERSION_ERROR.
// The fault currents of a three-phase and a single line-to-ground bolted
// fault at every bus (compute_fault) are compared with those of the
// reference as well.  Each CASE.CCC named is read as a batch study reads
// it, and its estimate and true error are printed.  The figures are in
// benchmarks/inversion-accuracy.md.
//
// Families (random_runs.py's networks, 2 to 25 buses, plus):
//   ordinary  impedances of transmission and distribution data, four decimals
//   large     as ordinary, 20 to 99 buses
//   radial    a feeder: a tree of 50 to 99 buses, each hung from one of the
//             three before it, fed by one machine at its head
//   tiny      ordinary, then one to three branches given an impedance of
//             1e-9 to 1e-3 pu (log-uniform)
//   resonant  ordinary, then one branch split by a new bus into +jX and
//             -jX(1 + d), d from 1e-7 to 1e-1 (log-uniform): a series
//             capacitor that nearly cancels its line
//   extreme   ordinary, every impedance scaled by 1e-30 to 1e30 (one factor
//             per case, log-uniform), or one element by such a factor
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "case/data_listing.h"
#include "fault/fault_computation.h"
#include "model/case_data.h"
#include "network/inversion_accuracy.h"
#include "network/sequence_matrices.h"
#include "network/ungrounded_sections.h"
#include "study/case_study.h"
#include "study/program_io.h"

using namespace kestro;
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

using Cx = std::complex<long double>;

// --- Random numbers: splitmix64, the same sequence on every platform --------

struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int integer(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
  double log_uniform(double lo, double hi) {
    return std::exp(uniform(std::log(lo), std::log(hi)));
  }
};

// A value as the case file holds it: four decimals.
float four_decimals(double x) { return static_cast<float>(std::round(x * 1e4) / 1e4); }

// --- The networks ------------------------------------------------------------

struct Element {
  int from, to;  // bus numbers from 1; to 0 for a generator
  char kind;     // 'L', 'T', 'G'
  std::string conn_from, conn_to;
  Complex z0, z1, z2;
};

struct Network {
  int buses = 0;
  std::vector<Element> elements;
};

const char* const kConnections[] = {"YN", "Y ", "D "};

Complex z_of(Random& rng, double r_lo, double r_hi, double x_lo, double x_hi) {
  return Complex{four_decimals(rng.uniform(r_lo, r_hi)), four_decimals(rng.uniform(x_lo, x_hi))};
}

Element branch(Random& rng, int from, int to) {
  Element e{};
  e.from = from;
  e.to = to;
  if (rng.uniform() < 0.7) {
    e.kind = 'L';
    e.z1 = z_of(rng, 0.005, 0.1, 0.02, 0.5);
    e.z0 = Complex{four_decimals(3.0 * e.z1.re), four_decimals(3.0 * e.z1.im)};
  } else {
    e.kind = 'T';
    e.conn_from = kConnections[rng.integer(0, 2)];
    e.conn_to = kConnections[rng.integer(0, 2)];
    e.z1 = z_of(rng, 0.0, 0.01, 0.04, 0.15);
    e.z0 = Complex{e.z1.re, four_decimals(0.9 * e.z1.im)};
  }
  e.z2 = e.z1;
  return e;
}

Network ordinary(Random& rng, int lo, int hi) {
  Network net;
  net.buses = rng.integer(lo, hi);
  // A random spanning tree, then meshes, within the element table.
  for (int b = 2; b <= net.buses; ++b) net.elements.push_back(branch(rng, rng.integer(1, b - 1), b));
  const int meshes = rng.integer(0, net.buses / 2);
  for (int m = 0; m < meshes; ++m) {
    const int a = rng.integer(1, net.buses);
    int b = rng.integer(1, net.buses);
    if (a == b) b = a % net.buses + 1;
    net.elements.push_back(branch(rng, a, b));
  }
  const int generators = rng.integer(1, std::min(5, net.buses));
  std::vector<int> at;
  for (int g = 0; g < generators; ++g) {
    int b = rng.integer(1, net.buses);
    while (std::find(at.begin(), at.end(), b) != at.end()) b = b % net.buses + 1;
    at.push_back(b);
    Element e{};
    e.kind = 'G';
    e.from = b;
    e.conn_from = kConnections[rng.integer(0, 2)];
    e.z1 = z_of(rng, 0.0, 0.005, 0.1, 0.3);
    e.z2 = Complex{e.z1.re, four_decimals(0.8 * e.z1.im)};
    e.z0 = z_of(rng, 0.0, 0.005, 0.02, 0.1);
    net.elements.push_back(e);
  }
  return net;
}

std::vector<int> branch_indices(const Network& net) {
  std::vector<int> b;
  for (int i = 0; i < static_cast<int>(net.elements.size()); ++i) {
    if (net.elements[static_cast<std::size_t>(i)].kind != 'G') b.push_back(i);
  }
  return b;
}

Complex scaled(Complex z, double s) {
  return Complex{static_cast<float>(z.re * s), static_cast<float>(z.im * s)};
}

// A radial feeder: a random tree of 50 to 99 buses fed by one machine.
Network radial(Random& rng) {
  Network net;
  net.buses = rng.integer(50, 99);
  for (int b = 2; b <= net.buses; ++b) net.elements.push_back(branch(rng, rng.integer(std::max(1, b - 3), b - 1), b));
  Element e{};
  e.kind = 'G';
  e.from = 1;
  e.conn_from = "YN";
  e.z1 = z_of(rng, 0.0, 0.005, 0.1, 0.3);
  e.z2 = e.z1;
  e.z0 = z_of(rng, 0.0, 0.005, 0.02, 0.1);
  net.elements.push_back(e);
  return net;
}

// Tiny impedances beside ordinary ones: one to three branches.
Network tiny(Random& rng) {
  Network net = ordinary(rng, 2, 25);
  const std::vector<int> branches = branch_indices(net);
  if (branches.empty()) return net;
  const int count = rng.integer(1, 3);
  for (int c = 0; c < count; ++c) {
    Element& e = net.elements[static_cast<std::size_t>(
        branches[static_cast<std::size_t>(rng.integer(0, static_cast<int>(branches.size()) - 1))])];
    const double size = rng.log_uniform(1e-9, 1e-3);
    const double angle = rng.uniform(0.3, 1.5);
    e.z1 = Complex{static_cast<float>(size * std::cos(angle)), static_cast<float>(size * std::sin(angle))};
    e.z2 = e.z1;
    e.z0 = scaled(e.z1, 3.0);
  }
  return net;
}

// A line split by a new bus into its reactance and a series capacitor
// that nearly cancels it.
Network resonant(Random& rng) {
  Network net = ordinary(rng, 2, 24);
  std::vector<int> lines;
  for (int i = 0; i < static_cast<int>(net.elements.size()); ++i) {
    if (net.elements[static_cast<std::size_t>(i)].kind == 'L') lines.push_back(i);
  }
  if (lines.empty()) return net;
  Element& e = net.elements[static_cast<std::size_t>(
      lines[static_cast<std::size_t>(rng.integer(0, static_cast<int>(lines.size()) - 1))])];
  const int mid = ++net.buses;
  const int to = e.to;
  e.to = mid;
  Element c = e;
  c.from = mid;
  c.to = to;
  const double d = rng.log_uniform(1e-7, 1e-1);
  c.z1 = Complex{0.0f, static_cast<float>(-e.z1.im * (1.0 + d))};
  c.z2 = c.z1;
  c.z0 = Complex{0.0f, static_cast<float>(-e.z0.im * (1.0 + d))};
  net.elements.push_back(c);
  return net;
}

// Impedances far from any per-unit data: all of them, or one element's.
Network extreme(Random& rng) {
  Network net = ordinary(rng, 2, 25);
  const double s = rng.log_uniform(1e-30, 1e30);
  if (rng.uniform() < 0.5) {
    for (Element& e : net.elements) {
      e.z0 = scaled(e.z0, s);
      e.z1 = scaled(e.z1, s);
      e.z2 = scaled(e.z2, s);
    }
  } else {
    Element& e = net.elements[static_cast<std::size_t>(rng.integer(0, static_cast<int>(net.elements.size()) - 1))];
    e.z0 = scaled(e.z0, s);
    e.z1 = scaled(e.z1, s);
    e.z2 = scaled(e.z2, s);
  }
  return net;
}

std::string bus_name(int b) {
  std::string name(1, 'B');
  name += std::to_string(b);
  return name;
}

// The network as the case stage leaves it: lines, then transformers, then
// generators.
void fill_case(const Network& net, CaseData& data) {
  data.bus_count = net.buses;
  data.prefault_voltage = 1.0f;
  // No phase shift: the shifts play no part in the matrices, and with the
  // winding codes drawn at random most meshes would close loops whose
  // shifts disagree, which the checks of the case refuse.
  data.yd_clock_index = 0;
  data.data_ok.assign("SI");
  int k = 0;
  for (const char kind : {'L', 'T', 'G'}) {
    for (const Element& e : net.elements) {
      if (e.kind != kind) continue;
      ++k;
      data.from_name[k].assign(bus_name(e.from));
      data.to_name[k].assign(kind == 'G' ? std::string(NEUTRAL_NAME) : bus_name(e.to));
      if (kind != 'L') data.conn_from[k].assign(e.conn_from);
      if (kind == 'T') data.conn_to[k].assign(e.conn_to);
      data.z0[k] = e.z0;
      data.z1[k] = e.z1;
      data.z2[k] = e.z2;
      if (kind == 'L') ++data.line_count;
      if (kind == 'T') ++data.transformer_count;
      if (kind == 'G') ++data.generator_count;
    }
  }
}

// --- The reference: the same network in extended precision ---------------------

using Matrix = std::vector<Cx>;  // n x n, column by column

Cx cx(Complex z) { return {z.re, z.im}; }

// The admittance matrices from the element impedances, as a textbook
// stamps them: every line in all three sequences, a transformer's zero
// sequence by its windings, a generator as a shunt; a bus with nothing in
// the zero sequence gets the program's tiny admittance to ground.
std::vector<Matrix> reference_admittances(const CaseData& data) {
  const int n = data.bus_rows();
  std::vector<Matrix> y(3, Matrix(static_cast<std::size_t>(n * n)));
  auto at = [n](Matrix& m, int i, int j) -> Cx& {
    return m[static_cast<std::size_t>((i - 1) + n * (j - 1))];
  };
  auto series = [&](Matrix& m, int d, int e, Cx v) {
    at(m, d, d) += v;
    at(m, e, e) += v;
    at(m, d, e) -= v;
    at(m, e, d) -= v;
  };
  for (int k = 1; k <= data.element_rows(); ++k) {
    const int d = data.from_bus[k];
    const int e = data.to_bus[k];
    if (data.generator_range().contains(k)) {
      if (!is_zero(data.z1[k])) at(y[1], d, d) += 1.0L / cx(data.z1[k]);
      if (!is_zero(data.z2[k])) at(y[2], d, d) += 1.0L / cx(data.z2[k]);
      if (data.conn_from[k] == GROUNDED_WYE) at(y[0], d, d) += 1.0L / cx(data.z0[k]);
      continue;
    }
    const Cx y1 = 1.0L / cx(data.z1[k]);
    series(y[1], d, e, y1);
    series(y[2], d, e, y1);
    if (data.line_range().contains(k)) {
      series(y[0], d, e, 1.0L / cx(data.z0[k]));
      continue;
    }
    const bool yn_from = data.conn_from[k] == GROUNDED_WYE;
    const bool yn_to = data.conn_to[k] == GROUNDED_WYE;
    const Cx y0 = 1.0L / cx(data.z0[k]);
    if (yn_from && yn_to) {
      series(y[0], d, e, y0);
    } else if (yn_from && data.conn_to[k] == DELTA) {
      at(y[0], d, d) += y0;
    } else if (yn_to && data.conn_from[k] == DELTA) {
      at(y[0], e, e) += y0;
    }
  }
  for (int i = 1; i <= n; ++i) {
    bool empty = true;
    for (int j = 1; j <= n; ++j) empty = empty && at(y[0], i, j) == Cx{};
    if (empty) at(y[0], i, i) = cx(ISOLATED_BUS_ADMITTANCE);
  }
  return y;
}

// The inverse of the block of `buses` by Gauss-Jordan elimination with
// partial pivoting; false when a pivot is zero.
bool reference_inverse(const Matrix& y, int n, const std::vector<int>& buses, Matrix& z) {
  const std::size_t m = buses.size();
  std::vector<Cx> a(m * 2 * m);
  auto A = [&](std::size_t i, std::size_t j) -> Cx& { return a[i * 2 * m + j]; };
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      A(i, j) = y[static_cast<std::size_t>((buses[i] - 1) + n * (buses[j] - 1))];
    }
    A(i, m + i) = 1.0L;
  }
  for (std::size_t c = 0; c < m; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < m; ++r) {
      if (std::abs(A(r, c)) > std::abs(A(p, c))) p = r;
    }
    if (A(p, c) == Cx{}) return false;
    for (std::size_t j = 0; j < 2 * m; ++j) std::swap(A(c, j), A(p, j));
    const Cx inv = 1.0L / A(c, c);
    for (std::size_t j = 0; j < 2 * m; ++j) A(c, j) *= inv;
    for (std::size_t r = 0; r < m; ++r) {
      if (r == c || A(r, c) == Cx{}) continue;
      const Cx t = A(r, c);
      for (std::size_t j = 0; j < 2 * m; ++j) A(r, j) -= t * A(c, j);
    }
  }
  z.assign(m * m, Cx{});
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < m; ++j) z[i + m * j] = A(i, m + j);
  }
  return true;
}

// The buses that the program computes impedances for (see
// inversion_accuracy.cpp): in the zero sequence, not the ungrounded
// sections nor the isolated buses, whose impedances are set.
std::vector<int> computed_buses(const CaseData& data, const Matrix& y0, int s) {
  std::vector<int> buses;
  const int n = data.bus_rows();
  const UngroundedSections sections = find_ungrounded_sections(data);
  for (int b = 1; b <= n; ++b) {
    if (s == 0) {
      if (sections.section[b] != 0) continue;
      bool isolated = true;
      for (int j = 1; j <= n; ++j) {
        const Cx v = y0[static_cast<std::size_t>((b - 1) + n * (j - 1))];
        if (j != b && v != Cx{}) isolated = false;
      }
      if (isolated && y0[static_cast<std::size_t>((b - 1) + n * (b - 1))] ==
                          cx(ISOLATED_BUS_ADMITTANCE)) {
        continue;
      }
    }
    buses.push_back(b);
  }
  return buses;
}

// --- One case --------------------------------------------------------------------

struct Outcome {
  bool checks_refused = false;  // check_network, or a zero pivot
  std::string refusal;          // its message
  bool refused = false;         // the accuracy check
  double estimate = 0.0;        // largest of the three sequences
  double true_error = 0.0;      // largest of the three sequences
  double current_error = 0.0;   // relative, of the bolted fault currents
  bool reference_singular = false;
};

struct NullReport {
  std::istringstream keyboard;
  std::ostringstream screen;
  ProgramIo io{keyboard, screen};
  NullReport() { io.open_new(UNIT_REPORT, kNullDevice); }
};

double true_error(const SequenceMatrix& z, const Matrix& zr, const std::vector<int>& buses) {
  const std::size_t m = buses.size();
  double worst = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      const Complex got = z.at(buses[i], buses[j]);
      const Cx want = zr[i + m * j];
      const long double scale =
          std::sqrt(std::abs(zr[i + m * i]) * std::abs(zr[j + m * j]));
      const long double e = std::abs(cx(got) - want) / scale;
      const double ed = std::isfinite(static_cast<double>(e)) ? static_cast<double>(e)
                                                              : std::numeric_limits<double>::infinity();
      if (!(ed <= worst)) worst = std::isnan(ed) ? std::numeric_limits<double>::infinity() : ed;
    }
  }
  return worst;
}

// The bolted three-phase and single line-to-ground fault currents at every
// bus against E / Z1 and 3E / (Z1 + Z2 + Z0) of the reference.
double fault_current_error(const CaseData& data, const std::vector<Matrix>& zr,
                           const std::vector<std::vector<int>>& buses) {
  auto diagonal = [&](int s, int bus, Cx& z) {
    const std::vector<int>& b = buses[static_cast<std::size_t>(s)];
    const auto it = std::find(b.begin(), b.end(), bus);
    if (it == b.end()) return false;
    const std::size_t i = static_cast<std::size_t>(it - b.begin());
    z = zr[static_cast<std::size_t>(s)][i + b.size() * i];
    return true;
  };
  auto results = std::make_unique<FaultResults>();
  double worst = 0.0;
  for (int k = 1; k <= data.bus_rows(); ++k) {
    Cx z0, z1, z2;
    if (!diagonal(1, k, z1) || !diagonal(2, k, z2)) continue;
    const bool zero_computed = diagonal(0, k, z0);
    for (const int type : {1, 4}) {
      if (type == 4 && !zero_computed) continue;
      FaultSpec f{};
      f.fault_bus = k;
      f.fault_type = type;
      compute_fault(data, f, *results);
      const long double want = type == 1 ? std::abs(1.0L / z1) : std::abs(3.0L / (z1 + z2 + z0));
      const double got = std::hypot(static_cast<double>(results->fault_ia.re),
                                    static_cast<double>(results->fault_ia.im));
      const double e = static_cast<double>(std::fabs(static_cast<long double>(got) - want) / want);
      if (!(e <= worst)) worst = std::isnan(e) ? std::numeric_limits<double>::infinity() : e;
    }
  }
  return worst;
}

Outcome prepare_and_compare(CaseData& data) {
  Outcome o;
  NullReport r;
  const std::optional<Refusal> refusal = prepare_network(r.io, data);
  if (refusal && refusal->reason != Refusal::Reason::kInexactNetwork) {
    o.checks_refused = true;
    o.refusal = refusal->message;
    return o;
  }
  o.refused = refusal.has_value();
  const std::vector<Matrix> y = reference_admittances(data);
  std::vector<Matrix> zr(3);
  std::vector<std::vector<int>> buses(3);
  for (int s = 0; s < 3; ++s) {
    const auto seq = static_cast<Sequence>(s);
    o.estimate = std::max(o.estimate, estimated_inversion_error(data, seq));
    buses[static_cast<std::size_t>(s)] = computed_buses(data, y[0], s);
    if (!reference_inverse(y[static_cast<std::size_t>(s)], data.bus_rows(),
                           buses[static_cast<std::size_t>(s)], zr[static_cast<std::size_t>(s)])) {
      o.reference_singular = true;
      o.true_error = std::numeric_limits<double>::infinity();
      return o;
    }
    const double te = true_error(sequence_matrix(data, seq), zr[static_cast<std::size_t>(s)],
                                                     buses[static_cast<std::size_t>(s)]);
    o.true_error = std::max(o.true_error, te);
  }
  if (!o.refused) o.current_error = fault_current_error(data, zr, buses);
  return o;
}

// --- The tally ------------------------------------------------------------------

struct Tally {
  const char* family;
  int cases = 0;
  int checks_refused = 0;   // by check_network or a zero pivot
  int inexact = 0;          // true error above MAX_INVERSION_ERROR
  int refused = 0;          // by the accuracy check
  int refused_exact = 0;    // refused although the true error is within the bound
  int accepted_inexact = 0; // accepted although it is not
  double worst_accepted = 0.0;          // true error
  double worst_accepted_current = 0.0;  // relative
  double largest_ordinary_estimate = 0.0;
  double smallest_ratio = std::numeric_limits<double>::infinity();  // estimate / true error
  double largest_ratio = 0.0;

  int histogram[12] = {};  // by true error: up to 1e-8, 1e-7, ... 1e2, and beyond

  void add(const Outcome& o) {
    ++cases;
    if (!o.checks_refused) {
      const double e = o.true_error;
      const int d =
          !(e <= 1e2) ? 11 : e <= 1e-8 ? 0 : static_cast<int>(std::ceil(std::log10(e))) + 8;
      histogram[std::clamp(d, 0, 11)]++;
    }
    if (o.checks_refused) {
      ++checks_refused;
      return;
    }
    const bool bad = !(o.true_error <= MAX_INVERSION_ERROR);
    inexact += bad ? 1 : 0;
    refused += o.refused ? 1 : 0;
    if (o.refused && !bad) ++refused_exact;
    if (!o.refused && bad) ++accepted_inexact;
    if (!o.refused) {
      worst_accepted = std::max(worst_accepted, o.true_error);
      worst_accepted_current = std::max(worst_accepted_current, o.current_error);
      largest_ordinary_estimate = std::max(largest_ordinary_estimate, o.estimate);
    }
    // The ratio where the decision is made: within a factor of ten of the bound.
    if (o.true_error > 0.1 * MAX_INVERSION_ERROR && o.true_error < 10.0 * MAX_INVERSION_ERROR) {
      smallest_ratio = std::min(smallest_ratio, o.estimate / o.true_error);
      largest_ratio = std::max(largest_ratio, o.estimate / o.true_error);
    }
  }

  void print_histogram() const {
    std::printf("| %-9s |", family);
    for (const int h : histogram) std::printf(" %5d |", h);
    std::printf("\n");
  }

  void print() const {
    char ratio[64] = "-";
    if (std::isfinite(smallest_ratio)) {
      std::snprintf(ratio, sizeof ratio, "%.3f to %.3f", smallest_ratio, largest_ratio);
    }
    std::printf("| %-9s | %6d | %6d | %6d | %6d | %6d | %6d | %9.2e | %9.2e | %9.2e | %s |\n",
                family, cases, checks_refused, inexact, refused, refused_exact, accepted_inexact,
                worst_accepted, worst_accepted_current, largest_ordinary_estimate, ratio);
  }
};

void print_heading() {
  std::printf(
      "| family    |  cases | checks | inexact | refused | refused exact | accepted inexact | "
      "worst accepted error | worst accepted current error | largest accepted estimate | "
      "estimate / true error |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
}

// A case file read as a batch study reads it.
void measure_file(const fs::path& file) {
  const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::istringstream keyboard;
  std::ostringstream screen;
  ProgramIo io(keyboard, screen, false, dir.string());
  auto data = std::make_unique<CaseData>();
  data->case_file_name.assign(file.filename().string());
  if (!io.open_old(UNIT_CASE, file.filename().string())) {
    std::printf("| %s | cannot be read |\n", file.string().c_str());
    return;
  }
  io.open_new(UNIT_REPORT, kNullDevice);
  std::optional<Refusal> refusal;
  try {
    refusal = load_case(io, *data, accept_section);
    if (!refusal) {
      Outcome o = prepare_and_compare(*data);
      if (o.checks_refused) {
        std::printf("| %s | refused before: %s |\n", file.string().c_str(), o.refusal.c_str());
      } else {
        std::printf("| %s | %.2e | %.2e | %s |\n", file.string().c_str(), o.estimate, o.true_error,
                    o.refused ? "refused" : "accepted");
      }
      return;
    }
  } catch (const std::exception& e) {
    std::printf("| %s | not read: %s |\n", file.string().c_str(), e.what());
    return;
  }
  std::printf("| %s | refused before: %s |\n", file.string().c_str(), refusal->message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int cases = 2000;
  std::uint64_t seed = 1;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--cases" && i + 1 < argc) {
      cases = std::atoi(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (!files.empty()) {
    std::printf("| case | estimate | true error | check |\n|---|---:|---:|---|\n");
    for (const fs::path& f : files) measure_file(f);
    return 0;
  }

  std::printf("MAX_INVERSION_ERROR = %.1e, %d cases a family, seed %llu\n\n", MAX_INVERSION_ERROR,
              cases, static_cast<unsigned long long>(seed));
  print_heading();
  Random rng{seed};
  const struct {
    const char* name;
    Network (*draw)(Random&);
  } families[] = {
      {"ordinary", [](Random& r) { return ordinary(r, 2, 25); }},
      {"large", [](Random& r) { return ordinary(r, 20, 99); }},
      {"radial", radial},
      {"tiny", tiny},
      {"resonant", resonant},
      {"extreme", extreme},
  };
  std::vector<Tally> tallies;
  for (const auto& family : families) {
    Tally t{family.name};
    for (int c = 0; c < cases; ++c) {
      auto data = std::make_unique<CaseData>();
      fill_case(family.draw(rng), *data);
      t.add(prepare_and_compare(*data));
    }
    t.print();
    tallies.push_back(t);
  }
  std::printf("\nCases by their true error (the largest of the three matrices), up to each power of ten:\n\n");
  std::printf("| family    | 1e-8 | 1e-7 | 1e-6 | 1e-5 | 1e-4 | 1e-3 | 1e-2 | 1e-1 |    1 |  1e1 |  1e2 | beyond |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Tally& t : tallies) t.print_histogram();
  return 0;
}
