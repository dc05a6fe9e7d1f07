// One fault: the dialogue that chooses it, the fault currents, the
// post-fault bus voltages and element currents.
#pragma once

#include "case_data.h"
#include "io/record_io.h"
#include "units.h"

namespace kestro {

// Clears the sequence results, runs the fault dialogue, then computes.
void analyse_fault(RecordIo& io, const CaseData& data, FaultSpec& fault_spec, FaultResults& results);

// The computation alone, for a FaultSpec already filled.
void compute_fault_currents(const CaseData& data, const FaultSpec& fault_spec, FaultResults& results);
void compute_post_fault(const CaseData& data, const FaultSpec& fault_spec, FaultResults& results);

}  // namespace kestro
