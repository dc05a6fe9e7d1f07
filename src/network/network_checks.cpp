#include "network/network_checks.h"

namespace kestro {

bool check_network(RecordIo&, const CaseData&) { return true; }

}  // namespace kestro
