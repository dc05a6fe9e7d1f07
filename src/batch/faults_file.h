// The faults of a batch study, one a line: the bus name, the fault
// resistance and reactance (per unit) and the fault type, e.g.
//
//   # barra   R      X      tipo
//   NODO3     0      0      4
//   "AT 2"    0.01   0.05   3
//
// `#` starts a comment; a bus name holding blanks is written in double
// quotes.  The whole file is read before anything is computed, so that
// every mistake can be reported at once with its line number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestro {

// One fault of the file, as written.
struct FaultLine {
  int line = 0;        // in the file, from 1 (0 for a fault the program made up)
  std::string bus;     // code page 850, at most six characters
  std::string r_text;  // the resistance as written
  std::string x_text;  // the reactance as written
  int type = 0;        // 1 to 4
};

struct FaultsFile {
  std::vector<FaultLine> faults;
  // One text (UTF-8) per mistake: "línea N: ...".
  std::vector<std::string> mistakes;
};

// Reads the faults from the text of a file (UTF-8 or code page 850; a
// byte-order mark at the start is skipped, CR LF line ends are accepted).
FaultsFile parse_faults(std::string_view text);


}  // namespace kestro
