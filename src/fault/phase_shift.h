// Phase-shift steps of the buses for one fault.
//
// A wye-delta transformer turns the positive-sequence quantities on its wye
// side by its clock index x 30 degrees ahead of those on its delta side (the
// negative sequence by as much the other way).  While every transformer
// takes the header's index, one step is yd_clock_index x 30 degrees; once
// some transformer has an index of its own, one step is 30 degrees and each
// transformer changes the count by its own index (model/element_shift.h).  The
// step count of a bus is found by walking out from the faulted bus, which
// is the reference (count 0), through lines and transformers.
#pragma once

#include <cstdint>
#include <vector>

#include "model/case_data.h"

namespace kestro {

// Marker in a bus_shift table for a bus whose count is not found yet.
inline constexpr std::int32_t SHIFT_UNSET = 1000;

// Step change across element e from its first end to its second: with the
// header's index for all, +1 from a delta to a wye winding, -1 from a wye
// to a delta, 0 for every other element; with own indices, the element's
// shift in 30-degree steps.
std::int32_t step_change(const CaseData& data, int e);
// The same when the caller already knows whether some transformer has its
// own index (data.has_own_clocks()), which a walk over every element asks
// once.
std::int32_t step_change(const CaseData& data, int e, bool own_clocks);

// Fills bus_shift[1..bus_count] (sized to the bus table's rows in use)
// with the step count of every bus relative to fault_bus.  A bus that no chain of lines and transformers joins to the
// faulted bus keeps 0.  bus_shift[0], the reference node, is set to 0.
void find_bus_shifts(const CaseData& data, int fault_bus, std::vector<std::int32_t>& bus_shift);

// Angle of one step in radians: yd_clock_index x 3.1416 / 6 (1 x 3.1416 / 6
// once some transformer has its own index), in single precision.
float shift_step_of(const CaseData& data);

}  // namespace kestro
