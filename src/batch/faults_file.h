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
//
// Faults away from the buses, and elements out of service, take a line
// that begins with a word (a bus of that name is written in quotes):
//
//   linea AT1 AT2 25% 0 0 4              a quarter of the way from AT1
//   linea AT1 AT2 circuito 2 25% 0 0 4   on the second line AT1-AT2
//   extremo AT1 AT2 0 0 4                at AT2's end, AT2's breaker open
//   fuera linea AT1 AT3                  out of service from here on
//   fuera transformador GEN2 AT2
//   fuera generador GEN5                 (fuera generador GEN5 2: the second there)
//   en servicio                          every element back in service
//
// The circuits between two buses are counted in the case's order, with
// the lines (or transformers) of either direction.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestro {

// An element named by a line of the file ("fuera linea AT1 AT3").
enum class ElementKind { line, transformer, generator };
struct ElementLine {
  int line = 0;      // in the file
  ElementKind kind = ElementKind::line;
  std::string from;  // a generator's bus
  std::string to;    // empty for a generator
  int circuit = 0;   // the n-th between the two buses (at the bus), 0 when not written
};

// Where a fault of the file lies.
enum class FaultPlace { bus, along_line, line_end };

// One fault of the file, as written.
struct FaultLine {
  int line = 0;        // in the file, from 1 (0 for a fault the program made up)
  std::string bus;     // code page 850, at most six characters; a line's first end
  std::string r_text;  // the resistance as written
  std::string x_text;  // the reactance as written
  int type = 0;        // 1 to 4
  FaultPlace place = FaultPlace::bus;
  std::string to;            // the line's other end (along_line, line_end)
  int circuit = 0;           // of the line, 0 when not written
  std::string percent_text;  // along_line: the distance from `bus` as written, without "%"
  double percent = 0.0;      // the same, read
  std::vector<ElementLine> out;  // the elements out of service for this fault
};

struct FaultsFile {
  std::vector<FaultLine> faults;
  // The elements out of service after each "fuera" line of the file, in
  // the file's order: each set is checked against the case, even when no
  // fault follows it.
  std::vector<std::vector<ElementLine>> outage_sets;
  // One text (UTF-8) per mistake: "línea N: ...".
  std::vector<std::string> mistakes;
};

// Reads the faults from the text of a file (UTF-8 or code page 850; a
// byte-order mark at the start is skipped, CR LF line ends are accepted).
FaultsFile parse_faults(std::string_view text);


}  // namespace kestro
