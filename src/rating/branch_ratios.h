// The R/X ratios of the branches of a case's positive-sequence network,
// which decide whether method B of the peak factor needs its safety factor.
#pragma once

#include "model/case_data.h"

namespace kestro {

// Below this R/X in every branch, method B's factor 1.15 is left out.
inline constexpr double METHOD_B_BRANCH_R_OVER_X = 0.3;

// Whether some element of the positive sequence (a line, a transformer, or
// a generator that has a positive-sequence impedance) has an R/X of
// METHOD_B_BRANCH_R_OVER_X or more; a purely resistive one counts as such.
bool has_branch_at_or_above_method_b_ratio(const CaseData& data);

}  // namespace kestro
