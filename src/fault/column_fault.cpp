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

// The current of a series branch of impedance z from each end's bus
// voltage into the branch.
void branch_currents(Value v_from, Value v_to, Value z, Complex& from, Complex& to) {
  from = stored((v_from - v_to) / z);
  to = stored((v_to - v_from) / z);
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
  // injected currents through the transfer impedances, kept in double
  // precision for the branch currents below.
  const int n = data.bus_rows();
  const Value e(data.prefault_voltage, 0.0);
  std::vector<Value> v1(static_cast<std::size_t>(n) + 1, 0.0);
  std::vector<Value> v2(static_cast<std::size_t>(n) + 1, 0.0);
  std::vector<Value> v0(static_cast<std::size_t>(n) + 1, 0.0);
  for (int b = 1; b <= n; ++b) {
    v1[b] = e - columns.positive[b] * i1;
    r.bus_v1[b] = stored(v1[b]);
    if (negative) {
      v2[b] = -(columns.negative[b] * i2);
      r.bus_v2[b] = stored(v2[b]);
    }
    if (zero) {
      v0[b] = -(columns.zero[b] * i0);
      r.bus_v0[b] = stored(v0[b]);
    }
  }
  // Branch sequence currents from the voltage differences in double
  // precision: on a stiff network the difference of two voltages close to
  // one another holds few digits of either.  The negative sequence flows
  // through z1; a branch with no zero-sequence impedance carries none.
  for (const int b : data.branch_range()) {
    const int f = data.from_bus[b];
    const int t = data.to_bus[b];
    const Value z1b = value_of(data.z1[b]);
    branch_currents(v1[f], v1[t], z1b, r.i1_from[b], r.i1_to[b]);
    if (negative) branch_currents(v2[f], v2[t], z1b, r.i2_from[b], r.i2_to[b]);
    if (zero && !is_zero(data.z0[b])) {
      branch_currents(v0[f], v0[t], value_of(data.z0[b]), r.i0_from[b], r.i0_to[b]);
    }
  }
  complete_post_fault(data, fault_spec, r);
}

}  // namespace kestro
