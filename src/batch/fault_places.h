// The faults of a faults file placed on the case once it is read: each at
// its bus, or on the network derived for it (a line split at the fault
// point, a line with an open end, elements out of service).  Every line
// that names what the case lacks, or an outage that leaves a bus without
// a source, is a mistake, and then nothing is computed.
#pragma once

#include <string>
#include <vector>

#include "batch/faults_file.h"
#include "model/case_data.h"
#include "study/derived_network.h"

namespace kestro {

// One fault of the study, ready for the core.
struct PlacedFault {
  int line = 0;  // in the faults file (0 for --all-buses)
  // The fault; its bus is the case's for a fault on the case's own network,
  // and is looked up by `point` in the derived network otherwise.
  FaultSpec fault_spec{};
  NetworkChange change;
  BusName point{};           // the faulted bus, by name
  std::string percent_text;  // a fault along a line: the distance as written
  // As the CSV says it, in the words of a faults file (code page 850):
  // where the fault lies ("barra", "linea AT1 AT2 25%", "extremo AT1
  // AT2"), and the elements out of service ("linea AT1 AT3; generador GEN5").
  std::string place = "barra";
  std::string out;
};

struct PlacedFaults {
  std::vector<PlacedFault> faults;
  std::vector<std::string> mistakes;  // "línea N: ..." (UTF-8)
};

// The faults and the outage sets of `file` on the case `data` (read and
// prepared).
PlacedFaults place_faults(const CaseData& data, const FaultsFile& file);

// The elements out of service after the last outage line of `file` (the
// --out options written as a faults file, one a line), each once in the
// case's order; mistakes as place_faults says them.
struct PlacedOutage {
  std::vector<int> out;
  std::vector<std::string> mistakes;
};
PlacedOutage place_outage(const CaseData& data, const FaultsFile& file);

// A fault of `fault_spec`'s type and impedance on the case's bus `bus`
// with the elements `out` out of service (for --all-buses).
PlacedFault fault_at_bus(const CaseData& data, int bus, const FaultSpec& fault_spec,
                         const std::vector<int>& out);

// The same on line k at `percent` of its length from its first end
// (`percent_text` as written), for --all-lines.  The case must have room
// for one bus and one element more.
PlacedFault fault_along_line(const CaseData& data, int k, const std::string& percent_text,
                             double percent, const FaultSpec& fault_spec,
                             const std::vector<int>& out);

}  // namespace kestro
