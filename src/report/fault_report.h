// The results of one fault in the report: the fault summary, the sequence
// tables and the phase tables, ending in "FIN DEL CASO".
#pragma once

#include "case_data.h"
#include "run/record_io.h"

namespace kestro {

void write_fault_report(RecordIo& io, const CaseData& data, const FaultSpec& spec,
                        const FaultResults& results);

}  // namespace kestro
