// The connection of the sequence networks at the fault, drawn for the
// fault's type: each network as its Thevenin source (the positive one
// only) and impedance between its fault point F and its reference N, the
// fault impedance where the type puts it, and the sequence current that
// flows in each network.
#pragma once

#include <string>
#include <vector>

#include "model/case_data.h"

namespace kestro {

// How the networks are joined at the fault.
enum class Junction {
  alone,     // the positive network closed through Zf (three-phase)
  parallel,  // every F joined, every N joined, Zf in the branch of the last network
  series,    // a loop through every network and Zf
};

struct ConnectionPlan {
  Junction junction;
  std::vector<int> networks;  // the sequences drawn, in order: 1 positive, 2 negative, 0 zero
  int zf_multiple;            // Zf (1) or 3 Zf (3)
};

ConnectionPlan connection_plan(FaultType type);

// The numbers written on the drawing, each as the report prints it.
struct ConnectionValues {
  std::string e;          // prefault voltage
  std::string z[3];       // Thevenin impedances by sequence 0, 1, 2
  std::string zf;         // fault impedance
  std::string current[3]; // sequence currents of the fault, by sequence 0, 1, 2: "0.729 ∠ -87.49°"
};

// The SVG drawing of the connection for `type`.
std::string connection_diagram(FaultType type, const ConnectionValues& values);

}  // namespace kestro
