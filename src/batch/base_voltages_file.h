// The base voltages of a rating study (--kv FILE): one bus a line, its
// name and its base voltage in kV (line to line), e.g.
//
//   # barra   kV
//   GEN1      13.8
//   "AT 2"    220
//
// `#` starts a comment and a name holding blanks is written in double
// quotes, as in a faults file.  Every bus of the case is named once.  The
// file is read whole before the case, and its names are looked up once the
// case has been read; every mistake is reported with its line number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/case_data.h"

namespace kestro {

struct BaseVoltageLine {
  int line = 0;     // in the file, from 1
  std::string bus;  // code page 850
  double kv = 0.0;  // above 0
};

struct BaseVoltagesFile {
  std::vector<BaseVoltageLine> voltages;
  std::vector<std::string> mistakes;  // UTF-8, "línea N: ..."
};

// The lines of the text of a file (UTF-8 or code page 850).
BaseVoltagesFile parse_base_voltages(std::string_view text);

struct BusBaseVoltages {
  std::vector<double> kv;             // by bus number, entry 0 unused; empty after a mistake
  std::vector<std::string> mistakes;  // UTF-8
};

// The base voltage of every bus of the case from the lines of the file;
// the mistakes: a bus the case does not have or one named twice ("línea N:
// ..."), and each bus of the case the file leaves out.
BusBaseVoltages base_voltages_of_buses(const CaseData& data,
                                       const std::vector<BaseVoltageLine>& voltages);

}  // namespace kestro
