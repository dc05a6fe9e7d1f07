#include "fault/phase_shift.h"

namespace kestro {

namespace {

bool is_wye(const ConnectionCode& code) { return code == ISOLATED_WYE || code == GROUNDED_WYE; }
bool is_delta(const ConnectionCode& code) { return code == DELTA; }

}  // namespace

std::int32_t step_change(const CaseData& data, int e) {
  if (!data.transformer_range().contains(e)) return 0;
  if (is_delta(data.conn_from[e]) && is_wye(data.conn_to[e])) return 1;
  if (is_wye(data.conn_from[e]) && is_delta(data.conn_to[e])) return -1;
  return 0;
}

float shift_step_of(const CaseData& data) {
  return static_cast<float>(static_cast<long double>(data.yd_clock_index) * PI_APPROX / 6.0L);
}

void find_bus_shifts(const CaseData& data, int fault_bus, std::int32_t (&bus_shift)[MAX_BUSES + 1]) {
  const int buses = data.bus_count;
  const int elements = data.element_count();
  bus_shift[0] = 0;
  for (int n = 1; n <= buses; ++n) bus_shift[n] = SHIFT_UNSET;
  bus_shift[fault_bus] = 0;

  // From a bus with a count, every element there passes the count on to
  // its other end: plus the step change going from the first end to the
  // second, minus it the other way.  A count once set is kept, so where a
  // loop would give a bus two counts the first one found holds.
  bool changed = false;
  auto visit = [&](int h) {
    if (bus_shift[h] == SHIFT_UNSET) return;
    for (int e = 1; e <= elements; ++e) {
      const int f = data.from_bus[e];
      const int t = data.to_bus[e];
      if (f == h && t != 0 && bus_shift[t] == SHIFT_UNSET) {
        bus_shift[t] = bus_shift[h] + step_change(data, e);
        changed = true;
      }
      if (t == h && f != 0 && bus_shift[f] == SHIFT_UNSET) {
        bus_shift[f] = bus_shift[h] - step_change(data, e);
        changed = true;
      }
    }
  };

  // Each sweep visits the faulted bus and those above it, then those below
  // it downwards.  A sweep that sets no new count means the remaining buses
  // are not joined to the faulted bus by any line or transformer (an island
  // fed only by its own generators): sweeping again would never reach them.
  for (;;) {
    changed = false;
    for (int h = fault_bus; h <= buses; ++h) visit(h);
    for (int h = fault_bus - 1; h >= 1; --h) visit(h);
    bool unset_left = false;
    for (int n = 1; n <= buses; ++n) unset_left = unset_left || bus_shift[n] == SHIFT_UNSET;
    if (!unset_left || !changed) break;
  }

  // An island has no electrical link with the faulted bus: the fault does
  // not disturb it and there is no chain of windings to refer its angles
  // to, so it is left unturned.
  for (int n = 1; n <= buses; ++n) {
    if (bus_shift[n] == SHIFT_UNSET) bus_shift[n] = 0;
  }
}

}  // namespace kestro
