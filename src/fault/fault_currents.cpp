// Sequence components of the fault current from the Thevenin impedances of
// the three sequence networks at the faulted bus (the diagonal entries of
// the nodal impedance matrices), with the sequence networks connected at
// the fault as each fault type requires.
#include "fault/fault_computation.h"
#include "fault/phase_synthesis.h"
#include "model/fault_connection.h"

namespace kestro {

void compute_fault_currents(const CaseData& data, const FaultSpec& fault_spec, FaultResults& r) {
  const int k = fault_spec.fault_bus;
  const Wide e(data.prefault_voltage, 0.0L);
  const Wide zf(fault_spec.fault_r, fault_spec.fault_x);
  const Wide z1 = data.seq_matrix_1.at(k, k);
  const Wide z2 = data.seq_matrix_2.at(k, k);
  const Wide z0 = data.seq_matrix_0.at(k, k);
  constexpr Complex zero{0.0f, 0.0f};

  r.fault_type = computed_fault_type(fault_spec.fault_type);
  const Wide total = fault_connection(r.fault_type, z1, z2, z0, zf).total;
  switch (r.fault_type) {
    case FaultType::line_to_line:
      // The positive and negative networks in series through Zf.
      r.fault_i1 = (e / total).stored();
      r.fault_i2 = Complex{-r.fault_i1.re, -r.fault_i1.im};
      r.fault_i0 = zero;
      break;
    case FaultType::double_line_to_ground:
      // The negative and the zero (through 3 Zf) networks in parallel.
      r.fault_i1 = (e * (z2 + z0 + 3.0L * zf) / total).stored();
      r.fault_i2 = (-e * (z0 + 3.0L * zf) / total).stored();
      r.fault_i0 = (-e * z2 / total).stored();
      break;
    case FaultType::single_line_to_ground:
      // The three networks in series through 3 Zf.
      r.fault_i1 = (e / total).stored();
      r.fault_i2 = r.fault_i1;
      r.fault_i0 = r.fault_i1;
      break;
    case FaultType::three_phase:
      // The positive network alone through Zf.
      r.fault_i1 = (e / total).stored();
      r.fault_i2 = zero;
      r.fault_i0 = zero;
      break;
  }

  r.fault_ia = phase_a(r.fault_i0, r.fault_i1, r.fault_i2);
  r.fault_ib = phase_b(r.fault_i0, r.fault_i1, r.fault_i2);
  r.fault_ic = phase_c(r.fault_i0, r.fault_i1, r.fault_i2);
  r.fault_ground_current = (3.0L * Wide(r.fault_i0)).stored();
}

}  // namespace kestro
