// Bus numbering: every distinct end name other than "NEUTRO" gets a number
// from 1 to bus_count, the first generator's bus being bus 1.
#pragma once

#include "model/case_data.h"
#include "io/record_io.h"
#include "model/units.h"

namespace kestro {

void number_buses(CaseData& data);
// The start of the results and the table of bus numbers and names (report only).
void write_bus_table(RecordIo& io, const CaseData& data);

}  // namespace kestro
