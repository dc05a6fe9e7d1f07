// The results of one fault in the report: the fault summary, the sequence
// tables and the phase tables, ending in "FIN DEL CASO".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/case_data.h"
#include "io/record_io.h"
#include "model/units.h"

namespace kestro {

// Names of the fault types, in the order of FaultType, each exactly 20
// characters.
inline constexpr std::string_view FAULT_TYPE_NAMES[4] = {
    "TRIFASICA           ",
    "BIFASICA            ",
    "BIFASICA A TIERRA   ",
    "MONOFASICA          ",
};

// The 20-character name printed for the fault computed.
std::string_view fault_type_name(FaultType fault_type);

// Appends the whole report of one fault to UNIT_REPORT; reads the records
// and changes none of them.
void write_fault_report(RecordIo& io, const CaseData& data, const FaultSpec& fault_spec,
                        const FaultResults& results);

// Before the results of a fault computed on a network other than the
// case's own: one line each that says which (code page 850).
void write_network_note(RecordIo& io, const std::vector<std::string>& lines);

}  // namespace kestro
