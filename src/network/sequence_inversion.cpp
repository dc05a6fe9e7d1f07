#include "network/sequence_inversion.h"

#include "network/invert_matrix.h"
#include "network/ungrounded_sections.h"

namespace kestro {

SingularNetworks invert_sequence_matrices(CaseData& data) {
  // The zero sequence may hold sections with no path to ground (a cable
  // fed by a delta winding, say): they are left out of its inversion and
  // given the open-circuit impedance.
  SingularNetworks singular{};
  singular.positive = !invert_matrix(data.seq_matrix_1.entries, MATRIX_ORDER, data.bus_rows());
  singular.negative = !invert_matrix(data.seq_matrix_2.entries, MATRIX_ORDER, data.bus_rows());
  singular.zero = !invert_zero_sequence_matrix(data);
  return singular;
}

}  // namespace kestro
