// The run from start to stop: banner, case name, case stage, network stage,
// the fault loop and the closing message.
#pragma once

#include <iosfwd>
#include <string>

#include "case_data.h"
#include "io/record_io.h"

namespace kestro {

// The case stage: name, files, listing and confirmation, network.  Leaves
// data_ok "NO" when the case was rejected.
void prepare_case(RecordIo& io, CaseData& data);
// The whole run on `io`; returns the exit status (0 after every orderly
// end).  I/O errors propagate as IoError.
int main_program(RecordIo& io, CaseData& data, FaultSpec& fault_spec, FaultResults& results);

// Runs the program with its own zero-filled workspace: the keyboard,
// screen and error streams given, files in `directory` (the current one
// when empty).  An I/O error is written to `errors` as "kestro: ..." (as
// UTF-8 when `errors_utf8`, in code page 850 otherwise) and gives status 1;
// an internal fault of the program gives status 2.
int run_kestro(std::istream& keyboard, std::ostream& screen, std::ostream& errors,
               bool screen_utf8 = false, const std::string& directory = {},
               bool errors_utf8 = false);

}  // namespace kestro
