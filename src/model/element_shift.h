// The phase shift that one element puts between its two ends.
//
// Crossing a wye-delta transformer from its delta side to its wye side, the
// positive-sequence quantities lead by its clock index times 30 degrees
// (the negative sequence lags by as much): the transformer's own index when
// the settings section gives it one, the header's otherwise.  Lines, and
// transformers whose windings are both wyes or both deltas, shift nothing,
// unless such a transformer has an index of its own: its second winding
// then leads its first by that index times 30 degrees.  Every user
// of a shift asks here for the shift of one element, so that the walk that
// turns the buses for a fault and the check that a loop's shifts close
// agree on each element's own value.
#pragma once

#include <cstdint>

#include "model/case_data.h"

namespace kestro {

// Steps of the clock index across element e, from its first end to its
// second: +1 from a delta to a wye winding, -1 from a wye to a delta, 0
// for every other element.
inline std::int32_t shift_steps(const CaseData& data, int e) {
  if (!data.transformer_range().contains(e)) return 0;
  const auto is_wye = [](const ConnectionCode& c) {
    return c == ISOLATED_WYE || c == GROUNDED_WYE;
  };
  const auto is_delta = [](const ConnectionCode& c) { return c == DELTA; };
  if (is_delta(data.conn_from[e]) && is_wye(data.conn_to[e])) return 1;
  if (is_wye(data.conn_from[e]) && is_delta(data.conn_to[e])) return -1;
  return 0;
}

// The clock index of transformer e: its own, or the header's.
inline std::int32_t clock_of(const CaseData& data, int e) {
  return data.own_clock[e] ? data.clock_index[e] : data.yd_clock_index;
}

// The shift across element e, from its first end to its second, in steps
// of 30 degrees.
inline long long shift_units(const CaseData& data, int e) {
  if (!data.transformer_range().contains(e)) return 0;
  const std::int32_t steps = shift_steps(data, e);
  if (steps == 0) return data.own_clock[e] ? data.clock_index[e] : 0;
  // The clock index is reduced first: twelve steps of 30 degrees are a
  // whole turn, and any index the header holds stays far from overflow.
  return static_cast<long long>(steps) * (clock_of(data, e) % 12);
}

// A whole number of degrees as an angle between -179 and 180.
constexpr int reduced_degrees(long long degrees) {
  long long d = degrees % 360;
  if (d <= -180) d += 360;
  if (d > 180) d -= 360;
  return static_cast<int>(d);
}

// The positive-sequence shift across element e, from its first end to its
// second, in whole degrees between -179 and 180.
inline int shift_degrees(const CaseData& data, int e) {
  return reduced_degrees(shift_units(data, e) * 30);
}

}  // namespace kestro
