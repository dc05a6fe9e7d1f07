#include "fault/column_fault.h"

#include "fault/fault_computation.h"

namespace kestro {

namespace {

using Value = std::complex<double>;

Complex stored(Value v) { return Complex{static_cast<float>(v.real()), static_cast<float>(v.imag())}; }
Value value_of(const Wide& w) {
  return {static_cast<double>(w.re), static_cast<double>(w.im)};
}
Value value_of(Complex z) { return {z.re, z.im}; }

// The end currents of a branch of impedance z from the changes the fault
// makes to its end voltages (the network carries no current before the
// fault).  A transformer of turns ratio t is its impedance on the second
// winding's side of an ideal t : 1 transformer: the first end carries
// (dV_from - t dV_to) / (t^2 z), the second (dV_to - dV_from / t) / z; a
// ratio of 1 is a plain series branch.
void branch_currents(Value dv_from, Value dv_to, Value z, double t, Complex& from, Complex& to) {
  if (t == 1.0) {
    from = stored((dv_from - dv_to) / z);
    to = stored((dv_to - dv_from) / z);
    return;
  }
  from = stored((dv_from - t * dv_to) / ((t * t) * z));
  to = stored((dv_to - dv_from / t) / z);
}

// The same for a line with shunt susceptance b: each end takes besides the
// current into its half, j b / 2 times the change of its voltage.
void line_currents(Value dv_from, Value dv_to, Value z, float b, Complex& from, Complex& to) {
  const Value y(0.0, static_cast<double>(b) / 2.0);
  from = stored((dv_from - dv_to) / z + y * dv_from);
  to = stored((dv_to - dv_from) / z + y * dv_to);
}

// The end currents of branch b in one sequence, from the voltage changes
// `dv` of that sequence; z is the branch's impedance in it and `b_shunt`
// a line's susceptance in it.
void sequence_currents(const CaseData& data, int b, const std::vector<Value>& dv, Value z,
                       float b_shunt, Complex& from, Complex& to) {
  const Value dv_from = dv[data.from_bus[b]];
  const Value dv_to = dv[data.to_bus[b]];
  if (data.line_range().contains(b)) {
    line_currents(dv_from, dv_to, z, b_shunt, from, to);
  } else {
    branch_currents(dv_from, dv_to, z, data.ratio_of(b), from, to);
  }
}

}  // namespace

void compute_fault_currents_from_thevenin(const CaseData& data, const FaultSpec& fault_spec,
                                          Value z0, Value z1, Value z2, FaultResults& r) {
  r.thevenin_z0 = stored(z0);
  r.thevenin_z1 = stored(z1);
  r.thevenin_z2 = stored(z2);
  compute_fault_currents_at(data, fault_spec, Wide(z1.real(), z1.imag()),
                            Wide(z2.real(), z2.imag()), Wide(z0.real(), z0.imag()), r);
}

void compute_fault_from_columns(const CaseData& data, const FaultSpec& fault_spec,
                                const ImpedanceColumns& columns, FaultResults& r) {
  clear_sequence_results(data, r);
  const int k = fault_spec.fault_bus;
  r.thevenin_z0 = stored(columns.zero[k]);
  r.thevenin_z1 = stored(columns.positive[k]);
  r.thevenin_z2 = stored(columns.negative[k]);
  const Value z1 = columns.positive[k];
  const Value z2 = columns.negative[k];
  const Value z0 = columns.zero[k];
  const SequenceFaultCurrents i = compute_fault_currents_at(
      data, fault_spec, Wide(z1.real(), z1.imag()), Wide(z2.real(), z2.imag()),
      Wide(z0.real(), z0.imag()), r);
  const Value i0 = value_of(i.i0);
  const Value i1 = value_of(i.i1);
  const Value i2 = value_of(i.i2);

  // The networks the fault's currents are taken through: the negative one
  // unless the digit typed was that of a three-phase fault, the zero one
  // also unless it was that of a line-to-line fault (as for every fault).
  const bool negative = fault_spec.fault_type != menu_digit(FaultType::three_phase);
  const bool zero = negative && fault_spec.fault_type != menu_digit(FaultType::line_to_line);

  // Sequence bus voltages: the prefault voltage less the drop of the
  // injected currents through the transfer impedances.  The drops, the
  // changes the fault makes, are kept in double precision for the branch
  // currents below: on a stiff network the difference of two voltages
  // close to one another holds few digits of either.
  const int n = data.bus_rows();
  const Value e(data.prefault_voltage, 0.0);
  std::vector<Value> dv1(static_cast<std::size_t>(n) + 1, 0.0);
  std::vector<Value> dv2(static_cast<std::size_t>(n) + 1, 0.0);
  std::vector<Value> dv0(static_cast<std::size_t>(n) + 1, 0.0);
  for (int b = 1; b <= n; ++b) {
    dv1[b] = -(columns.positive[b] * i1);
    r.bus_v1[b] = stored(e + dv1[b]);
    if (negative) {
      dv2[b] = -(columns.negative[b] * i2);
      r.bus_v2[b] = stored(dv2[b]);
    }
    if (zero) {
      dv0[b] = -(columns.zero[b] * i0);
      r.bus_v0[b] = stored(dv0[b]);
    }
  }
  // Branch sequence currents.  The negative sequence flows through z1; a
  // branch with no zero-sequence impedance carries none in its series
  // part (a line's zero-sequence shunt still takes its current).
  for (const int b : data.branch_range()) {
    const Value z1b = value_of(data.z1[b]);
    const bool line = data.line_range().contains(b);
    sequence_currents(data, b, dv1, z1b, line ? data.b1[b] : 0.0f, r.i1_from[b], r.i1_to[b]);
    if (negative) {
      sequence_currents(data, b, dv2, z1b, line ? data.b1[b] : 0.0f, r.i2_from[b], r.i2_to[b]);
    }
    if (zero && !is_zero(data.z0[b])) {
      sequence_currents(data, b, dv0, value_of(data.z0[b]), line ? data.b0[b] : 0.0f,
                        r.i0_from[b], r.i0_to[b]);
    }
  }
  // Each earthing transformer drains its bus's zero-sequence voltage to
  // ground through its impedance; its neutral carries three times that.
  for (int x = 1; x <= data.earthing_rows(); ++x) {
    const Value drained = zero ? dv0[data.earthing_bus[x]] / value_of(data.earthing_z0[x]) : 0.0;
    r.earthing_i0[x] = stored(drained);
    r.earthing_neutral[x] = stored(3.0 * drained);
  }
  complete_post_fault(data, fault_spec, r);
}

}  // namespace kestro
