#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "fault/fault_computation.h"
#include "fault/phase_shift.h"
#include "fault_fixtures.h"

namespace kestro {
namespace {

using testing::BranchRow;
using testing::cd;
using testing::GeneratorRow;
using testing::make_case;
using testing::wide;

constexpr Complex kZero{0.0f, 0.0f};
bool same(Complex a, Complex b) { return a.re == b.re && a.im == b.im; }
bool is_exact_zero(Complex a) { return a.re == 0.0f && a.im == 0.0f; }

void expect_near(Complex got, cd want, const char* what, double rel = 2e-6) {
  const double tol = rel * std::max(1.0, std::abs(want));
  EXPECT_NEAR(got.re, want.real(), tol) << what;
  EXPECT_NEAR(got.im, want.imag(), tol) << what;
}

BranchRow line(int f, int t) { return {f, t, "", "", {0.06f, 0.45f}, {0.02f, 0.15f}}; }
BranchRow trafo(int f, int t, const char* cf, const char* ct) {
  return {f, t, cf, ct, {0.0f, 0.11f}, {0.0f, 0.08f}};
}
GeneratorRow generator(int bus) { return {bus, "YN", {0.0f, 0.11f}, {0.0f, 0.2f}, {0.0f, 0.15f}}; }

std::vector<int> shifts_of(const CaseData& data, int fault_bus) {
  std::vector<std::int32_t> bus_shift;
  find_bus_shifts(data, fault_bus, bus_shift);
  return std::vector<int>(bus_shift.begin() + 1, bus_shift.end());
}

// ---------------------------------------------------------------------------
// Step counts of the buses.

struct ShiftCase {
  const char* name;
  int buses;
  std::vector<BranchRow> lines;
  std::vector<BranchRow> transformers;
  std::vector<GeneratorRow> generators;
  int fault_bus;
  std::vector<int> want;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

const std::vector<ShiftCase> kShiftCases = {
    // 1 - 2 - 3 =D/YN= 4 - 5: the wye side is one step ahead of the delta side.
    {"DeltaWyeFaultOnDeltaSide", 5, {line(1, 2), line(2, 3), line(4, 5)}, {trafo(3, 4, "D ", "YN")},
     {generator(1)}, 1, {0, 0, 0, 1, 1}},
    {"DeltaWyeFaultOnWyeSide", 5, {line(1, 2), line(2, 3), line(4, 5)}, {trafo(3, 4, "D ", "YN")},
     {generator(1)}, 5, {-1, -1, -1, 0, 0}},
    // Wye to delta counts the other way; "Y " is a wye as "YN" is.
    {"WyeDelta", 3, {line(2, 3)}, {trafo(1, 2, "Y ", "D ")}, {generator(1)}, 1, {0, -1, -1}},
    // Two transformers in cascade add their steps.
    {"Cascade", 3, {}, {trafo(1, 2, "D ", "YN"), trafo(2, 3, "D ", "Y ")}, {generator(1)}, 1,
     {0, 1, 2}},
    // No step across a transformer that is not wye-delta, nor across a line.
    {"NoShiftPairs", 4, {line(1, 2)},
     {trafo(2, 3, "YN", "YN"), trafo(3, 4, "D ", "D ")}, {generator(1)}, 4, {0, 0, 0, 0}},
    // Buses numbered away from the transformers: the chain 1-5-2-4-3 is
    // found over several sweeps, each count from the bus it was reached from.
    {"NumberedAwayFromChain", 5, {line(4, 3), line(2, 4)},
     {trafo(5, 2, "D ", "YN"), trafo(1, 5, "D ", "YN")}, {generator(3)}, 1, {0, 2, 2, 2, 1}},
    {"NumberedAwayFromChainFaultAtEnd", 5, {line(4, 3), line(2, 4)},
     {trafo(5, 2, "D ", "YN"), trafo(1, 5, "D ", "YN")}, {generator(3)}, 3, {-2, 0, 0, 0, -1}},
    // A loop whose paths disagree (a line beside a wye-delta transformer):
    // the first count found in the sweep order holds.
    {"LoopFaultAt1", 3, {line(1, 3), line(3, 2)}, {trafo(1, 2, "D ", "YN")}, {generator(1)}, 1,
     {0, 1, 0}},
    {"LoopFaultAt2", 3, {line(1, 3), line(3, 2)}, {trafo(1, 2, "D ", "YN")}, {generator(1)}, 2,
     {-1, 0, 0}},
    {"LoopFaultAt3", 3, {line(1, 3), line(3, 2)}, {trafo(1, 2, "D ", "YN")}, {generator(1)}, 3,
     {0, 0, 0}},
    // Loops that the faulted bus's own visit leaves open: the sweep order
    // decides which of two buses passes its count on first.  Faulted bus 1
    // sets 2 and 3; the sweep upwards visits 2 before 3, so bus 4 takes
    // 0 + 1 across the D/YN unit from 2, not 0 along the line from 3 (a
    // sweep from the top down would give 0).
    {"SweepUpwardsNearestFirst", 4, {line(1, 2), line(1, 3), line(3, 4)},
     {trafo(2, 4, "D ", "YN")}, {generator(1)}, 1, {0, 0, 0, 1}},
    // Faulted bus 4 sets 3 and 2; below the faulted bus the sweep runs
    // downwards, visiting 3 before 2, so bus 1 takes 0 + 1 across the D/YN
    // unit from 3, not 0 along the line from 2 (a sweep from bus 1 up, or
    // one that visited the lower buses first, would give 0).
    {"SweepDownwardsBelowTheFault", 4, {line(3, 4), line(2, 4), line(2, 1)},
     {trafo(3, 1, "D ", "YN")}, {generator(1)}, 4, {1, 0, 0, 0}},
    // Islands joined to the faulted bus by no line or transformer (only
    // through their generators and ground) get no count and stay at 0;
    // inside an island a transformer does not help.
    {"IslandGeneratorOnly", 3, {line(1, 2)}, {}, {generator(1), generator(3)}, 1, {0, 0, 0}},
    {"IslandWithTransformer", 4, {line(1, 2)}, {trafo(3, 4, "D ", "YN")},
     {generator(1), generator(3)}, 2, {0, 0, 0, 0}},
    {"FaultInsideIsland", 4, {line(1, 2)}, {trafo(3, 4, "D ", "YN")},
     {generator(1), generator(3)}, 4, {0, 0, -1, 0}},
};

class BusShifts : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(BusShifts, FollowTheWindingsFromTheFaultedBus) {
  const ShiftCase& c = GetParam();
  auto data = make_case(c.buses, c.lines, c.transformers, c.generators);
  EXPECT_EQ(shifts_of(*data, c.fault_bus), c.want);
}

INSTANTIATE_TEST_SUITE_P(Networks, BusShifts, ::testing::ValuesIn(kShiftCases),
                         [](const ::testing::TestParamInfo<ShiftCase>& p) { return std::string(p.param.name); });

TEST(BusShifts, StepChangeByConnectionPair) {
  struct Row {
    const char* from;
    const char* to;
    int want;
  };
  const Row rows[] = {{"D ", "YN", 1}, {"D ", "Y ", 1},  {"YN", "D ", -1}, {"Y ", "D ", -1},
                      {"YN", "YN", 0}, {"Y ", "YN", 0},  {"D ", "D ", 0},  {"D ", "XY", 0},
                      {"d ", "YN", 0}, {"YN", " D", 0}};
  for (const Row& row : rows) {
    auto data = make_case(2, {line(1, 2)}, {trafo(1, 2, row.from, row.to)}, {generator(1)});
    EXPECT_EQ(step_change(*data, 2), row.want) << row.from << "/" << row.to;
    EXPECT_EQ(step_change(*data, 1), 0);  // the line
    EXPECT_EQ(step_change(*data, 3), 0);  // the generator
  }
}

TEST(BusShifts, OneStepIsThirtyDegreesPerClockUnitWithPiAs3_1416) {
  auto data = make_case(1, {}, {}, {generator(1)});
  for (const int clock : {0, 1, 5, 11}) {
    data->yd_clock_index = clock;
    EXPECT_EQ(shift_step_of(*data), static_cast<float>(clock * static_cast<long double>(3.1416f) / 6.0L)) << clock;
  }
  data->yd_clock_index = 1;
  EXPECT_EQ(shift_step_of(*data), 0.5236f);
}

// ---------------------------------------------------------------------------
// Voltages and currents of whole faults on networks whose impedance
// matrices the test computes itself.

std::unique_ptr<FaultResults> fault(const CaseData& data, int bus, int type, float r = 0.0f,
                                    float x = 0.0f) {
  auto results = std::make_unique<FaultResults>();
  const FaultSpec fault_spec{type, bus, r, x};
  compute_fault_currents(data, fault_spec, *results);
  compute_post_fault(data, fault_spec, *results);
  return results;
}

// G at 1 - line - 2 - line - 3 =D/YN= 4 - line - 5, a load-free radial feeder.
std::unique_ptr<CaseData> feeder(int clock_index) {
  auto data = make_case(5, {line(1, 2), line(2, 3), line(4, 5)}, {trafo(3, 4, "D ", "YN")},
                        {generator(1)}, clock_index);
  testing::fill_impedance_matrices(*data);
  return data;
}

// The wye side of the transformer is turned by one step against the delta
// side: positive sequence ahead, negative sequence behind, bus voltages and
// the currents of lines and transformer ends alike; the zero sequence stays,
// and so does everything on the faulted bus's side.
TEST(PostFault, WyeDeltaShiftTurnsTheFarSideOnly) {
  for (const int fault_bus : {2, 5}) {
    SCOPED_TRACE(fault_bus);
    auto plain_case = feeder(0);
    auto turned_case = feeder(1);
    auto plain = fault(*plain_case, fault_bus, 3, 0.01f, 0.02f);
    auto turned = fault(*turned_case, fault_bus, 3, 0.01f, 0.02f);
    const double angle = double(0.5236f);
    // Fault at 2: buses 4, 5 are one step ahead.  Fault at 5: buses 1 to 3
    // one step behind.
    const std::vector<int> step = fault_bus == 2 ? std::vector<int>{0, 0, 0, 0, 1, 1}
                                                 : std::vector<int>{0, -1, -1, -1, 0, 0};
    for (int n = 1; n <= 5; ++n) {
      const cd ahead = std::polar(1.0, step[std::size_t(n)] * angle);
      expect_near(turned->bus_v1[n], wide(plain->bus_v1[n]) * ahead, "V1");
      expect_near(turned->bus_v2[n], wide(plain->bus_v2[n]) * std::conj(ahead), "V2");
      EXPECT_TRUE(same(turned->bus_v0[n], plain->bus_v0[n])) << n;
    }
    for (int e = 1; e <= 3; ++e) {  // both ends of each line have the same step count
      const int s = step[std::size_t(turned_case->from_bus[e])];
      if (s == 0) {  // left exactly as they are
        EXPECT_TRUE(same(turned->i1_from[e], plain->i1_from[e])) << e;
        EXPECT_TRUE(same(turned->i2_to[e], plain->i2_to[e])) << e;
      } else {
        const cd ahead = std::polar(1.0, s * angle);
        expect_near(turned->i1_from[e], wide(plain->i1_from[e]) * ahead, "line I1 from");
        expect_near(turned->i2_from[e], wide(plain->i2_from[e]) * std::conj(ahead), "line I2 from");
        expect_near(turned->i1_to[e], wide(plain->i1_to[e]) * ahead, "line I1 to");
        expect_near(turned->i2_to[e], wide(plain->i2_to[e]) * std::conj(ahead), "line I2 to");
      }
      EXPECT_TRUE(same(turned->i0_from[e], plain->i0_from[e])) << e;
    }
    const cd from_turn = std::polar(1.0, step[3] * angle);
    const cd to_turn = std::polar(1.0, step[4] * angle);
    expect_near(turned->i1_from[4], wide(plain->i1_from[4]) * from_turn, "I1 from");
    expect_near(turned->i2_from[4], wide(plain->i2_from[4]) * std::conj(from_turn), "I2 from");
    expect_near(turned->i1_to[4], wide(plain->i1_to[4]) * to_turn, "I1 to");
    expect_near(turned->i2_to[4], wide(plain->i2_to[4]) * std::conj(to_turn), "I2 to");
    EXPECT_TRUE(same(turned->i0_to[4], plain->i0_to[4]));
    EXPECT_TRUE(same(turned->neutral_current_to[4], plain->neutral_current_to[4]));
  }
}

// Unturned, the results obey the circuit laws: the branch currents follow
// from the bus voltages, the current leaving the faulted bus through the
// branches is the fault current, and a generator bus's injection is what
// its generator drives through its own impedance.
TEST(PostFault, UnturnedResultsObeyTheCircuitLaws) {
  auto data = feeder(0);
  const int k = 2;
  auto r = fault(*data, k, 4, 0.05f, 0.0f);
  const cd i1 = wide(r->fault_i1);
  // Bus 2 has lines 1 (to end) and 2 (from end); what they carry away
  // into the fault is -I.
  expect_near(r->i1_to[1], -(wide(r->i1_from[2])) - i1, "KCL positive");
  expect_near(r->i0_to[1], -(wide(r->i0_from[2])) - wide(r->fault_i0), "KCL zero");
  // The generator at bus 1 supplies (E - V1) / Zg in positive sequence and
  // -V0 / Zg0 in zero sequence.
  const int g = 5;
  expect_near(r->i1_from[g], (1.0 - wide(r->bus_v1[1])) / cd(0, double(0.2f)), "generator I1");
  expect_near(r->i0_from[g], -wide(r->bus_v0[1]) / cd(0, double(0.11f)), "generator I0");
  // The fault voltage: phase a at the fault is 3 Zf I0.
  expect_near(r->bus_va[k], 3.0 * double(0.05f) * wide(r->fault_i0), "Va at fault", 5e-6);
}

// Types 1 and 2 leave the sequences they do not excite at exactly zero,
// neutral currents included.
TEST(PostFault, UnexcitedSequencesStayZero) {
  for (const int type : {1, 2}) {
    SCOPED_TRACE(type);
    auto data = feeder(1);
    auto r = fault(*data, 3, type);
    for (int n = 1; n <= 5; ++n) {
      EXPECT_TRUE(is_exact_zero(r->bus_v0[n]));
      if (type == 1) {
        EXPECT_TRUE(is_exact_zero(r->bus_v2[n]));
      } else {
        EXPECT_FALSE(is_exact_zero(r->bus_v2[n]));
      }
    }
    for (int e = 1; e <= 5; ++e) {
      EXPECT_TRUE(is_exact_zero(r->i0_from[e]));
      EXPECT_TRUE(is_exact_zero(r->i0_to[e]));
      EXPECT_TRUE(is_exact_zero(r->neutral_current_from[e]));
      EXPECT_TRUE(is_exact_zero(r->neutral_current_to[e]));
      if (type == 1) {
        EXPECT_TRUE(is_exact_zero(r->i2_from[e]));
        EXPECT_TRUE(is_exact_zero(r->i2_to[e]));
      }
    }
  }
}

// A fault in one island of a network in two: the sweep ends, the other
// island keeps its prefault voltage and carries no current.
TEST(PostFault, FaultInANetworkOfTwoIslandsEnds) {
  auto data = make_case(4, {line(1, 2)}, {trafo(3, 4, "D ", "YN")}, {generator(1), generator(3)});
  testing::fill_impedance_matrices(*data);
  auto r = fault(*data, 2, 4);
  for (const int n : {3, 4}) {
    expect_near(r->bus_v1[n], 1.0, "island V1");
    EXPECT_LT(std::abs(wide(r->bus_v0[n])), 1e-6);
  }
  EXPECT_LT(std::abs(wide(r->i1_from[2])), 1e-6);
  EXPECT_GT(std::abs(wide(r->i1_from[1])), 0.5);
}

// ---------------------------------------------------------------------------
// Zero-sequence currents of a transformer by its windings.  The impedance
// matrices are set by hand so that both ends have a zero-sequence voltage
// whatever the connections; the rules only look at those voltages and z0.

struct WindingCase {
  const char* from;
  const char* to;
  enum Kind { kThrough, kFromToGround, kToToGround, kBlocked, kZeroZ0 } kind;
};

void PrintTo(const WindingCase& c, std::ostream* os) { *os << c.from << "/" << c.to; }

const WindingCase kWindingCases[] = {
    {"YN", "YN", WindingCase::kThrough},     {"YN", "D ", WindingCase::kFromToGround},
    {"D ", "YN", WindingCase::kToToGround},  {"YN", "Y ", WindingCase::kBlocked},
    {"Y ", "YN", WindingCase::kBlocked},     {"Y ", "Y ", WindingCase::kBlocked},
    {"D ", "D ", WindingCase::kBlocked},     {"Y ", "D ", WindingCase::kBlocked},
    {"D ", "Y ", WindingCase::kBlocked},     {"YN", "D ", WindingCase::kZeroZ0},
};

class TransformerZeroSequence : public ::testing::TestWithParam<WindingCase> {};

TEST_P(TransformerZeroSequence, FollowsTheWindings) {
  const WindingCase& c = GetParam();
  BranchRow t = trafo(1, 2, c.from, c.to);
  if (c.kind == WindingCase::kZeroZ0) t.z0 = kZero;
  auto data = make_case(2, {}, {t}, {generator(1)});
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      const float v = i == j ? 0.1f * float(i) : 0.04f;
      data->seq_matrix_0.at(i, j) = {0.0f, v};
      data->seq_matrix_1.at(i, j) = {0.0f, v};
      data->seq_matrix_2.at(i, j) = {0.0f, v};
    }
  }
  auto r = fault(*data, 2, 4);
  const cd v0f = wide(r->bus_v0[1]), v0t = wide(r->bus_v0[2]), z0 = wide(t.z0);
  ASSERT_GT(std::abs(v0f), 0.01);
  ASSERT_GT(std::abs(v0t), 0.01);
  switch (c.kind) {
    case WindingCase::kThrough:
      // Each grounded neutral carries the zero-sequence current of its side.
      expect_near(r->i0_from[1], (v0f - v0t) / z0, "I0 from");
      EXPECT_TRUE(same(r->i0_to[1], (Complex{-r->i0_from[1].re, -r->i0_from[1].im})));
      expect_near(r->neutral_current_from[1], 3.0 * (v0f - v0t) / z0, "In from");
      expect_near(r->neutral_current_to[1], 3.0 * (v0t - v0f) / z0, "In to");
      break;
    case WindingCase::kFromToGround:
      expect_near(r->i0_from[1], v0f / z0, "I0 from");
      expect_near(r->neutral_current_from[1], 3.0 * v0f / z0, "In from");
      EXPECT_TRUE(is_exact_zero(r->i0_to[1]));
      EXPECT_TRUE(is_exact_zero(r->neutral_current_to[1]));
      break;
    case WindingCase::kToToGround:
      expect_near(r->i0_to[1], v0t / z0, "I0 to");
      expect_near(r->neutral_current_to[1], 3.0 * v0t / z0, "In to");
      EXPECT_TRUE(is_exact_zero(r->i0_from[1]));
      EXPECT_TRUE(is_exact_zero(r->neutral_current_from[1]));
      break;
    case WindingCase::kBlocked:
    case WindingCase::kZeroZ0:
      EXPECT_TRUE(is_exact_zero(r->i0_from[1]));
      EXPECT_TRUE(is_exact_zero(r->i0_to[1]));
      EXPECT_TRUE(is_exact_zero(r->neutral_current_from[1]));
      EXPECT_TRUE(is_exact_zero(r->neutral_current_to[1]));
      break;
  }
  // The generator at bus 1 sums the transformer's first-end currents.
  EXPECT_TRUE(same(r->i0_from[2], r->i0_from[1]));
}

INSTANTIATE_TEST_SUITE_P(Connections, TransformerZeroSequence, ::testing::ValuesIn(kWindingCases),
                         [](const ::testing::TestParamInfo<WindingCase>& p) {
                           std::string n = std::string(p.param.from) + "_" + p.param.to;
                           for (char& ch : n) {
                             if (ch == ' ') ch = 'x';
                           }
                           return n + (p.param.kind == WindingCase::kZeroZ0 ? "_ZeroZ0" : "");
                         });

TEST(PostFault, LineWithoutZeroSequenceImpedanceCarriesNoZeroSequence) {
  BranchRow l = line(1, 2);
  l.z0 = kZero;
  auto data = make_case(2, {l, line(1, 2)}, {}, {generator(1)});
  testing::fill_impedance_matrices(*data);  // the solver skips nothing: give it line 2's z0
  auto r = fault(*data, 2, 4);
  EXPECT_TRUE(is_exact_zero(r->i0_from[1]));
  EXPECT_TRUE(is_exact_zero(r->i0_to[1]));
  EXPECT_FALSE(is_exact_zero(r->i0_from[2]));
}

// ---------------------------------------------------------------------------
// Generators.

// A machine drives its own current through its own impedance: its EMF,
// turned by `turn` radians into its bus's frame, less the bus voltage in
// the positive sequence, minus the bus voltage in the others.  Only a
// grounded-wye machine has a zero-sequence path; its neutral carries the
// zero-sequence current of the three phases.
void expect_machine_current(const CaseData& d, const FaultResults& r, int g, double turn = 0.0) {
  SCOPED_TRACE("generator " + std::to_string(g));
  const int b = d.from_bus[g];
  const cd e = std::polar(double(d.prefault_voltage), turn);
  expect_near(r.i1_from[g], (e - wide(r.bus_v1[b])) / wide(d.z1[g]), "I1", 2e-5);
  expect_near(r.i2_from[g], -wide(r.bus_v2[b]) / wide(d.z2[g]), "I2", 2e-5);
  if (d.conn_from[g] == std::string_view("YN")) {
    expect_near(r.i0_from[g], -wide(r.bus_v0[b]) / wide(d.z0[g]), "I0", 2e-5);
  } else {
    EXPECT_TRUE(is_exact_zero(r.i0_from[g]));
  }
  expect_near(r.neutral_current_from[g], 3.0 * wide(r.i0_from[g]), "In");
  EXPECT_TRUE(is_exact_zero(r.i1_to[g]));
  EXPECT_TRUE(is_exact_zero(r.ia_to[g]));
}

GeneratorRow machine(int bus, const char* conn, float x1) {
  return {bus, conn, {0.0f, 0.5f * x1}, {0.01f * x1, x1}, {0.01f * x1, 0.8f * x1}};
}

// Several machines at one bus, the faulted bus among them: each supplies
// its own share of what leaves the bus, the fault current included.
TEST(PostFault, EachMachineDeliversItsOwnCurrent) {
  auto data = make_case(3, {line(1, 2), line(3, 1)}, {},
                        {machine(1, "YN", 0.2f), machine(1, "D ", 0.3f), machine(3, "YN", 0.25f),
                         machine(2, "Y ", 0.4f), machine(2, "YN", 0.5f)});
  testing::fill_impedance_matrices(*data);
  for (const int type : {1, 2, 3, 4}) {
    SCOPED_TRACE(type);
    auto r = fault(*data, 2, type, 0.01f, 0.02f);
    for (int g = 3; g <= 7; ++g) expect_machine_current(*data, *r, g);
  }
}

// A machine beyond a wye-delta transformer from the fault works in its
// bus's frame, turned by the step count of its bus.
TEST(PostFault, MachineBeyondAWyeDeltaTransformerIsTurned) {
  auto data = feeder(1);
  auto r = fault(*data, 5, 4);
  expect_machine_current(*data, *r, 5, -double(0.5236f));
}

// Without lines or transformers the machines at the faulted bus share the
// fault current, each by its own impedance, and between them supply all of it.
TEST(PostFault, GeneratorsOnlyNetwork) {
  auto data = make_case(1, {}, {}, {machine(1, "YN", 0.2f), machine(1, "Y ", 0.3f)});
  testing::fill_impedance_matrices(*data);
  for (const int type : {1, 3, 4}) {
    SCOPED_TRACE(type);
    auto r = fault(*data, 1, type);
    expect_machine_current(*data, *r, 1);
    expect_machine_current(*data, *r, 2);
    expect_near(Complex{r->i1_from[1].re + r->i1_from[2].re, r->i1_from[1].im + r->i1_from[2].im},
                wide(r->fault_i1), "I1 sum");
    EXPECT_TRUE(same(r->i0_from[1], r->fault_i0));  // the only grounded machine takes it all
  }
}

// A fault impedance that cancels the Thevenin impedance leaves no finite
// current; the results say so, and the next fault is judged afresh.
TEST(PostFault, FaultWithoutAFiniteSolutionIsFlagged) {
  auto data = make_case(1, {}, {}, {generator(1)});
  data->seq_matrix_0.at(1, 1) = {0.0f, 0.25f};
  data->seq_matrix_1.at(1, 1) = {0.0f, 0.5f};
  data->seq_matrix_2.at(1, 1) = {0.0f, 0.5f};
  auto results = std::make_unique<FaultResults>();
  struct Case {
    int type;
    float x;
    bool finite;
  };
  for (const Case c : {Case{1, -0.5f, false}, Case{1, 0.1f, true}, Case{2, -1.0f, false},
                       Case{2, 0.0f, true}}) {
    const FaultSpec fault_spec{c.type, 1, 0.0f, c.x};
    compute_fault_currents(*data, fault_spec, *results);
    compute_post_fault(*data, fault_spec, *results);
    EXPECT_EQ(results->results_finite, c.finite) << c.type << " " << c.x;
  }
}

// A value that is not a number anywhere in the tables flags the fault even
// when the fault currents are finite: a line of no impedance between buses
// at different voltages carries an infinite current; one of a tiny
// impedance a huge but finite one.
TEST(PostFault, ABranchCurrentThatIsNotANumberFlagsTheFault) {
  auto data = make_case(2, {line(1, 2)}, {}, {generator(1)});
  testing::fill_impedance_matrices(*data);
  struct Case {
    Complex z1;
    bool finite;
  };
  for (const Case c : {Case{{0.0f, 0.0f}, false}, Case{{0.0f, 1e-30f}, true},
                       Case{{0.02f, 0.15f}, true}}) {
    data->z1[1] = c.z1;
    for (const int type : {1, 2, 3, 4}) {
      auto r = fault(*data, 2, type, 0.0f, 0.1f);
      ASSERT_TRUE(std::isfinite(r->fault_i1.re) && std::isfinite(r->fault_i1.im));
      EXPECT_EQ(r->results_finite, c.finite) << c.z1.im << " type " << type;
    }
  }
}

}  // namespace
}  // namespace kestro
