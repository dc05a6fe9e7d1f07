// The interactive run from start to stop: the banner, the case name, the
// case listed and confirmed section by section, the network, the fault
// dialogue as many times as the user asks, and the closing message.  A
// front end over the study core: every step of the case and of each fault
// is the core's, the questions and their answers are the dialogue's.
#pragma once

#include <iosfwd>
#include <string>

#include "io/record_io.h"
#include "model/case_data.h"
#include "study/exit_status.h"
#include "study/report_lock.h"

namespace kestro {

class FaultPage;

// How the case stage ended.
enum class CaseOutcome {
  kAccepted,     // the network is ready for its faults
  kDeclined,     // the user answered N to a section
  kNotComputed,  // name too long, no case file, a case the checks refuse, a singular network
};

// "Los datos estan correctos (s/n)? ": S or s sets data_ok "SI", N or n
// sets "NO", any other answer leaves it as it was.
void confirm_data(RecordIo& io, CaseData& data);
// The case stage: name, files (the report's lock taken by `lock`), listing
// and confirmation, network.  Leaves data_ok "NO" unless the case was
// accepted.
CaseOutcome prepare_case(RecordIo& io, CaseData& data, ReportLock& lock);
// The whole run on `io`; returns the exit status.  I/O errors propagate as
// IoError.  `lock` holds the report's lock once it is taken, until the
// caller releases it.
// With `page`, every fault is drawn on it too.
int main_program(RecordIo& io, CaseData& data, FaultSpec& fault_spec, FaultResults& results,
                 ReportLock& lock, FaultPage* page = nullptr);

// Runs the program with its own zero-filled workspace: the keyboard,
// screen and error streams given, files in `directory` (the current one
// when empty).  An I/O error is written to `errors` as "kestro: ..." (as
// UTF-8 when `errors_utf8`, in code page 850 otherwise) and gives status 1;
// an internal fault of the program gives status 2.
// `keyboard_terminal` says that the keyboard is a terminal (the end of its
// input is then told by the question alone).  With `html_file` the run also
// writes the page of its faults there, whole once the run has computed its
// case, or not at all.
int run_kestro(std::istream& keyboard, std::ostream& screen, std::ostream& errors,
               bool screen_utf8 = false, const std::string& directory = {},
               bool errors_utf8 = false, bool keyboard_terminal = false,
               const std::string& html_file = {});

}  // namespace kestro
