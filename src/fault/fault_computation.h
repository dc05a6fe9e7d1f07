// One fault computed for a chosen FaultSpec: the fault currents, then the
// post-fault bus voltages and element currents, from the impedance matrices
// of a prepared network.  Nothing here reads or writes.
#pragma once

#include "model/case_data.h"

namespace kestro {

// The whole computation of one fault: the sequence results cleared, the
// fault currents, the post-fault state.
void compute_fault(const CaseData& data, const FaultSpec& fault_spec, FaultResults& results);

// The sequence results that a fault may leave unwritten (the negative- and
// zero-sequence values of a three-phase fault, the zero-sequence values of
// a line-to-line fault) set to zero.
void clear_sequence_results(const CaseData& data, FaultResults& results);
// The sequence and phase currents into the fault.
void compute_fault_currents(const CaseData& data, const FaultSpec& fault_spec, FaultResults& results);
// The bus voltages and element currents after the fault.
void compute_post_fault(const CaseData& data, const FaultSpec& fault_spec, FaultResults& results);

}  // namespace kestro
