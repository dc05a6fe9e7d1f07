#include "rating/duty_check.h"

namespace kestro {

DutyState duty_state(double figure, double rating) {
  // Compared as products, not as a quotient: 90 kA against 100 kA is
  // exactly at the 90 % mark.
  if (figure * 10.0 < rating * 9.0) return DutyState::within;
  if (figure <= rating) return DutyState::tight;
  return DutyState::exceeded;
}

std::string_view duty_state_word(DutyState state) {
  switch (state) {
    case DutyState::within:
      return "dentro";
    case DutyState::tight:
      return "ajustado";
    case DutyState::exceeded:
      return "excedido";
  }
  return "excedido";
}

}  // namespace kestro
