// The hand check of a fault: the formulas of its type with this fault's
// numbers in them, one line each, leading to the printed fault current.
#pragma once

#include <string>
#include <vector>

#include "model/case_data.h"

namespace kestro {

// The lines of the check (HTML text), for a fault with finite results.
std::vector<std::string> hand_check(const CaseData& data, const FaultSpec& fault_spec,
                                    const FaultResults& results);

}  // namespace kestro
