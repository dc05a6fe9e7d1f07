// Sections of the network with no path to ground in the zero sequence, and
// the inversion of the zero-sequence matrix that leaves them out.
#pragma once

#include "model/case_data.h"

namespace kestro {

// An ungrounded section: two or more buses joined by zero-sequence series
// branches (lines, YN-YN transformers) with no zero-sequence shunt on any
// of them (no YN generator, no YN side of a YN-D transformer, no line with
// a zero-sequence susceptance).  A section with a shunt, even only the
// capacitance of its lines, is solved as it is.  Such as a
// generator's step-up transformer with a cable on its delta side.
struct UngroundedSections {
  // section[b] is the number (from 1) of the section that holds bus b, or 0
  // for a bus in none.
  int section[MATRIX_ORDER + 1];
  int count;
};

UngroundedSections find_ungrounded_sections(const CaseData& data);

// seq_matrix_0 := its inverse, for a network that may hold ungrounded
// sections.  Their rows make the admittance matrix singular, and no
// zero-sequence current can flow between such a section and ground: the
// rest of the matrix is inverted on its own, exactly as it would be without
// the sections' buses, and every impedance between two buses of one section
// is the open-circuit value that a lone isolated bus gets (0 - j1.0E10),
// every impedance between a section and any other bus 0.  Returns false, as
// invert_matrix does, when a pivot of the rest is zero.
bool invert_zero_sequence_matrix(CaseData& data);

}  // namespace kestro
