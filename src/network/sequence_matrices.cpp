#include "network/sequence_matrices.h"

namespace kestro {

void assemble_sequence_matrices(CaseData&) {}

}  // namespace kestro
