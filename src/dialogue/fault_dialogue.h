// The fault dialogue: the questions that choose one fault (the bus, the
// fault resistance and reactance, the type), then its computation.
#pragma once

#include "io/record_io.h"
#include "model/case_data.h"

namespace kestro {

// Asks for the fault, computes it, and says on the screen when it has no
// finite solution.
void analyse_fault(RecordIo& io, const CaseData& data, FaultSpec& fault_spec, FaultResults& results);

}  // namespace kestro
