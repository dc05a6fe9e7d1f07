#include "report/fault_report.h"

namespace kestro {

void write_fault_report(RecordIo&, const CaseData&, const FaultSpec&, const FaultResults&) {}

}  // namespace kestro
