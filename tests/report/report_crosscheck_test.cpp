// Every number of the fault results in the committed golden reports,
// checked against a separate double-precision model of the network: its own
// reading of the case file, nodal admittance assembly, inversion, fault
// formulas, phase shift of the wye-delta transformers and symmetrical
// components.  The model shares no code with the program, so a fault in the
// program's arithmetic that a golden file has captured shows up here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <complex>
#include <iostream>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fault_fixtures.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

using C = std::complex<double>;
using Matrix = std::vector<std::vector<C>>;

// The program's own constants enter the model as they are defined: the
// rotation operator a = -0.5 + j0.866 with its conjugate for a^2, and
// 3.1416 for pi in the 30-degree steps and in the conversion to degrees.
// With exact values the two would differ by a few parts in 10^5, which
// shows in the angle of a small phase current formed by cancellation (the
// third phase on the delta side of a ground fault).
constexpr double kPi = static_cast<double>(3.1416f);
constexpr double kDegree = kPi / 180.0;
// The error that single precision leaves in a post-fault voltage, per unit
// of fault current (see check_tables).
constexpr double kVoltageNoise = 8.0 * 0x1p-24;

// ---------------------------------------------------------------------------
// The case, read from the fixed columns of the case file.

struct Element {
  std::string from, to;  // bus names
  std::string conn_from, conn_to;
  C z0, z1, z2;
};

struct Network {
  int clock_index = 0;
  double prefault = 1.0;
  std::vector<Element> lines, transformers, generators;
  std::vector<std::string> buses;  // any order: results are looked up by name
  std::map<std::string, int> index;
};

double number_at(const std::string& line, std::size_t at, std::size_t width) {
  const std::string field = line.size() > at ? line.substr(at, width) : std::string();
  return field.find_first_not_of(' ') == std::string::npos ? 0.0 : std::stod(field);
}

std::string text_at(const std::string& line, std::size_t at, std::size_t width) {
  std::string s = line.size() > at ? line.substr(at, width) : std::string();
  s.resize(width, ' ');
  return s;
}

Network read_network(const fs::path& file) {
  std::istringstream in(read_file(file));
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  Network net;
  const std::string& header = rows.at(3);
  const int nl = static_cast<int>(number_at(header, 6, 6));
  const int nt = static_cast<int>(number_at(header, 12, 6));
  const int ng = static_cast<int>(number_at(header, 18, 6));
  net.clock_index = static_cast<int>(number_at(header, 24, 6));
  net.prefault = number_at(header, 30, 8);
  if (net.prefault == 0.0) net.prefault = 1.0;
  std::size_t r = 5;
  for (int k = 0; k < nl; ++k, ++r) {
    const std::string& s = rows.at(r);
    Element e;
    e.from = text_at(s, 0, 6);
    e.to = text_at(s, 6, 6);
    e.z0 = {number_at(s, 24, 7), number_at(s, 31, 7)};
    e.z1 = e.z2 = {number_at(s, 38, 7), number_at(s, 45, 7)};
    net.lines.push_back(e);
  }
  ++r;
  for (int k = 0; k < nt; ++k, ++r) {
    const std::string& s = rows.at(r);
    Element e;
    e.from = text_at(s, 0, 6);
    e.to = text_at(s, 6, 6);
    e.conn_from = text_at(s, 13, 2);
    e.conn_to = text_at(s, 16, 2);
    const C zn_from{number_at(s, 47, 7), number_at(s, 54, 7)};
    const C zn_to{number_at(s, 61, 7), number_at(s, 68, 7)};
    e.z0 = C{number_at(s, 19, 7), number_at(s, 26, 7)} + 3.0 * zn_from + 3.0 * zn_to;
    e.z1 = {number_at(s, 33, 7), number_at(s, 40, 7)};
    net.transformers.push_back(e);
  }
  ++r;
  for (int k = 0; k < ng; ++k, ++r) {
    const std::string& s = rows.at(r);
    Element e;
    e.from = text_at(s, 0, 6);
    e.conn_from = text_at(s, 13, 2);
    const C zn{number_at(s, 61, 7), number_at(s, 68, 7)};
    e.z0 = C{number_at(s, 19, 7), number_at(s, 26, 7)} + 3.0 * zn;
    e.z1 = {number_at(s, 33, 7), number_at(s, 40, 7)};
    e.z2 = {number_at(s, 47, 7), number_at(s, 54, 7)};
    net.generators.push_back(e);
  }
  auto add_bus = [&net](const std::string& name) {
    if (name != "NEUTRO" && net.index.count(name) == 0) {
      net.index[name] = static_cast<int>(net.buses.size());
      net.buses.push_back(name);
    }
  };
  for (const auto* group : {&net.lines, &net.transformers}) {
    for (const Element& e : *group) {
      add_bus(e.from);
      add_bus(e.to);
    }
  }
  for (const Element& g : net.generators) add_bus(g.from);
  return net;
}

// ---------------------------------------------------------------------------
// Sequence networks.

struct Impedances {
  Matrix z0, z1, z2;
  Matrix y0, y1, y2;  // the admittance matrices they come from
};

// Buses that the zero-sequence branches (lines, YN-YN transformers) join
// into a group of two or more with no path to ground anywhere in it (no YN
// generator, no YN winding facing a delta) float in the zero sequence: no
// zero-sequence current flows into such a group, and a current injected
// there would raise all its buses alike.  Their rows make the admittance
// matrix singular; the rest is inverted without them, and within a group
// the open circuit stands as -j1e10 per unit, the figure the program prints
// for a bus with no zero-sequence connection at all.  Such a bus is a group
// of its own: the exact inverse of its tiny admittance to ground (5e9 -
// j5e9) is no figure of the network either.
Matrix zero_sequence_impedances(const Network& net, const Matrix& y0) {
  const std::size_t n = net.buses.size();
  std::vector<std::vector<std::size_t>> neighbours(n);
  std::vector<bool> grounded(n);
  auto bus = [&net](const std::string& name) {
    return static_cast<std::size_t>(net.index.at(name));
  };
  for (const Element& e : net.lines) {
    neighbours[bus(e.from)].push_back(bus(e.to));
    neighbours[bus(e.to)].push_back(bus(e.from));
  }
  for (const Element& e : net.transformers) {
    if (e.conn_from == "YN" && e.conn_to == "YN") {
      neighbours[bus(e.from)].push_back(bus(e.to));
      neighbours[bus(e.to)].push_back(bus(e.from));
    }
    if (e.conn_from == "YN" && e.conn_to == "D ") grounded[bus(e.from)] = true;
    if (e.conn_from == "D " && e.conn_to == "YN") grounded[bus(e.to)] = true;
  }
  for (const Element& g : net.generators) {
    if (g.conn_from == "YN") grounded[bus(g.from)] = true;
  }
  // Groups by a depth-first walk; group[b] = -1 for a bus in no floating group.
  std::vector<int> group(n, -2);
  int groups = 0;
  for (std::size_t start = 0; start < n; ++start) {
    if (group[start] != -2) continue;
    std::vector<std::size_t> members, stack{start};
    group[start] = groups;
    bool has_ground = false;
    while (!stack.empty()) {
      const std::size_t b = stack.back();
      stack.pop_back();
      members.push_back(b);
      has_ground = has_ground || grounded[b];
      for (std::size_t c : neighbours[b]) {
        if (group[c] == -2) group[c] = groups, stack.push_back(c);
      }
    }
    if (has_ground) {
      for (std::size_t b : members) group[b] = -1;
    } else {
      ++groups;
    }
  }
  std::vector<std::size_t> rest;
  for (std::size_t b = 0; b < n; ++b) {
    if (group[b] < 0) rest.push_back(b);
  }
  Matrix reduced(rest.size(), std::vector<C>(rest.size()));
  for (std::size_t i = 0; i < rest.size(); ++i) {
    for (std::size_t j = 0; j < rest.size(); ++j) reduced[i][j] = y0[rest[i]][rest[j]];
  }
  const Matrix z_rest = inverse(reduced);
  Matrix z(n, std::vector<C>(n));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (group[i] >= 0 && group[i] == group[j]) z[i][j] = C{0.0, -1e10};
    }
  }
  for (std::size_t i = 0; i < rest.size(); ++i) {
    for (std::size_t j = 0; j < rest.size(); ++j) z[rest[i]][rest[j]] = z_rest[i][j];
  }
  return z;
}

Impedances impedances(const Network& net) {
  const std::size_t n = net.buses.size();
  Matrix y0(n, std::vector<C>(n)), y1 = y0, y2 = y0;
  auto series = [](Matrix& y, int a, int b, C adm) {
    y[a][a] += adm;
    y[b][b] += adm;
    y[a][b] -= adm;
    y[b][a] -= adm;
  };
  for (const Element& e : net.lines) {
    const int a = net.index.at(e.from), b = net.index.at(e.to);
    series(y1, a, b, 1.0 / e.z1);
    series(y2, a, b, 1.0 / e.z1);
    series(y0, a, b, 1.0 / e.z0);
  }
  for (const Element& e : net.transformers) {
    const int a = net.index.at(e.from), b = net.index.at(e.to);
    series(y1, a, b, 1.0 / e.z1);
    series(y2, a, b, 1.0 / e.z1);
    // Zero sequence: grounded wye to grounded wye passes it through; a
    // grounded wye facing a delta drains it to ground on its own side;
    // anything else blocks it.
    const C adm = 1.0 / e.z0;
    if (e.conn_from == "YN" && e.conn_to == "YN") series(y0, a, b, adm);
    if (e.conn_from == "YN" && e.conn_to == "D ") y0[a][a] += adm;
    if (e.conn_from == "D " && e.conn_to == "YN") y0[b][b] += adm;
  }
  for (const Element& g : net.generators) {
    const int a = net.index.at(g.from);
    y1[a][a] += 1.0 / g.z1;
    y2[a][a] += 1.0 / g.z2;
    if (g.conn_from == "YN") y0[a][a] += 1.0 / g.z0;
  }
  // A bus with no zero-sequence path gets a tiny admittance to ground.
  for (std::size_t i = 0; i < n; ++i) {
    bool empty = true;
    for (std::size_t j = 0; j < n; ++j) empty = empty && y0[i][j] == C{};
    if (empty) y0[i][i] = C{1e-10, 1e-10};
  }
  return {zero_sequence_impedances(net, y0), inverse(y1), inverse(y2), y0, y1, y2};
}

// ---------------------------------------------------------------------------
// One fault.

struct Seq {
  C x0, x1, x2;
};

const C kA{-0.5, static_cast<double>(0.866f)};
const C kA2 = std::conj(kA);

C phase(const Seq& s, int p) {
  if (p == 0) return s.x0 + s.x1 + s.x2;
  if (p == 1) return s.x0 + kA2 * s.x1 + kA * s.x2;
  return s.x0 + kA * s.x1 + kA2 * s.x2;
}

struct BranchEnds {
  Seq from, to;
  C neutral_from, neutral_to;
};

struct FaultModel {
  C z0, z1, z2;  // Thevenin impedances
  Seq fault;
  std::map<std::string, Seq> voltage;
  std::vector<BranchEnds> lines, transformers;
  std::vector<Seq> generators;
};

FaultModel solve(const Network& net, const Impedances& z, const std::string& bus, C zf,
                 int type) {
  FaultModel m;
  const int k = net.index.at(bus);
  const C e = net.prefault;
  m.z0 = z.z0[k][k];
  m.z1 = z.z1[k][k];
  m.z2 = z.z2[k][k];
  C i0, i1, i2;
  switch (type) {
    case 2:
      i1 = e / (m.z1 + m.z2 + zf);
      i2 = -i1;
      break;
    case 3: {
      const C zg = m.z0 + 3.0 * zf;
      i1 = e / (m.z1 + m.z2 * zg / (m.z2 + zg));
      i2 = -i1 * zg / (m.z2 + zg);
      i0 = -i1 * m.z2 / (m.z2 + zg);
      break;
    }
    case 4:
      i0 = i1 = i2 = e / (m.z1 + m.z2 + m.z0 + 3.0 * zf);
      break;
    default:
      i1 = e / (m.z1 + zf);
  }
  m.fault = {i0, i1, i2};

  std::vector<Seq> v(net.buses.size());
  for (std::size_t n = 0; n < v.size(); ++n) {
    v[n] = {-z.z0[n][static_cast<std::size_t>(k)] * i0, e - z.z1[n][static_cast<std::size_t>(k)] * i1,
            -z.z2[n][static_cast<std::size_t>(k)] * i2};
  }

  // Steps of 30 degrees x clock index between each bus and the faulted
  // bus: crossing a transformer from delta to wye adds one.
  auto step = [](const Element& t) {
    const bool wye_from = t.conn_from == "YN" || t.conn_from == "Y ";
    const bool wye_to = t.conn_to == "YN" || t.conn_to == "Y ";
    if (t.conn_from == "D " && wye_to) return 1;
    if (wye_from && t.conn_to == "D ") return -1;
    return 0;
  };
  std::vector<std::optional<int>> shift(net.buses.size());
  shift[static_cast<std::size_t>(k)] = 0;
  for (bool changed = true; changed;) {
    changed = false;
    auto cross = [&](const Element& el, int d) {
      const auto a = static_cast<std::size_t>(net.index.at(el.from));
      const auto b = static_cast<std::size_t>(net.index.at(el.to));
      if (shift[a] && !shift[b]) shift[b] = *shift[a] + d, changed = true;
      if (shift[b] && !shift[a]) shift[a] = *shift[b] - d, changed = true;
    };
    for (const Element& el : net.lines) cross(el, 0);
    for (const Element& el : net.transformers) cross(el, step(el));
  }
  auto turn = [&](const std::string& name) {
    const int s = shift[static_cast<std::size_t>(net.index.at(name))].value();
    return std::polar(1.0, s * net.clock_index * (kPi / 6.0));
  };

  for (const std::string& name : net.buses) {
    const Seq& s = v[static_cast<std::size_t>(net.index.at(name))];
    const C r = turn(name);
    m.voltage[name] = {s.x0, s.x1 * r, s.x2 * std::conj(r)};
  }

  auto flows = [&](const Element& el) {
    const Seq& f = v[static_cast<std::size_t>(net.index.at(el.from))];
    const Seq& t = v[static_cast<std::size_t>(net.index.at(el.to))];
    BranchEnds b;
    b.from = {(f.x0 - t.x0) / el.z0, (f.x1 - t.x1) / el.z1, (f.x2 - t.x2) / el.z1};
    b.to = {-b.from.x0, -b.from.x1, -b.from.x2};
    return b;
  };
  // Every current at a bus is seen in that bus's frame: the positive
  // sequence turned ahead by the bus's shift, the negative sequence behind.
  auto turn_ends = [&](const Element& el, BranchEnds& b) {
    const C rf = turn(el.from), rt = turn(el.to);
    b.from.x1 *= rf;
    b.from.x2 *= std::conj(rf);
    b.to.x1 *= rt;
    b.to.x2 *= std::conj(rt);
  };
  for (const Element& el : net.lines) {
    BranchEnds b = flows(el);
    turn_ends(el, b);
    m.lines.push_back(b);
  }
  for (const Element& el : net.transformers) {
    BranchEnds b = flows(el);
    const Seq& f = v[static_cast<std::size_t>(net.index.at(el.from))];
    const Seq& t = v[static_cast<std::size_t>(net.index.at(el.to))];
    // Zero sequence by winding: a grounded wye facing a delta carries the
    // zero-sequence current of its own bus to ground through its neutral.
    const bool yn_yn = el.conn_from == "YN" && el.conn_to == "YN";
    if (!yn_yn) b.from.x0 = b.to.x0 = 0.0;
    // Grounded on both sides, each neutral carries the three phases'
    // zero-sequence current of its own side.
    if (yn_yn) {
      b.neutral_from = 3.0 * b.from.x0;
      b.neutral_to = 3.0 * b.to.x0;
    }
    if (el.conn_from == "YN" && el.conn_to == "D ") {
      b.from.x0 = f.x0 / el.z0;
      b.neutral_from = 3.0 * b.from.x0;
    }
    if (el.conn_to == "YN" && el.conn_from == "D ") {
      b.to.x0 = t.x0 / el.z0;
      b.neutral_to = 3.0 * b.to.x0;
    }
    turn_ends(el, b);
    m.transformers.push_back(b);
  }
  // A generator drives its own current through its own impedance: its EMF
  // (turned into its bus's frame) less the bus voltage in the positive
  // sequence, the bus voltage alone in the others; an ungrounded machine
  // has no zero-sequence path.
  for (const Element& g : net.generators) {
    const Seq& vg = m.voltage.at(g.from);
    Seq i;
    i.x1 = (e * turn(g.from) - vg.x1) / g.z1;
    i.x2 = -vg.x2 / g.z2;
    if (g.conn_from == "YN") i.x0 = -vg.x0 / g.z0;
    m.generators.push_back(i);
  }
  return m;
}

// ---------------------------------------------------------------------------
// Comparison with the printed report.

struct Printed {
  std::string text;
  int decimals;
};

// The largest difference met between a printed value and the model, in
// units of the printed field's last digit, for each kind of value.
struct Deviation {
  double units = -1.0;
  std::string where;
};
std::map<std::string, Deviation> deviations_found;

// The kind of value that a check's description names.
std::string kind_of(const std::string& where) {
  const std::pair<const char*, const char*> kinds[] = {
      {"admittance ", "admittance matrices"}, {"impedance ", "impedance matrices"},
      {"sequence voltage", "bus voltages"},   {"phase voltage", "bus voltages"},
      {"line ", "line and transformer currents"},
      {"transformer ", "line and transformer currents"},
      {"generator ", "generator currents"},
  };
  for (const auto& [start, kind] : kinds) {
    if (where.rfind(start, 0) == 0) return kind;
  }
  return "fault summary";
}

void note_deviation(const std::string& what, double units, const std::string& where) {
  Deviation& d = deviations_found[what];
  if (units > d.units) d = {units, where};
}

// The printed field agrees with the model value to within half a unit of
// its last digit, plus a small allowance for the single-precision storage
// and the program's 0.866 and 3.1416 constants.
// `slack` widens the allowance by the error that the single-precision
// arithmetic is expected to leave in the value (see check_tables).
void expect_value(const Printed& p, double want, const std::string& where, double slack = 0.0) {
  const std::string t = p.text.substr(p.text.find_first_not_of(' ') == std::string::npos
                                          ? 0
                                          : p.text.find_first_not_of(' '));
  if (t.find('*') != std::string::npos) {
    // Too wide for its field: the value must really be that large (w - d - 1
    // digits before the point, one of them taken by the sign when negative).
    const double digits = static_cast<double>(p.text.size()) - p.decimals - 1;
    const double half = 0.5 * std::pow(10.0, -p.decimals);
    EXPECT_TRUE(want >= std::pow(10.0, digits) - half || want <= -std::pow(10.0, digits - 1) + half)
        << where << ": " << want;
    return;
  }
  std::size_t used = 0;
  const double got = std::stod(t, &used);
  ASSERT_EQ(used, t.size()) << where << ": field [" << p.text << "]";
  const double tol = 0.5 * std::pow(10.0, -p.decimals) + 3e-5 * std::fabs(want) + 1e-6 + slack;
  EXPECT_NEAR(got, want, tol) << where << ": field [" << p.text << "]";
  note_deviation(kind_of(where) + ", values", std::fabs(got - want) * std::pow(10.0, p.decimals),
                 where + ": printed " + t + ", model " + std::to_string(want));
}

void expect_angle(const Printed& p, double want_deg, double modulus, const std::string& where,
                  double slack = 0.0) {
  // Below 0.001 per unit the direction of a value is rounding noise in
  // single precision, and the report's rules may print 0 for it.
  if (modulus < 1e-3) return;
  std::size_t used = 0;
  const double got = std::stod(p.text, &used);
  EXPECT_EQ(used, p.text.size()) << where << ": field [" << p.text << "]";
  double d = std::fmod(got - want_deg, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  // An error of `slack` in a value of this modulus turns it by up to
  // slack / modulus radians.
  EXPECT_LE(std::fabs(d), 0.005 + 1e-3 + slack / modulus / kDegree)
      << where << ": field [" << p.text << "] want " << want_deg;
  note_deviation(kind_of(where) + ", angles", std::fabs(d) * 100.0,
                 where + ": printed " + p.text + ", model " + std::to_string(want_deg));
}

void expect_pair(const std::string& line, std::size_t m_at, std::size_t m_width,
                 std::size_t a_at, C want, const std::string& where, double slack = 0.0) {
  ASSERT_GE(line.size(), a_at + 7) << where << ": [" << line << "]";
  expect_value({line.substr(m_at, m_width), 3}, std::abs(want), where + " modulus", slack);
  expect_angle({line.substr(a_at, 7), 2}, std::arg(want) / kDegree, std::abs(want),
               where + " angle", slack);
}

const std::string kRule = "    " + std::string(70, '-');

struct FaultSection {
  std::vector<std::string> summary;  // lines before the first table
  std::vector<std::vector<std::string>> tables;
};

std::vector<FaultSection> sections_of(const std::string& report) {
  std::istringstream in(report);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<FaultSection> out;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "                             RESULTADOS DE LA FALLA") {
      out.emplace_back();
      inside = false;
      continue;
    }
    if (out.empty()) continue;
    FaultSection& s = out.back();
    if (line == kRule) {
      inside = !inside;
      if (inside) s.tables.emplace_back();
    } else if (inside) {
      s.tables.back().push_back(line);
    } else if (s.tables.empty()) {
      s.summary.push_back(line);
    }
  }
  return out;
}

std::string line_with(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines) {
    if (l.rfind(start, 0) == 0) return l;
  }
  ADD_FAILURE() << "no line starting [" << start << "]";
  return std::string(80, ' ');
}

const char* const kTypeNames[] = {"TRIFASICA           ", "BIFASICA            ",
                                  "BIFASICA A TIERRA   ", "MONOFASICA          "};

struct FaultAnswer {
  std::string bus;
  double r, x;
  int type;
};

void check_summary(const FaultSection& s, const FaultAnswer& f, const FaultModel& m) {
  EXPECT_EQ(line_with(s.summary, "       FALLA EN LA BARRA").substr(41), f.bus);
  const int t = f.type >= 1 && f.type <= 4 ? f.type : 1;
  EXPECT_EQ(line_with(s.summary, "       FALLA TIPO").substr(41), kTypeNames[t - 1]);

  const std::pair<const char*, C> rect[] = {
      {"       DE SECUENCIA POSITIVA", m.z1},
      {"       DE SECUENCIA NEGATIVA", m.z2},
      {"       DE SECUENCIA HOMOPOLAR", m.z0},
      {"       IMPEDANCIA DE LA FALLA", C{f.r, f.x}},
  };
  for (const auto& [start, z] : rect) {
    const std::string l = line_with(s.summary, start);
    ASSERT_EQ(l.size(), 57u) << l;
    EXPECT_EQ(l.substr(39, 1), "=");
    EXPECT_EQ(l.substr(46, 3), " +j");
    EXPECT_EQ(l.substr(55), "pu");
    expect_value({l.substr(40, 6), 3}, z.real(), std::string(start) + " re");
    expect_value({l.substr(49, 6), 3}, z.imag(), std::string(start) + " im");
  }

  const std::pair<const char*, C> currents[] = {
      {"       COMPONENTE DE SECUENCIA CERO", m.fault.x0},
      {"       COMPONENTE DE SECUENCIA DIRECTA", m.fault.x1},
      {"       COMPONENTE DE SECUENCIA INVERSA", m.fault.x2},
      {"       CORRIENTE DE FALLA FASE A", phase(m.fault, 0)},
      {"       CORRIENTE DE FALLA FASE B", phase(m.fault, 1)},
      {"       CORRIENTE DE FALLA FASE C", phase(m.fault, 2)},
      {"       CORRIENTE DERIVADA A TIERRA", 3.0 * m.fault.x0},
  };
  for (const auto& [start, i] : currents) {
    const std::string l = line_with(s.summary, start);
    ASSERT_EQ(l.size(), 67u) << l;
    EXPECT_EQ(l.substr(49, 4), "pu  ");
    EXPECT_EQ(l.substr(60), " grados");
    expect_pair(l, 41, 8, 53, i, start);
  }
}

// Fixed columns of the rows of the eight tables.
struct RowLayout {
  std::size_t length;
  std::size_t name_at[2];
  int names;
  std::size_t m_at[4], a_at[4];
  std::size_t m_width;
  int pairs;
};

constexpr RowLayout kBusRow{72, {6, 0}, 1, {17, 37, 57, 0}, {25, 45, 65, 0}, 6, 3};
constexpr RowLayout kSeqBranchRow{73, {6, 16}, 2, {24, 41, 58, 0}, {32, 49, 66, 0}, 7, 3};
constexpr RowLayout kSeqGeneratorRow{74, {6, 0}, 1, {14, 36, 58, 0}, {23, 45, 67, 0}, 6, 3};
constexpr RowLayout kPhaseLineRow{73, {4, 13}, 2, {22, 40, 58, 0}, {30, 48, 66, 0}, 7, 3};
constexpr RowLayout kPhaseTransformerRow{73, {4, 11}, 2, {17, 31, 45, 59}, {24, 38, 52, 66}, 7, 4};
constexpr RowLayout kPhaseGeneratorRow{74, {5, 0}, 1, {11, 27, 43, 59}, {19, 35, 51, 67}, 7, 4};

void check_row(const std::string& row, const RowLayout& layout, const std::string& name1,
               const std::string& name2, const std::vector<C>& want, const std::string& where,
               const std::vector<double>& slack = {}) {
  ASSERT_EQ(row.size(), layout.length) << where << ": [" << row << "]";
  EXPECT_EQ(row.substr(layout.name_at[0], 6), name1) << where;
  if (layout.names == 2) {
    EXPECT_EQ(row.substr(layout.name_at[1], 6), name2) << where;
  }
  ASSERT_EQ(want.size(), static_cast<std::size_t>(layout.pairs));
  for (int i = 0; i < layout.pairs; ++i) {
    const auto u = static_cast<std::size_t>(i);
    expect_pair(row, layout.m_at[u], layout.m_width, layout.a_at[u], want[u],
                where + " pair " + std::to_string(i + 1), u < slack.size() ? slack[u] : 0.0);
  }
}

std::vector<C> phases(const Seq& s) { return {phase(s, 0), phase(s, 1), phase(s, 2)}; }

void check_tables(const FaultSection& s, const Network& net, const FaultModel& m,
                  const std::vector<std::string>& bus_order) {
  ASSERT_EQ(s.tables.size(), 8u);
  const auto& t = s.tables;
  ASSERT_EQ(t[0].size(), bus_order.size());
  ASSERT_EQ(t[4].size(), bus_order.size());
  // What single precision leaves in the values.  A post-fault voltage is
  // the prefault voltage less impedance-matrix entries times the fault
  // current.  The entries are good to some units of 2^-24 of 1 only (the
  // inversion holds each diagonal entry as its value plus one, so that it
  // rounds like a number near 1), not of their own size; the voltages are
  // good to eps_v.  A branch current is the difference of the voltages of
  // its ends over its impedance: a short branch between buses of nearly
  // equal voltage magnifies eps_v, and its current may be small beside
  // that, so that its angle moves most.  A phase value adds the errors of
  // its three sequence values, a generator those of the branches at its
  // bus.  On meshed networks of up to 99 buses the errors found stay within
  // an eighth of these allowances.
  const double eps_v = kVoltageNoise * (std::abs(m.fault.x0) + std::abs(m.fault.x1) +
                                        std::abs(m.fault.x2));
  auto three = [](double a, double b, double c) { return std::vector<double>{a, b, c}; };
  for (std::size_t i = 0; i < bus_order.size(); ++i) {
    const Seq& v = m.voltage.at(bus_order[i]);
    check_row(t[0][i], kBusRow, bus_order[i], "", {v.x0, v.x1, v.x2}, "sequence voltage " + bus_order[i],
              three(eps_v, eps_v, eps_v));
    check_row(t[4][i], kBusRow, bus_order[i], "", phases(v), "phase voltage " + bus_order[i],
              three(3 * eps_v, 3 * eps_v, 3 * eps_v));
  }
  // Slack of each sequence current of every branch, and their sums at each
  // generator's bus.
  std::map<std::string, std::vector<double>> at_bus;
  auto branch_slack = [&](const Element& el) {
    const std::vector<double> own = three(2 * eps_v / std::abs(el.z0),
                                          2 * eps_v / std::abs(el.z1), 2 * eps_v / std::abs(el.z1));
    for (const std::string& end : {el.from, el.to}) {
      std::vector<double>& b = at_bus[end];
      b.resize(3);
      for (std::size_t q = 0; q < 3; ++q) b[q] += own[q];
    }
    return own;
  };
  struct Group {
    const std::vector<Element>& elements;
    const std::vector<BranchEnds>& ends;
    int seq_table, phase_table;
    const char* what;
  };
  const Group groups[] = {{net.lines, m.lines, 1, 5, "line"},
                          {net.transformers, m.transformers, 2, 6, "transformer"}};
  for (const Group& g : groups) {
    ASSERT_EQ(t[static_cast<std::size_t>(g.seq_table)].size(), 2 * g.elements.size());
    ASSERT_EQ(t[static_cast<std::size_t>(g.phase_table)].size(), 2 * g.elements.size());
    for (std::size_t e = 0; e < g.elements.size(); ++e) {
      const Element& el = g.elements[e];
      const BranchEnds& b = g.ends[e];
      const std::string where = std::string(g.what) + " " + el.from + "-" + el.to;
      const auto& seq = t[static_cast<std::size_t>(g.seq_table)];
      const auto& ph = t[static_cast<std::size_t>(g.phase_table)];
      const std::vector<double> slack = branch_slack(el);
      check_row(seq[2 * e], kSeqBranchRow, el.from, el.to, {b.from.x0, b.from.x1, b.from.x2},
                where + " sequence, first end", slack);
      check_row(seq[2 * e + 1], kSeqBranchRow, el.to, el.from, {b.to.x0, b.to.x1, b.to.x2},
                where + " sequence, second end", slack);
      std::vector<C> pf = phases(b.from), pt = phases(b.to);
      const double sum = slack[0] + slack[1] + slack[2];
      std::vector<double> phase_slack = three(sum, sum, sum);
      const RowLayout* layout = &kPhaseLineRow;
      if (g.phase_table == 6) {
        pf.push_back(b.neutral_from);
        pt.push_back(b.neutral_to);
        phase_slack.push_back(3 * slack[0]);
        layout = &kPhaseTransformerRow;
      }
      check_row(ph[2 * e], *layout, el.from, el.to, pf, where + " phase, first end", phase_slack);
      check_row(ph[2 * e + 1], *layout, el.to, el.from, pt, where + " phase, second end",
                phase_slack);
    }
  }
  ASSERT_EQ(t[3].size(), net.generators.size());
  ASSERT_EQ(t[7].size(), net.generators.size());
  for (std::size_t g = 0; g < net.generators.size(); ++g) {
    const Seq& i = m.generators[g];
    const std::string& bus = net.generators[g].from;
    std::vector<double> slack = at_bus[bus];
    slack.resize(3);
    check_row(t[3][g], kSeqGeneratorRow, bus, "", {i.x0, i.x1, i.x2}, "generator sequence " + bus,
              slack);
    // The neutral column: three times I0.
    std::vector<C> p = phases(i);
    p.push_back(3.0 * i.x0);
    const double sum = slack[0] + slack[1] + slack[2];
    check_row(t[7][g], kPhaseGeneratorRow, bus, "", p, "generator phase " + bus,
              {sum, sum, sum, 3 * slack[0]});
  }
}

// Names of the buses in the order of the report's bus table.
std::vector<std::string> bus_table(const std::string& report) {
  std::istringstream in(report);
  std::vector<std::string> names;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "                              NUMERO - NOMBRE") {
      std::getline(in, line);  // the rule under the heading
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.rfind("                              ---", 0) == 0) break;
    names.push_back(line.substr(39, 6));
  }
  return names;
}

std::vector<FaultAnswer> faults_of(const std::string& answers) {
  std::istringstream in(answers);
  std::vector<std::string> a;
  for (std::string line; std::getline(in, line);) a.push_back(line);
  std::vector<FaultAnswer> out;
  // The case name and the four confirmations, then per fault the bus, the
  // resistance, the reactance, the type and the answer to "another one?".
  for (std::size_t i = 5; i + 3 < a.size(); i += 5) {
    FaultAnswer f;
    f.bus = text_at(a[i], 0, 6);
    f.r = a[i + 1].empty() ? 0.0 : std::stod(a[i + 1]);
    f.x = a[i + 2].empty() ? 0.0 : std::stod(a[i + 2]);
    f.type = a[i + 3].empty() ? 0 : a[i + 3][0] - '0';
    out.push_back(f);
    if (i + 4 >= a.size() || (a[i + 4] != "s" && a[i + 4] != "S")) break;
  }
  return out;
}

// The six matrix sections: every entry of the three admittance matrices and
// of the three impedance matrices, rows and columns in the order of the bus
// table.  An open circuit (a bus or a group with no zero-sequence path, some
// 10^10 per unit) must show asterisks; its digits have no meaning.
void check_matrices(const std::string& report, const Network& net, const Impedances& z,
                    const std::vector<std::string>& order) {
  std::istringstream in(report);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::size_t n = order.size();
  std::vector<std::size_t> bus(n);
  for (std::size_t i = 0; i < n; ++i) bus[i] = static_cast<std::size_t>(net.index.at(order[i]));
  const std::string kAdmittance = "        M A T R I Z   A D M I T A N C I A   N O D A L   ";
  const std::string kImpedance = "        M A T R I Z   I M P E D A N C I A   N O D A L   ";
  const struct {
    std::string title;
    const Matrix* m;
    const char* what;
  } sections[] = {
      {kAdmittance + "H O M O P O L A R", &z.y0, "admittance Y0"},
      {kAdmittance + "D I R E C T A", &z.y1, "admittance Y1"},
      {kAdmittance + "I N V E R S A", &z.y2, "admittance Y2"},
      {kImpedance + "H O M O P O L A R", &z.z0, "impedance Z0"},
      {kImpedance + "D I R E C T A", &z.z1, "impedance Z1"},
      {kImpedance + "I N V E R S A", &z.z2, "impedance Z2"},
  };
  const std::size_t width = 3 + 9 * n;
  for (const auto& section : sections) {
    std::size_t k = 0;
    while (k < lines.size() && lines[k] != section.title) ++k;
    while (k < lines.size() && !(lines[k].size() == width && lines[k].substr(0, 3) == "  1")) ++k;
    ASSERT_LE(k + 3 * n, lines.size()) << section.what << ": section not found";
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& re = lines[k + 3 * i];
      const std::string& im = lines[k + 3 * i + 1];
      ASSERT_EQ(re.size(), width) << section.what << " row " << i + 1;
      ASSERT_EQ(im.size(), width) << section.what << " row " << i + 1;
      EXPECT_EQ(std::stoi(re.substr(0, 3)), static_cast<int>(i + 1));
      EXPECT_EQ(im.substr(0, 3), "   ");
      for (std::size_t j = 0; j < n; ++j) {
        const C want = (*section.m)[bus[i]][bus[j]];
        const std::string re_field = re.substr(9 * j + 4, 8);
        const std::string im_field = im.substr(9 * j + 4, 8);
        const std::string where = std::string(section.what) + "(" + order[i] + "," + order[j] + ")";
        if (std::abs(want) >= 1e8) {
          EXPECT_TRUE(re_field.find('*') != std::string::npos ||
                      im_field.find('*') != std::string::npos)
              << where << ": [" << re_field << "] [" << im_field << "]";
          continue;
        }
        expect_value({re_field, 4}, want.real(), where + " re");
        expect_value({im_field, 4}, want.imag(), where + " im");
      }
    }
  }
}

// Every number of a run's report against the model: the matrices, then the
// summary and the tables of each fault that the answers asked for.
void check_report(const fs::path& case_file, const std::string& report, const std::string& answers) {
  deviations_found.clear();
  const Network net = read_network(case_file);
  const Impedances z = impedances(net);
  const std::vector<std::string> order = bus_table(report);
  ASSERT_EQ(order.size(), net.buses.size());
  check_matrices(report, net, z, order);
  const std::vector<FaultAnswer> faults = faults_of(answers);
  const std::vector<FaultSection> sections = sections_of(report);
  ASSERT_EQ(sections.size(), faults.size());
  for (std::size_t i = 0; i < faults.size(); ++i) {
    SCOPED_TRACE("fault " + std::to_string(i + 1) + " at " + faults[i].bus);
    const FaultModel m = solve(net, z, faults[i].bus, {faults[i].r, faults[i].x}, faults[i].type);
    check_summary(sections[i], faults[i], m);
    check_tables(sections[i], net, m, order);
  }
  // The largest deviations, for the test log.
  for (const auto& [what, d] : deviations_found) {
    char units[32];
    std::snprintf(units, sizeof units, "%.3f", d.units);
    ::testing::Test::RecordProperty("largest deviation, " + what, std::string(units) + " units");
    std::cout << "  largest deviation, " << what << ": " << units << " units of the last digit ("
              << d.where << ")\n";
  }
}

class CrossCheck : public ::testing::TestWithParam<std::string> {};

TEST_P(CrossCheck, ReportAgreesWithAnIndependentModel) {
  const fs::path dir = source_dir() / "tests" / "golden" / GetParam();
  fs::path case_file, report_file;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".CCC") case_file = entry.path();
    if (name.size() > 13 && name.substr(name.size() - 13) == ".SAL.expected") {
      report_file = entry.path();
    }
  }
  ASSERT_FALSE(case_file.empty());
  ASSERT_FALSE(report_file.empty());
  check_report(case_file, read_file(report_file), read_file(dir / "answers"));
}

// Meshed networks of 25, 50 and 99 buses, run here: the single-precision
// matrices of a network of that size, inverted without pivoting, must still
// give every printed figure to within rounding of its last digit.
struct LargeNetwork {
  std::string name;
  fs::path case_file;
  fs::path answers;
};

void PrintTo(const LargeNetwork& c, std::ostream* os) { *os << c.name; }

class CrossCheckRun : public ::testing::TestWithParam<LargeNetwork> {};

TEST_P(CrossCheckRun, ReportAgreesWithAnIndependentModel) {
  const LargeNetwork& c = GetParam();
  TempDir dir;
  fs::copy_file(c.case_file, dir / (c.name + ".CCC"));
  const std::string answers = read_file(c.answers);
  const RunResult run = run_in_process(answers, dir.path());
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string report = read_file(dir / (c.name + ".SAL"));
  ASSERT_NE(report.find("FIN DEL CASO"), std::string::npos);
  check_report(c.case_file, report, answers);
}

INSTANTIATE_TEST_SUITE_P(
    Meshed, CrossCheckRun,
    ::testing::Values(LargeNetwork{"RED25", source_dir() / "examples" / "RED25.CCC",
                                   source_dir() / "examples" / "RED25.answers"},
                      LargeNetwork{"RED50", source_dir() / "tests" / "data" / "RED50.CCC",
                                   source_dir() / "tests" / "data" / "RED50.answers"},
                      LargeNetwork{"RED99", source_dir() / "examples" / "RED99.CCC",
                                   source_dir() / "examples" / "RED99.answers"}),
    [](const ::testing::TestParamInfo<LargeNetwork>& param_info) { return param_info.param.name; });

INSTANTIATE_TEST_SUITE_P(Golden, CrossCheck,
                         ::testing::Values("ejemplo", "report-two-faults", "report-multitrafo",
                                           "network-ungrounded-section",
                                           "report-shifted-machines"),
                         [](const ::testing::TestParamInfo<std::string>& param_info) {
                           std::string n = param_info.param;
                           for (char& ch : n) {
                             if (ch == '-') ch = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace kestro::testing
