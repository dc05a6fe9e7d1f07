#include "network/bus_numbering.h"

namespace kestro {

void number_buses(CaseData&) {}
void write_bus_table(RecordIo&, const CaseData&) {}

}  // namespace kestro
