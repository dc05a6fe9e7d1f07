// A figure of the fault against the equipment's rating for it: how much
// of the rating the fault takes, and a state a user reads at a glance.
#pragma once

#include <string_view>

namespace kestro {

// Within (below 90 % of the rating), tight (90 % to 100 %, both included)
// or exceeded (above 100 %).
enum class DutyState { within, tight, exceeded };

// The state of `figure` against `rating` (both in one unit, rating above 0).
DutyState duty_state(double figure, double rating);

// The state as the table and the CSV write it: "dentro", "ajustado", "excedido".
std::string_view duty_state_word(DutyState state);

}  // namespace kestro
