#include "network/matrix_listing.h"

namespace kestro {

bool list_network_matrices(RecordIo&, CaseData&) { return true; }

}  // namespace kestro
