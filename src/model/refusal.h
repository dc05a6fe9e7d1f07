// Why a case is not computed, as a value: each stage that refuses a case
// returns one, after writing its message where the user reads it (the
// screen, and the report once it is open).  The front ends decide from it
// what else to say and with which exit status the run ends; none of them
// looks for the message in the text the run has written.
#pragma once

#include <string>

namespace kestro {

struct Refusal {
  enum class Reason {
    kNameTooLong,      // the case name has more characters than a file name of the case may
    kNoCaseFile,       // no file of that name
    kCaseUnreadable,   // something of that name, but no file that can be read
    kCaseIsReport,     // the case file and the report are one file under two names
    kReportInUse,      // another run is writing the same report
    kCaseData,         // the checks of the case refuse it (a count, an element, a bus)
    kSingularNetwork,  // a sequence network cannot be inverted
    kInexactNetwork,   // a sequence network's inversion is too far off for the report's figures
  };
  Reason reason;
  // What the user is told, one line of UTF-8: for a case the checks refuse,
  // the detail line of the report's message, naming the element or bus.
  std::string message;
};

}  // namespace kestro
