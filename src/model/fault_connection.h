// How the sequence networks are connected at the fault, by fault type: the
// impedance they present to the prefault voltage, which divides every
// sequence current of the fault.  When it is zero (a fault impedance that
// cancels the Thevenin impedances) no finite current exists.
#pragma once

#include <string_view>

#include "model/case_data.h"
#include "model/complex.h"

namespace kestro {

struct FaultConnection {
  Wide total;                 // the divisor of the sequence currents
  std::string_view formula;   // how it is formed, in the report's terms
  bool uses_negative;         // whether Z2 takes part
  bool uses_zero;             // whether Z0 takes part
};

// The connection of a fault of `type` with Thevenin impedances z1, z2, z0
// and fault impedance zf.  The three-phase fault sees the positive network
// alone through Zf; the line-to-line fault the positive and negative ones
// in series through Zf; the double line-to-ground fault the positive one in
// series with the negative one in parallel with the zero one through 3 Zf
// (the divisor is Z1 Z2 + (Z1 + Z2) (Z0 + 3 Zf)); the single line-to-ground
// fault the three in series through 3 Zf.
constexpr FaultConnection fault_connection(FaultType type, Wide z1, Wide z2, Wide z0, Wide zf) {
  switch (type) {
    case FaultType::line_to_line:
      return {z1 + z2 + zf, "Z1 + Z2 + ZF", true, false};
    case FaultType::double_line_to_ground:
      return {z1 * z2 + (z1 + z2) * (z0 + 3.0L * zf), "Z1 Z2 + (Z1 + Z2) (Z0 + 3 ZF)", true, true};
    case FaultType::single_line_to_ground:
      return {z1 + z2 + z0 + 3.0L * zf, "Z1 + Z2 + Z0 + 3 ZF", true, true};
    case FaultType::three_phase:
      break;
  }
  return {z1 + zf, "Z1 + ZF", false, false};
}

}  // namespace kestro
