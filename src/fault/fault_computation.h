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

// The sequence currents into the fault as formed, before they are stored.
struct SequenceFaultCurrents {
  Wide i0;
  Wide i1;
  Wide i2;
};
// The fault currents for Thevenin impedances z1, z2, z0 at the faulted bus
// (stored in `results` with the phase currents); returns them unrounded.
SequenceFaultCurrents compute_fault_currents_at(const CaseData& data, const FaultSpec& fault_spec,
                                                Wide z1, Wide z2, Wide z0, FaultResults& results);
// The bus voltages and element currents after the fault.
void compute_post_fault(const CaseData& data, const FaultSpec& fault_spec, FaultResults& results);
// The rest of the post-fault state once the sequence bus voltages, the
// branch sequence currents (unturned, line shunts included) and the
// earthing transformers' currents are in `results`: the phase-shift
// turns, the transformer windings' zero sequence, the generators' shares,
// the neutral currents, the phase values and whether all are finite.
void complete_post_fault(const CaseData& data, const FaultSpec& fault_spec, FaultResults& results);

}  // namespace kestro
