// The three sequence admittance matrices turned into impedance matrices.
#pragma once

#include "model/case_data.h"

namespace kestro {

// The sequence networks whose inversion met a zero pivot.
struct SingularNetworks {
  bool positive;
  bool negative;
  bool zero;
};

// Turns the three admittance matrices in place into impedance matrices,
// the positive sequence first, then the negative, then the zero sequence.
// A zero pivot leaves its matrix half transformed.
SingularNetworks invert_sequence_matrices(CaseData& data);

}  // namespace kestro
