// Sequence components of the fault current from the Thevenin impedances of
// the three sequence networks at the faulted bus (the diagonal entries of
// the nodal impedance matrices), with the sequence networks connected at
// the fault as each fault type requires.
#include "fault/fault_computation.h"
#include "fault/phase_synthesis.h"
#include "model/fault_connection.h"

namespace kestro {

SequenceFaultCurrents compute_fault_currents_at(const CaseData& data, const FaultSpec& fault_spec,
                                                Wide z1, Wide z2, Wide z0, FaultResults& r) {
  const Wide e(data.prefault_voltage, 0.0L);
  const Wide zf(fault_spec.fault_r, fault_spec.fault_x);
  SequenceFaultCurrents i;

  r.fault_type = computed_fault_type(fault_spec.fault_type);
  const Wide total = fault_connection(r.fault_type, z1, z2, z0, zf).total;
  switch (r.fault_type) {
    case FaultType::line_to_line:
      // The positive and negative networks in series through Zf.
      i.i1 = e / total;
      i.i2 = -i.i1;
      break;
    case FaultType::double_line_to_ground:
      // The negative and the zero (through 3 Zf) networks in parallel.
      i.i1 = e * (z2 + z0 + 3.0L * zf) / total;
      i.i2 = -e * (z0 + 3.0L * zf) / total;
      i.i0 = -e * z2 / total;
      break;
    case FaultType::single_line_to_ground:
      // The three networks in series through 3 Zf.
      i.i1 = e / total;
      i.i2 = i.i1;
      i.i0 = i.i1;
      break;
    case FaultType::three_phase:
      // The positive network alone through Zf.
      i.i1 = e / total;
      break;
  }
  r.fault_i1 = i.i1.stored();
  r.fault_i2 = i.i2.stored();
  r.fault_i0 = i.i0.stored();
  r.fault_ia = phase_a(r.fault_i0, r.fault_i1, r.fault_i2);
  r.fault_ib = phase_b(r.fault_i0, r.fault_i1, r.fault_i2);
  r.fault_ic = phase_c(r.fault_i0, r.fault_i1, r.fault_i2);
  r.fault_ground_current = (3.0L * Wide(r.fault_i0)).stored();
  return i;
}

void compute_fault_currents(const CaseData& data, const FaultSpec& fault_spec, FaultResults& r) {
  const int k = fault_spec.fault_bus;
  r.thevenin_z1 = data.seq_matrix_1.at(k, k);
  r.thevenin_z2 = data.seq_matrix_2.at(k, k);
  r.thevenin_z0 = data.seq_matrix_0.at(k, k);
  compute_fault_currents_at(data, fault_spec, r.thevenin_z1, r.thevenin_z2, r.thevenin_z0, r);
}

}  // namespace kestro
