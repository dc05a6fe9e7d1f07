// Post-fault bus voltages and element currents, from the sequence fault
// currents injected at the faulted bus into the three impedance networks.
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "fault/fault_computation.h"
#include "fault/phase_shift.h"
#include "fault/phase_synthesis.h"

namespace kestro {

namespace {

// cos and sin of the angle of a bus's step count, each rounded to single
// precision.  The angle is the product of the step count and the
// single-precision step, exact in double and not rounded again.
struct Rotation {
  float c;
  float s;
  bool none;  // step count 0: the quantities of the bus are left as they are
};

Rotation rotation_of(std::int32_t shift, float shift_step) {
  const double theta = static_cast<double>(shift) * static_cast<double>(shift_step);
  return Rotation{static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta)),
              shift == 0};
}

// Positive-sequence quantities turn by +theta across the windings, negative
// sequence ones by -theta.
Complex turned_positive(Complex x, Rotation t) { return (Wide(x) * Wide(t.c, t.s)).stored(); }
Complex turned_negative(Complex x, Rotation t) { return (Wide(x) * Wide(t.c, -t.s)).stored(); }

Complex added(Complex sum, Complex x) { return (Wide(sum) + Wide(x)).stored(); }

// Zero-sequence current at one end of a transformer, by the connection of
// that end (`own`) and of the other (`other`).  A delta or an ungrounded wye
// gives the zero-sequence current no path, nor does a grounded wye facing
// an ungrounded one.  A grounded wye facing a delta drives the current of
// its own bus's zero-sequence voltage through the transformer's impedance
// to ground, the delta circulating it.  A transformer grounded on both
// sides passes it through like a line: the branch current found from both
// bus voltages stays.  In both cases the grounded neutral carries the
// zero-sequence current of the three phases, three times I0.
// `seen` is the factor on z0 as seen from this end: t^2 at the first winding
// of a transformer of turns ratio t, 1 at the second.
void winding_zero_sequence(const ConnectionCode& own, const ConnectionCode& other, Complex bus_v0,
                           Complex z0, long double seen, Complex& i0, Complex& neutral) {
  if (own == DELTA || own == ISOLATED_WYE) {
    i0 = Complex{0.0f, 0.0f};
  } else if (own == GROUNDED_WYE) {
    if (other == ISOLATED_WYE) {
      i0 = Complex{0.0f, 0.0f};
    } else if (other == DELTA && !is_zero(z0)) {
      i0 = seen == 1.0L ? (Wide(bus_v0) / Wide(z0)).stored()
                        : (Wide(bus_v0) / (seen * Wide(z0))).stored();
      neutral = (3.0L * Wide(i0)).stored();
    } else if (other == GROUNDED_WYE) {
      neutral = (3.0L * Wide(i0)).stored();
    }
  }
}

// Admittance of generator g in sequence s (0, 1, 2), or false when the
// machine takes no part in that sequence: a zero z1 or z2 leaves it out of
// that network, and only a grounded wye gives the zero sequence a path.
bool machine_admittance(const CaseData& data, int g, int s, Wide& y) {
  const Complex z = s == 0 ? data.z0[g] : s == 1 ? data.z1[g] : data.z2[g];
  if (is_zero(z)) return false;
  if (s == 0 && !(data.conn_from[g] == GROUNDED_WYE)) return false;
  y = Wide(1.0L, 0.0L) / Wide(z);
  return true;
}

// The sequence networks that the fault's currents are taken through: the
// negative one unless the digit typed was that of a three-phase fault, the
// zero one also unless it was that of a line-to-line fault.  A digit the
// menu does not offer is computed as a three-phase fault: its negative- and
// zero-sequence fault currents are zero, and so is all they give.
struct SolvedSequences {
  bool negative;
  bool zero;
};

SolvedSequences solved_sequences(std::int32_t typed_digit) {
  const bool negative = typed_digit != menu_digit(FaultType::three_phase);
  return {negative, negative && typed_digit != menu_digit(FaultType::line_to_line)};
}

// Sequence bus voltages: the prefault voltage less the drop that the
// injected fault currents cause through the transfer impedances to the
// faulted bus k.
void solve_sequence_bus_voltages(const CaseData& data, int k, SolvedSequences solved,
                                 FaultResults& r) {
  const Wide e(data.prefault_voltage, 0.0L);
  for (int n = 1; n <= data.bus_rows(); ++n) {
    r.bus_v1[n] = (e - Wide(data.seq_matrix_1.at(n, k)) * Wide(r.fault_i1)).stored();
    if (solved.negative) {
      r.bus_v2[n] = (-(Wide(data.seq_matrix_2.at(n, k)) * Wide(r.fault_i2))).stored();
    }
    if (solved.zero) {
      r.bus_v0[n] = (-(Wide(data.seq_matrix_0.at(n, k)) * Wide(r.fault_i0))).stored();
    }
  }
}

// The current of a series branch of impedance z from each end's bus voltage
// into the branch.
void branch_currents(Complex v_from, Complex v_to, const Wide& z, Complex& from, Complex& to) {
  from = ((Wide(v_from) - Wide(v_to)) / z).stored();
  to = ((Wide(v_to) - Wide(v_from)) / z).stored();
}

// The same for a transformer of turns ratio t (its impedance on the second
// winding's side of an ideal t : 1 transformer): the first end carries
// (V_from - t V_to) / (t^2 z), the second (V_to - V_from / t) / z.  The
// network carries no current before the fault, so the currents are those
// of the changes the fault makes to the voltages: `before` (the prefault
// voltage in the positive sequence, 0 in the others) is taken off first.
// Across a ratio of 1 the prefault voltage would cancel anyway.
void tapped_branch_currents(Complex v_from, Complex v_to, const Wide& z, long double t,
                            const Wide& before, Complex& from, Complex& to) {
  if (t == 1.0L) {
    branch_currents(v_from, v_to, z, from, to);
    return;
  }
  const Wide dv_from = Wide(v_from) - before;
  const Wide dv_to = Wide(v_to) - before;
  from = ((dv_from - t * dv_to) / ((t * t) * z)).stored();
  to = ((dv_to - (1.0L / t) * dv_from) / z).stored();
}

// The current into half of a line's shunt susceptance b at an end of bus
// voltage v: j b / 2 times the change the fault makes to v (`before` is
// the prefault voltage in the positive sequence, 0 in the others), since
// the network carries no current before the fault.
Complex with_shunt(Complex series, Complex v, const Wide& before, float b) {
  if (b == 0.0f) return series;
  const Wide y(0.0L, static_cast<long double>(b) / 2.0L);
  return (Wide(series) + y * (Wide(v) - before)).stored();
}

// The end currents of line b in the sequence of `v`, their series parts
// already in `from` and `to`: each takes its shunt half.
void add_line_shunt_currents(const CaseData& data, int b, const Complex* v, const Wide& before,
                             float susceptance, Complex& from, Complex& to) {
  from = with_shunt(from, v[data.from_bus[b]], before, susceptance);
  to = with_shunt(to, v[data.to_bus[b]], before, susceptance);
}

// Branch sequence currents, from the unturned voltages.  A transformer
// stores no negative-sequence impedance and a line's equals its positive
// one, so the negative sequence flows through z1.  A branch with no
// zero-sequence impedance keeps zero zero-sequence currents.
void solve_branch_sequence_currents(const CaseData& data, SolvedSequences solved,
                                    FaultResults& r) {
  for (const int b : data.branch_range()) {
    const int f = data.from_bus[b];
    const int t = data.to_bus[b];
    const Wide z1 = data.z1[b];
    const long double ratio = data.ratio_of(b);
    const Wide prefault(data.prefault_voltage, 0.0L);
    const Wide none;
    tapped_branch_currents(r.bus_v1[f], r.bus_v1[t], z1, ratio, prefault, r.i1_from[b],
                           r.i1_to[b]);
    if (solved.negative) {
      tapped_branch_currents(r.bus_v2[f], r.bus_v2[t], z1, ratio, none, r.i2_from[b],
                             r.i2_to[b]);
    }
    if (solved.zero && !is_zero(data.z0[b])) {
      tapped_branch_currents(r.bus_v0[f], r.bus_v0[t], data.z0[b], ratio, none, r.i0_from[b],
                             r.i0_to[b]);
    }
    if (!data.line_range().contains(b)) continue;
    add_line_shunt_currents(data, b, r.bus_v1, prefault, data.b1[b], r.i1_from[b], r.i1_to[b]);
    if (solved.negative) {
      add_line_shunt_currents(data, b, r.bus_v2, none, data.b1[b], r.i2_from[b], r.i2_to[b]);
    }
    if (solved.zero) {
      add_line_shunt_currents(data, b, r.bus_v0, none, data.b0[b], r.i0_from[b], r.i0_to[b]);
    }
  }
}

// The turn of every bus, from its phase-shift step count relative to the
// faulted bus (entry 0, the reference node, has none).
struct BusTurns {
  std::vector<Rotation> of;
};

// Buses share a handful of step counts (along a chain from the faulted bus
// the count changes by at most one step per transformer): the cos and sin
// of each count within +-kCachedSteps are worked out once, of any other
// count where it is met.
BusTurns bus_turns(const CaseData& data, int fault_bus) {
  constexpr int kCachedSteps = MATRIX_ORDER;
  std::vector<std::int32_t> bus_shift;
  find_bus_shifts(data, fault_bus, bus_shift);
  const float shift_step = shift_step_of(data);
  Rotation of_count[2 * kCachedSteps + 1];
  bool known[2 * kCachedSteps + 1] = {};
  BusTurns turns{std::vector<Rotation>(static_cast<std::size_t>(data.bus_rows()) + 1)};
  for (int n = 0; n <= data.bus_rows(); ++n) {
    const std::int32_t shift = bus_shift[n];
    if (shift < -kCachedSteps || shift > kCachedSteps) {
      turns.of[n] = rotation_of(shift, shift_step);
      continue;
    }
    const int i = shift + kCachedSteps;
    if (!known[i]) {
      of_count[i] = rotation_of(shift, shift_step);
      known[i] = true;
    }
    turns.of[n] = of_count[i];
  }
  return turns;
}

// Bus voltages referred to the faulted bus's side of every wye-delta
// transformer.  The zero sequence is not shifted by a wye-delta winding.
void turn_bus_voltages(const CaseData& data, const BusTurns& turns, FaultResults& r) {
  for (int n = 1; n <= data.bus_rows(); ++n) {
    r.bus_v1[n] = turned_positive(r.bus_v1[n], turns.of[n]);
    r.bus_v2[n] = turned_negative(r.bus_v2[n], turns.of[n]);
  }
}

// Zero-sequence currents of the transformer windings, from the (never
// turned) zero-sequence bus voltages.
void solve_winding_zero_sequence(const CaseData& data, FaultResults& r) {
  for (const int b : data.transformer_range()) {
    const int f = data.from_bus[b];
    const int t = data.to_bus[b];
    const long double ratio = data.ratio_of(b);
    winding_zero_sequence(data.conn_from[b], data.conn_to[b], r.bus_v0[f], data.z0[b],
                          ratio * ratio, r.i0_from[b], r.neutral_current_from[b]);
    winding_zero_sequence(data.conn_to[b], data.conn_from[b], r.bus_v0[t], data.z0[b], 1.0L,
                          r.i0_to[b], r.neutral_current_to[b]);
  }
}

// Branch currents turned like the voltages of their end's bus, so that
// every current at a bus is measured in that bus's frame and the currents
// meeting there add up.  A line end on a bus with no step is left exactly
// as it is.
void turn_branch_currents(const CaseData& data, const BusTurns& turns, FaultResults& r) {
  const ElementRange lines = data.line_range();
  for (const int b : data.branch_range()) {
    const Rotation tf = turns.of[data.from_bus[b]];
    const Rotation tt = turns.of[data.to_bus[b]];
    const bool line = lines.contains(b);
    if (!(line && tf.none)) {
      r.i1_from[b] = turned_positive(r.i1_from[b], tf);
      r.i2_from[b] = turned_negative(r.i2_from[b], tf);
    }
    if (!(line && tt.none)) {
      r.i1_to[b] = turned_positive(r.i1_to[b], tt);
      r.i2_to[b] = turned_negative(r.i2_to[b], tt);
    }
  }
}

// The currents of the earthing transformers: each drains its bus's
// zero-sequence voltage to ground through its impedance, its neutral
// carrying the current of the three phases.  A fault whose zero sequence
// is not solved leaves them none.
void solve_earthing_currents(const CaseData& data, SolvedSequences solved, FaultResults& r) {
  for (int i = 1; i <= data.earthing_rows(); ++i) {
    r.earthing_i0[i] =
        solved.zero ? (Wide(r.bus_v0[data.earthing_bus[i]]) / Wide(data.earthing_z0[i])).stored()
                    : Complex{0.0f, 0.0f};
    r.earthing_neutral[i] = (3.0L * Wide(r.earthing_i0[i])).stored();
  }
}

// The ends of lines and transformers at one bus, in table order (a
// branch's first end before its second), each as 2 x branch + 0 for the
// first end or + 1 for the second: the order in which the currents leaving
// the bus are summed.
struct EndsAtBus {
  std::vector<int> end;
};

void find_ends_at_bus(const CaseData& data, int bus, EndsAtBus& ends) {
  ends.end.clear();
  for (const int b : data.branch_range()) {
    if (data.from_bus[b] == bus) ends.end.push_back(2 * b);
    if (data.to_bus[b] == bus) ends.end.push_back(2 * b + 1);
  }
}

// The current in one sequence that leaves a bus through its lines and
// transformers (`from` and `to` are the branch end currents of that
// sequence), and into the fault when the bus is the faulted one: summed
// branch end by branch end in table order, each addition rounded, the
// fault current last.
Complex current_leaving(const EndsAtBus& ends, bool faulted, const Complex* from,
                        const Complex* to, Complex fault_current) {
  Complex leaving{0.0f, 0.0f};
  for (const int end : ends.end) {
    leaving = added(leaving, (end & 1) != 0 ? to[end >> 1] : from[end >> 1]);
  }
  if (faulted) leaving = added(leaving, fault_current);
  return leaving;
}

// `leaving` with the zero-sequence currents of the earthing transformers at
// `bus` added, in their order; unchanged at a bus without one.
Complex with_earthing_currents(const CaseData& data, int bus, Complex leaving,
                               const FaultResults& r) {
  for (int i = 1; i <= data.earthing_rows(); ++i) {
    if (data.earthing_bus[i] == bus) leaving = added(leaving, r.earthing_i0[i]);
  }
  return leaving;
}

// The admittance of every machine in each sequence (machine_admittance),
// found once for the sharing below; indexed from the first generator.
struct MachineAdmittances {
  std::vector<char> takes_part[3];
  std::vector<Wide> admittance[3];

  Wide y(int s, int m) const { return admittance[s][m]; }
};

// The generator currents.  All machines at a bus share its voltage, so
// between them they supply what leaves the bus, each in proportion to its
// admittance in that sequence.
void share_among_generators(const CaseData& data, int fault_bus, FaultResults& r) {
  const ElementRange generators = data.generator_range();
  Complex* const from_of[3] = {r.i0_from, r.i1_from, r.i2_from};
  const Complex* const to_of[3] = {r.i0_to, r.i1_to, r.i2_to};
  const Complex fault_of[3] = {r.fault_i0, r.fault_i1, r.fault_i2};

  MachineAdmittances machines;
  const auto machine_count = static_cast<std::size_t>(
      generators.last >= generators.first ? generators.last - generators.first + 1 : 0);
  for (int s = 0; s < 3; ++s) {
    machines.takes_part[s].assign(machine_count, 0);
    machines.admittance[s].assign(machine_count, Wide());
  }
  for (const int g : generators) {
    for (int s = 0; s < 3; ++s) {
      const int m = g - generators.first;
      Wide y;
      machines.takes_part[s][m] = machine_admittance(data, g, s, y) ? 1 : 0;
      machines.admittance[s][m] = y;
    }
  }

  EndsAtBus ends;
  for (const int g : generators) {
    const int bus = data.from_bus[g];
    find_ends_at_bus(data, bus, ends);
    for (int s = 0; s < 3; ++s) {
      if (machines.takes_part[s][g - generators.first] == 0) {
        from_of[s][g] = Complex{0.0f, 0.0f};
        continue;
      }
      const Wide own = machines.y(s, g - generators.first);
      Complex leaving =
          current_leaving(ends, bus == fault_bus, from_of[s], to_of[s], fault_of[s]);
      if (s == 0) leaving = with_earthing_currents(data, bus, leaving, r);
      Wide total;
      int sharing = 0;
      for (const int h : generators) {
        if (data.from_bus[h] == bus && machines.takes_part[s][h - generators.first] != 0) {
          total = total + machines.y(s, h - generators.first);
          ++sharing;
        }
      }
      from_of[s][g] = sharing == 1 ? leaving : (Wide(leaving) * (own / total)).stored();
    }
  }
}

// The neutral current of each machine: three times its zero-sequence
// current (zero for an ungrounded machine).
void set_generator_neutral_currents(const CaseData& data, FaultResults& r) {
  for (const int g : data.generator_range()) {
    r.neutral_current_from[g] = (3.0L * Wide(r.i0_from[g])).stored();
  }
}

// Phase values of every bus voltage and element current.
void synthesise_phase_values(const CaseData& data, FaultResults& r) {
  for (int n = 1; n <= data.bus_rows(); ++n) {
    r.bus_va[n] = phase_a(r.bus_v0[n], r.bus_v1[n], r.bus_v2[n]);
    r.bus_vb[n] = phase_b(r.bus_v0[n], r.bus_v1[n], r.bus_v2[n]);
    r.bus_vc[n] = phase_c(r.bus_v0[n], r.bus_v1[n], r.bus_v2[n]);
  }
  for (int x = 1; x <= data.element_rows(); ++x) {
    r.ia_from[x] = phase_a(r.i0_from[x], r.i1_from[x], r.i2_from[x]);
    r.ib_from[x] = phase_b(r.i0_from[x], r.i1_from[x], r.i2_from[x]);
    r.ic_from[x] = phase_c(r.i0_from[x], r.i1_from[x], r.i2_from[x]);
    r.ia_to[x] = phase_a(r.i0_to[x], r.i1_to[x], r.i2_to[x]);
    r.ib_to[x] = phase_b(r.i0_to[x], r.i1_to[x], r.i2_to[x]);
    r.ic_to[x] = phase_c(r.i0_to[x], r.i1_to[x], r.i2_to[x]);
  }
}

// A value is printed with its modulus, up to sqrt(2) times its larger part,
// and that modulus must be a number too: a part of 2^127 or more (or an
// infinity, or a NaN) has an exponent field of 254 or 255, and adding two
// to the exponent field then carries into the sign bit, which no smaller
// value's does.  The flags of many values are gathered by OR.
std::uint32_t not_finite_flag(float x) {
  return (std::bit_cast<std::uint32_t>(x) & 0x7f800000u) + 0x01000000u;
}
std::uint32_t not_finite_flags(Complex z) { return not_finite_flag(z.re) | not_finite_flag(z.im); }

// Of the values x[first..last].
std::uint32_t not_finite_flags(const Complex* x, int first, int last) {
  std::uint32_t flags = 0;
  for (int i = first; i <= last; ++i) flags |= not_finite_flags(x[i]);
  return flags;
}

// Whether every value that the report prints for this fault, and its
// modulus and angle, is a number.
bool all_finite(const CaseData& data, const FaultResults& r) {
  std::uint32_t flags = not_finite_flags(r.fault_i0) | not_finite_flags(r.fault_i1) |
                        not_finite_flags(r.fault_i2) | not_finite_flags(r.fault_ia) |
                        not_finite_flags(r.fault_ib) | not_finite_flags(r.fault_ic) |
                        not_finite_flags(r.fault_ground_current);
  const int buses = data.bus_rows();
  for (const Complex* x : {r.bus_v0, r.bus_v1, r.bus_v2, r.bus_va, r.bus_vb, r.bus_vc}) {
    flags |= not_finite_flags(x, 1, buses);
  }
  const int elements = data.element_rows();
  for (const Complex* x : {r.i0_from, r.i1_from, r.i2_from, r.i0_to, r.i1_to, r.i2_to, r.ia_from,
                           r.ib_from, r.ic_from, r.ia_to, r.ib_to, r.ic_to,
                           r.neutral_current_from, r.neutral_current_to}) {
    flags |= not_finite_flags(x, 1, elements);
  }
  flags |= not_finite_flags(r.earthing_i0, 1, data.earthing_rows());
  flags |= not_finite_flags(r.earthing_neutral, 1, data.earthing_rows());
  return (flags & 0x80000000u) == 0;
}

}  // namespace

// The steps of one fault, in the order their results depend on each other:
// the winding zero sequence needs the unturned zero-sequence voltages, the
// generators' shares the turned branch currents and the earthing
// transformers' currents, the phase values all the sequence values.
void compute_post_fault(const CaseData& data, const FaultSpec& fault_spec, FaultResults& r) {
  const SolvedSequences solved = solved_sequences(fault_spec.fault_type);
  solve_sequence_bus_voltages(data, fault_spec.fault_bus, solved, r);
  solve_branch_sequence_currents(data, solved, r);
  solve_earthing_currents(data, solved, r);
  complete_post_fault(data, fault_spec, r);
}

void complete_post_fault(const CaseData& data, const FaultSpec& fault_spec, FaultResults& r) {
  const int k = fault_spec.fault_bus;
  const BusTurns turns = bus_turns(data, k);
  turn_bus_voltages(data, turns, r);
  solve_winding_zero_sequence(data, r);
  turn_branch_currents(data, turns, r);
  share_among_generators(data, k, r);
  set_generator_neutral_currents(data, r);
  synthesise_phase_values(data, r);
  r.results_finite = all_finite(data, r);
}

}  // namespace kestro
