// The run from start to stop: banner, case name, case stage, network stage,
// the fault loop and the closing message.
#pragma once

#include <iosfwd>
#include <string>

#include "case_data.h"
#include "io/record_io.h"
#include "run/run_observer.h"

namespace kestro {

// Exit statuses of a run.
inline constexpr int EXIT_COMPUTED = 0;      // results written, or the user declined a section
inline constexpr int EXIT_INPUT_ERROR = 1;   // malformed input, end of input, a failed write
inline constexpr int EXIT_USAGE = 2;         // a wrong command line
inline constexpr int EXIT_NOT_COMPUTED = 3;  // the case cannot be computed

// How the case stage ended.
enum class CaseOutcome {
  kAccepted,     // the network is ready for its faults
  kDeclined,     // the user answered N to a section
  kNotComputed,  // name too long, no case file, a case the checks refuse, a singular network
};

// The case stage: name, files, listing and confirmation, network.  Leaves
// data_ok "NO" unless the case was accepted.
CaseOutcome prepare_case(RecordIo& io, CaseData& data);
// The whole run on `io`; returns the exit status.  I/O errors propagate as
// IoError.  `observer`, when given, watches the case and every fault.
int main_program(RecordIo& io, CaseData& data, FaultSpec& fault_spec, FaultResults& results,
                 RunObserver* observer = nullptr);

// Runs the program with its own zero-filled workspace: the keyboard,
// screen and error streams given, files in `directory` (the current one
// when empty).  An I/O error is written to `errors` as "kestro: ..." (as
// UTF-8 when `errors_utf8`, in code page 850 otherwise) and gives status 1;
// an internal fault of the program gives status 2.
int run_kestro(std::istream& keyboard, std::ostream& screen, std::ostream& errors,
               bool screen_utf8 = false, const std::string& directory = {},
               RunObserver* observer = nullptr, bool errors_utf8 = false);

}  // namespace kestro
