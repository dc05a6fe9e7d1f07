// The printed report of a network with lines on both sides of a wye-delta
// transformer and several machines per bus (golden run
// report-shifted-machines), read back as a user reads it and checked
// against the circuit laws: Kirchhoff's current law at every bus in phase
// quantities, each machine's current from its own impedance and the
// voltage of its bus, the neutral currents of grounded windings, and the
// two-phase pattern that a ground fault on the wye side leaves on the
// delta side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace kestro::testing {
namespace {

using C = std::complex<double>;

// A printed value: the complex number and the largest error its printing
// can hide (half a unit of the third decimal of the modulus, half a unit
// of the second decimal of the angle).
struct Printed {
  C value;
  double error;
};

Printed printed(const std::string& row, std::size_t m_at, std::size_t m_width, std::size_t a_at) {
  const double m = std::stod(row.substr(m_at, m_width));
  const double a = std::stod(row.substr(a_at, 7));
  const double error = 0.0005 + m * 0.005 * std::numbers::pi / 180.0;
  return {std::polar(m, a * std::numbers::pi / 180.0), error};
}

// One row of a table: the names at its start and its pairs, in order.
struct Row {
  std::string name1, name2;
  std::vector<Printed> pairs;
  std::vector<std::string> fields;  // the printed text of each pair, modulus and angle
};

struct Columns {
  std::size_t name_at[2];
  int names;
  std::size_t m_at[4], a_at[4];
  std::size_t m_width;
  int pairs;
};

constexpr Columns kBus{{6, 0}, 1, {17, 37, 57, 0}, {25, 45, 65, 0}, 6, 3};
constexpr Columns kSeqBranch{{6, 16}, 2, {24, 41, 58, 0}, {32, 49, 66, 0}, 7, 3};
constexpr Columns kSeqGenerator{{6, 0}, 1, {14, 36, 58, 0}, {23, 45, 67, 0}, 6, 3};
constexpr Columns kPhaseLine{{4, 13}, 2, {22, 40, 58, 0}, {30, 48, 66, 0}, 7, 3};
constexpr Columns kPhaseTransformer{{4, 11}, 2, {17, 31, 45, 59}, {24, 38, 52, 66}, 7, 4};
constexpr Columns kPhaseGenerator{{5, 0}, 1, {11, 27, 43, 59}, {19, 35, 51, 67}, 7, 4};
constexpr Columns kEarthing{{5, 0}, 1, {11, 38, 0, 0}, {19, 46, 0, 0}, 7, 2};

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Row parse_row(const std::string& line, const Columns& c) {
  Row r;
  r.name1 = trimmed(line.substr(c.name_at[0], 6));
  if (c.names == 2) r.name2 = trimmed(line.substr(c.name_at[1], 6));
  for (int i = 0; i < c.pairs; ++i) {
    const auto u = static_cast<std::size_t>(i);
    r.pairs.push_back(printed(line, c.m_at[u], c.m_width, c.a_at[u]));
    r.fields.push_back(line.substr(c.m_at[u], c.m_width) + "|" + line.substr(c.a_at[u], 7));
  }
  return r;
}

// The results of one fault as printed.
struct Fault {
  std::string bus;
  Printed phase_current[3];
  std::map<std::string, Row> voltage;  // sequence voltages by bus
  std::vector<Row> seq_lines, seq_transformers, seq_generators;
  std::vector<Row> phase_lines, phase_transformers, phase_generators;
  std::vector<Row> earthing;  // current (each phase's) and neutral current
};

std::vector<Fault> faults_of(const std::string& report) {
  std::istringstream in(report);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::string rule = "    " + std::string(70, '-');
  std::vector<Fault> out;
  int table = -1;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line == "                             RESULTADOS DE LA FALLA") {
      out.emplace_back();
      table = -1;
      inside = false;
      continue;
    }
    if (out.empty()) continue;
    Fault& f = out.back();
    if (line.rfind("       FALLA EN LA BARRA", 0) == 0) f.bus = trimmed(line.substr(41));
    for (int p = 0; p < 3; ++p) {
      const std::string start = std::string("       CORRIENTE DE FALLA FASE ") + char('A' + p);
      if (line.rfind(start, 0) == 0) f.phase_current[p] = printed(line, 41, 8, 53);
    }
    if (line == rule) {
      inside = !inside;
      if (inside) ++table;
      continue;
    }
    if (!inside) continue;
    switch (table) {
      case 0: {
        Row r = parse_row(line, kBus);
        f.voltage[r.name1] = r;
        break;
      }
      case 1: f.seq_lines.push_back(parse_row(line, kSeqBranch)); break;
      case 2: f.seq_transformers.push_back(parse_row(line, kSeqBranch)); break;
      case 3: f.seq_generators.push_back(parse_row(line, kSeqGenerator)); break;
      case 5: f.phase_lines.push_back(parse_row(line, kPhaseLine)); break;
      case 6: f.phase_transformers.push_back(parse_row(line, kPhaseTransformer)); break;
      case 7: f.phase_generators.push_back(parse_row(line, kPhaseGenerator)); break;
      case 8: f.earthing.push_back(parse_row(line, kEarthing)); break;
      default: break;
    }
  }
  return out;
}

// The machines of the case file, in its order: bus, connection, and the
// sequence impedances (the zero-sequence one with 3 times the neutral
// impedance).
struct Machine {
  const char* bus;
  bool grounded;
  C z0, z1, z2;
};

const Machine kMachines[] = {
    {"GEN", true, {0.0, 0.05 + 3 * 0.02}, {0.002, 0.20}, {0.002, 0.16}},
    {"GEN", false, {0.0, 0.06}, {0.003, 0.30}, {0.003, 0.24}},
    {"CARGA", true, {0.0, 0.08 + 3 * 0.03}, {0.004, 0.40}, {0.004, 0.32}},
    {"CARGA", false, {0.0, 0.08}, {0.004, 0.50}, {0.004, 0.40}},
    {"REMOTA", true, {0.0, 0.10 + 3 * 0.01}, {0.005, 0.60}, {0.005, 0.48}},
};

// The delta side of the D-YN transformer.  Measured from a fault on one
// side, the positive-sequence quantities on the wye side lead those on the
// delta side by 30 degrees (clock index 1).
bool on_delta_side(const std::string& bus) { return bus == "GEN" || bus == "LADOD"; }

double shift_degrees(const std::string& bus, const std::string& fault_bus) {
  if (on_delta_side(bus) == on_delta_side(fault_bus)) return 0.0;
  return on_delta_side(bus) ? -30.0 : 30.0;
}

class PrintedReport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    faults_ = new std::vector<Fault>(faults_of(read_file(
        source_dir() / "tests" / "golden" / "report-shifted-machines" / "MAQUINAS.SAL.expected")));
  }
  static void TearDownTestSuite() {
    delete faults_;
    faults_ = nullptr;
  }
  static const std::vector<Fault>& faults() { return *faults_; }

 private:
  static std::vector<Fault>* faults_;
};

std::vector<Fault>* PrintedReport::faults_ = nullptr;

const char* const kBuses[] = {"GEN", "LADOY", "LADOD", "CARGA", "REMOTA"};

// At every bus, in each phase, what the machines there deliver equals what
// leaves through the lines and transformers plus, at the faulted bus, what
// flows into the fault.  Each table row names first the bus at which its
// current is measured.
// At `bus`, in each phase, what the machines there deliver equals what
// leaves through the lines and transformers plus, at the faulted bus, what
// flows into the fault.
void expect_kirchhoff_at(const Fault& f, const std::string& bus) {
  for (int p = 0; p < 3; ++p) {
    const auto u = static_cast<std::size_t>(p);
    C balance;
    double error = 0.001;  // single-precision storage of the terms
    auto take = [&](const Printed& x, double sign) {
      balance += sign * x.value;
      error += x.error;
    };
    for (const auto* rows : {&f.phase_lines, &f.phase_transformers}) {
      for (const Row& r : *rows) {
        if (r.name1 == bus) take(r.pairs[u], 1.0);
      }
    }
    for (const Row& r : f.phase_generators) {
      if (r.name1 == bus) take(r.pairs[u], -1.0);
    }
    // An earthing transformer takes the same current from each phase.
    for (const Row& r : f.earthing) {
      if (r.name1 == bus) take(r.pairs[0], 1.0);
    }
    if (f.bus == bus) take(f.phase_current[p], 1.0);
    EXPECT_LT(std::abs(balance), error)
        << "fault at " << f.bus << ", bus " << bus << ", phase " << char('a' + p);
  }
}

TEST_F(PrintedReport, KirchhoffsCurrentLawAtEveryBusInEveryPhase) {
  ASSERT_EQ(faults().size(), 5u);
  for (const Fault& f : faults()) {
    for (const char* bus : kBuses) expect_kirchhoff_at(f, bus);
  }
}

// The same in the report of a case whose transformers have clock indices
// of their own (11 and 5 beside the header's 1) and one a turns ratio of
// 0.965 on a loop (golden run report-transformer-settings): the currents
// of every unit, at both its ends, turned by its own shift and scaled by
// its ratio, must still meet at each bus.
TEST(TransformerSettingsReport, KirchhoffsCurrentLawAtEveryBusInEveryPhase) {
  const std::vector<Fault> faults = faults_of(read_file(
      source_dir() / "tests" / "golden" / "report-transformer-settings" / "AJUSTES.SAL.expected"));
  ASSERT_EQ(faults.size(), 3u);
  for (const Fault& f : faults) {
    for (const char* bus : {"GEN1", "GEN2", "AT1", "AT2", "AT3", "MT1", "MT2"}) {
      expect_kirchhoff_at(f, bus);
    }
    // The unit with the ratio carries 1 / 0.965 times more at its first end.
    ASSERT_EQ(f.seq_transformers.size(), 10u);
    const Printed& first = f.seq_transformers[8].pairs[1];
    const Printed& second = f.seq_transformers[9].pairs[1];
    EXPECT_LT(std::abs(std::abs(first.value) * 0.965 - std::abs(second.value)),
              first.error + second.error)
        << f.bus;
  }
}

// The same in the report of an isolated cable network (golden run
// report-line-capacitance): the line end currents include the currents of
// their halves of the shunt susceptances, the only path to ground of the
// zero sequence, and at the feeder buses nothing else meets them.
TEST(LineCapacitanceReport, KirchhoffsCurrentLawAtEveryBusInEveryPhase) {
  const std::vector<Fault> faults = faults_of(read_file(
      source_dir() / "tests" / "golden" / "report-line-capacitance" / "AISLADA.SAL.expected"));
  ASSERT_EQ(faults.size(), 2u);
  for (const Fault& f : faults) {
    for (const char* bus : {"AT", "MT", "F1", "F2", "F3"}) expect_kirchhoff_at(f, bus);
  }
  // The far end of the radial cable MT-F3 carries nothing in any sequence:
  // its half of the susceptance takes what its series branch brings.
  for (const Row& r : faults[0].seq_lines) {
    if (r.name1 == "F3") {
      for (const std::string& printed : r.fields) EXPECT_EQ(printed.substr(0, 7), "  0.000");
    }
  }
}

// The same in the report of that network grounded by an earthing
// transformer (golden run report-earthing-transformer): what flows to
// ground through it is counted at its bus, and its neutral carries the
// current of its three phases.
TEST(EarthingTransformerReport, KirchhoffsCurrentLawAtEveryBusInEveryPhase) {
  const std::vector<Fault> faults = faults_of(read_file(
      source_dir() / "tests" / "golden" / "report-earthing-transformer" / "ZIGZAG.SAL.expected"));
  ASSERT_EQ(faults.size(), 2u);
  for (const Fault& f : faults) {
    ASSERT_EQ(f.earthing.size(), 1u);
    for (const char* bus : {"AT", "MT", "F1", "F2", "F3"}) expect_kirchhoff_at(f, bus);
    const Printed& current = f.earthing[0].pairs[0];
    const Printed& neutral = f.earthing[0].pairs[1];
    EXPECT_LT(std::abs(neutral.value - 3.0 * current.value), neutral.error + 3.0 * current.error);
  }
  EXPECT_GT(std::abs(faults[0].earthing[0].pairs[1].value), 5.0);
}

// And in a report of a case with all of them at once (golden run
// report-all-extensions): own clock indices, a ratio on a loop, line
// susceptances, an earthing transformer and a three-winding unit.
TEST(AllExtensionsReport, KirchhoffsCurrentLawAtEveryBusInEveryPhase) {
  const std::vector<Fault> faults = faults_of(read_file(
      source_dir() / "tests" / "golden" / "report-all-extensions" / "PLANTA.SAL.expected"));
  ASSERT_EQ(faults.size(), 4u);
  for (const Fault& f : faults) {
    ASSERT_EQ(f.earthing.size(), 1u);
    for (const char* bus :
         {"GEN1", "GEN2", "AT1", "AT2", "AT3", "MT1", "MT2", "MT3", "TER3", "*T3D01"}) {
      expect_kirchhoff_at(f, bus);
    }
  }
  EXPECT_GT(std::abs(faults[1].earthing[0].pairs[1].value), 1.0);
}

// And in the report of a three-winding unit with a delta tertiary (golden
// run report-three-winding): its three windings meet at the star point,
// where nothing else flows, and each winding's current meets the rest of
// its bus.
TEST(ThreeWindingReport, KirchhoffsCurrentLawAtEveryBusInEveryPhase) {
  const std::vector<Fault> faults = faults_of(read_file(
      source_dir() / "tests" / "golden" / "report-three-winding" / "TRESDEV.SAL.expected"));
  ASSERT_EQ(faults.size(), 3u);
  for (const Fault& f : faults) {
    for (const char* bus : {"B132", "B33", "B11", "C33", "*T3D01"}) expect_kirchhoff_at(f, bus);
  }
}

// Each machine drives its own current: (E - V1) / z1 from its EMF (the
// prefault voltage 1, turned into its bus's frame), -V2 / z2, and -V0 / z0
// for a grounded machine; an ungrounded one has no zero-sequence path and
// no neutral current at all.
TEST_F(PrintedReport, EachMachineDeliversItsOwnCurrent) {
  for (const Fault& f : faults()) {
    ASSERT_EQ(f.seq_generators.size(), std::size(kMachines));
    ASSERT_EQ(f.phase_generators.size(), std::size(kMachines));
    for (std::size_t g = 0; g < std::size(kMachines); ++g) {
      const Machine& m = kMachines[g];
      const Row& i = f.seq_generators[g];
      SCOPED_TRACE("fault at " + f.bus + ", machine " + std::to_string(g + 1) + " at " + m.bus);
      ASSERT_EQ(i.name1, m.bus);
      const Row& v = f.voltage.at(m.bus);
      const C e = std::polar(1.0, shift_degrees(m.bus, f.bus) * std::numbers::pi / 180.0);
      // The printed current against the one that the printed voltage drives
      // through z: each may be off by what its printing hides.
      auto expect_drives = [](const Printed& got, C want, const Printed& voltage, C z,
                              double factor, const char* what) {
        EXPECT_LT(std::abs(got.value - factor * want),
                  got.error + factor * voltage.error / std::abs(z))
            << what;
      };
      expect_drives(i.pairs[1], (e - v.pairs[1].value) / m.z1, v.pairs[1], m.z1, 1.0, "I1");
      expect_drives(i.pairs[2], -v.pairs[2].value / m.z2, v.pairs[2], m.z2, 1.0, "I2");
      const Row& phase = f.phase_generators[g];
      if (m.grounded) {
        const C want0 = -v.pairs[0].value / m.z0;
        expect_drives(i.pairs[0], want0, v.pairs[0], m.z0, 1.0, "I0");
        // The neutral carries the zero-sequence current of the three phases.
        expect_drives(phase.pairs[3], want0, v.pairs[0], m.z0, 3.0, "In");
      } else {
        EXPECT_EQ(i.fields[0], " 0.000|   0.00");
        EXPECT_EQ(phase.fields[3], "  0.000|   0.00");
      }
    }
  }
}

// A transformer grounded on both sides passes zero-sequence current through,
// and each neutral carries three times that of its own side.
TEST_F(PrintedReport, GroundedWyeWyeNeutralsCarryThreeTimesI0) {
  int loaded = 0;
  for (const Fault& f : faults()) {
    ASSERT_EQ(f.seq_transformers.size(), 4u);
    for (std::size_t end = 2; end < 4; ++end) {  // CARGA-REMOTA, both rows
      const Printed& i0 = f.seq_transformers[end].pairs[0];
      const Printed& in = f.phase_transformers[end].pairs[3];
      EXPECT_LT(std::abs(in.value - 3.0 * i0.value), in.error + 3.0 * i0.error) << f.bus;
      if (std::abs(i0.value) > 0.01) ++loaded;
    }
  }
  EXPECT_GE(loaded, 4) << "the ground faults drive zero-sequence current through it";
}

// A single line-to-ground fault on the wye side reaches the delta side as
// a current in two phases, equal and opposite, the third nearly free: the
// positive and negative sequences, turned 30 degrees each way, cancel in
// one phase.  Unturned, the line would show a 2:1:1 pattern.
TEST_F(PrintedReport, GroundFaultOnTheWyeSideLeavesTwoPhasesOnTheDeltaSide) {
  const Fault& f = faults().at(0);
  ASSERT_EQ(f.bus, "LADOY");
  const Row& line = f.phase_lines.at(0);
  ASSERT_EQ(line.name1 + "-" + line.name2, "GEN-LADOD");
  std::vector<double> m;
  for (const Printed& p : line.pairs) m.push_back(std::abs(p.value));
  std::sort(m.begin(), m.end());
  EXPECT_LT(m[0], 0.02 * m[2]);
  EXPECT_NEAR(m[1], m[2], 0.01 * m[2]);
  EXPECT_GT(m[2], 1.0);
}

}  // namespace
}  // namespace kestro::testing
