// The buses of a case whose names are nearest to a name that is none of
// them, for the fault dialogue to offer when a name typed is unknown.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "model/case_data.h"

namespace kestro {

// The fewest characters to change, add or take away to turn `a` into `b`,
// an ASCII letter and its other case counting as the same character.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The numbers of at most `count` buses of `data`, nearest to `typed` first
// (each name without its trailing blanks); buses as near as each other in
// the order of their numbers.
std::vector<int> closest_buses(const CaseData& data, std::string_view typed, std::size_t count);

}  // namespace kestro
