#include "fault/fault_computation.h"

namespace kestro {

void clear_sequence_results(const CaseData& data, FaultResults& r) {
  // Phase values and generator currents are written for every bus and
  // element anyway, and the neutral currents again for the same windings
  // at every fault; the sequence values only where the fault type has them.
  constexpr Complex zero{0.0f, 0.0f};
  r.fault_i0 = zero;
  r.fault_i1 = zero;
  r.fault_i2 = zero;
  for (int n = 1; n <= data.bus_rows(); ++n) {
    r.bus_v0[n] = zero;
    r.bus_v1[n] = zero;
    r.bus_v2[n] = zero;
  }
  for (int e = 1; e <= data.element_rows(); ++e) {
    r.i0_from[e] = zero;
    r.i0_to[e] = zero;
    r.i1_from[e] = zero;
    r.i1_to[e] = zero;
    r.i2_from[e] = zero;
    r.i2_to[e] = zero;
  }
}

void compute_fault(const CaseData& data, const FaultSpec& fault_spec, FaultResults& results) {
  clear_sequence_results(data, results);
  compute_fault_currents(data, fault_spec, results);
  compute_post_fault(data, fault_spec, results);
}

}  // namespace kestro
