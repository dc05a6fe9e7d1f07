#include "fault/fault_analysis.h"

namespace kestro {

void analyse_fault(RecordIo&, const CaseData&, FaultSpec&, FaultResults&) {}
void compute_fault_currents(const CaseData&, const FaultSpec&, FaultResults&) {}
void compute_post_fault(const CaseData&, const FaultSpec&, FaultResults&) {}

}  // namespace kestro
