#include "fault/phase_shift.h"

#include <algorithm>
#include <vector>

#include "model/element_shift.h"

namespace kestro {

// With one clock index for every transformer a step is that index times
// 30 degrees; once some transformer has its own, a step is 30 degrees and
// each transformer changes the count by its own index.
std::int32_t step_change(const CaseData& data, int e) {
  return step_change(data, e, data.has_own_clocks());
}

std::int32_t step_change(const CaseData& data, int e, bool own_clocks) {
  if (!own_clocks) return shift_steps(data, e);
  return static_cast<std::int32_t>(shift_units(data, e));
}

float shift_step_of(const CaseData& data) {
  const long double index = data.has_own_clocks() ? 1.0L : data.yd_clock_index;
  return static_cast<float>(index * PI_APPROX / 6.0L);
}

void find_bus_shifts(const CaseData& data, int fault_bus, std::vector<std::int32_t>& bus_shift) {
  const int buses = data.bus_rows();
  bus_shift.assign(static_cast<std::size_t>(buses) + 1, 0);
  const int elements = std::min(data.element_count(), MAX_ELEMENTS);
  const auto is_bus = [&](int n) { return n >= 1 && n <= buses; };
  bus_shift[0] = 0;
  for (int n = 1; n <= buses; ++n) bus_shift[n] = SHIFT_UNSET;
  if (is_bus(fault_bus)) bus_shift[fault_bus] = 0;
  int unset = is_bus(fault_bus) ? buses - 1 : buses;

  // The links of each bus, in element order: for every element between it
  // and another bus, that bus and the step change going there (plus the
  // element's change from its first end to its second, minus it the other
  // way).  Only transformers change the count.  An element whose two ends
  // are one bus, or that ends at the reference node, passes nothing on.
  // Found once: a visit of a bus then follows only its own links.
  struct Link {
    int bus;
    std::int32_t change;
  };
  std::vector<std::int32_t> change(static_cast<std::size_t>(elements) + 1, 0);
  const bool own_clocks = data.has_own_clocks();
  for (const int e : data.transformer_range()) {
    if (e > elements) continue;
    change[e] = step_change(data, e, own_clocks);
  }
  std::vector<int> first_at(static_cast<std::size_t>(buses) + 2, 0);
  for (int e = 1; e <= elements; ++e) {
    const int f = data.from_bus[e];
    const int t = data.to_bus[e];
    if (f == t || !is_bus(f) || !is_bus(t)) continue;
    ++first_at[f + 1];
    ++first_at[t + 1];
  }
  for (int n = 1; n <= buses; ++n) first_at[n + 1] += first_at[n];
  std::vector<int> fill(first_at.begin(), first_at.end() - 1);
  std::vector<Link> links(static_cast<std::size_t>(first_at[buses + 1]));
  for (int e = 1; e <= elements; ++e) {
    const int f = data.from_bus[e];
    const int t = data.to_bus[e];
    if (f == t || !is_bus(f) || !is_bus(t)) continue;
    links[fill[f]++] = Link{t, change[e]};
    links[fill[t]++] = Link{f, -change[e]};
  }

  // From a bus with a count, every link passes the count on.  A count once
  // set is kept, so where a loop would give a bus two counts the first one
  // found holds.  After its first visit every bus a bus links to has a
  // count, so a later visit would pass nothing on: it is not made.
  bool changed = false;
  std::vector<char> passed_on(static_cast<std::size_t>(buses) + 1, 0);
  auto visit = [&](int h) {
    const std::int32_t here = bus_shift[h];
    if (here == SHIFT_UNSET || passed_on[h] != 0) return;
    passed_on[h] = 1;
    for (int i = first_at[h]; i < first_at[h + 1]; ++i) {
      const Link link = links[i];
      if (bus_shift[link.bus] == SHIFT_UNSET) {
        bus_shift[link.bus] = here + link.change;
        --unset;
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
    for (int h = std::min(fault_bus - 1, buses); h >= 1; --h) visit(h);
    if (unset == 0 || !changed) break;
  }

  // An island has no electrical link with the faulted bus: the fault does
  // not disturb it and there is no chain of windings to refer its angles
  // to, so it is left unturned.
  for (int n = 1; n <= buses; ++n) {
    if (bus_shift[n] == SHIFT_UNSET) bus_shift[n] = 0;
  }
}

}  // namespace kestro
