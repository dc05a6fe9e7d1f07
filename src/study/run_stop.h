// How a run that cannot go on ends, for the dialogue and a batch study
// alike: the report closed with a line that says why (unless it is the
// report that failed), every unit closed, one diagnostic and the exit
// status.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "io/record_io.h"

namespace kestro {

// A file of a study other than the report (a CSV file, the table on
// standard output) that cannot be written.  The message names the file and
// the reason; `cut_reason` is the report's last line's few words.
class OutputError : public std::runtime_error {
 public:
  OutputError(const std::string& message, std::string_view cut_reason)
      : std::runtime_error(message), cut_reason_(cut_reason) {}
  std::string_view cut_reason() const { return cut_reason_; }

 private:
  std::string cut_reason_;
};

// Why a run stops on an I/O error, in a few words, for the report's last line.
std::string_view stop_reason(const IoError& e);

// The closing line of a report cut short, when the report is open and can
// still take it: "*** CORRIDA INTERRUMPIDA: <reason> ***".
void close_cut_report(RecordIo& io, std::string_view reason);

// The end of a run stopped by the exception being handled: a signal gives
// status 128 plus its number; an IoError, an OutputError or memory
// exhausted status 1; anything else (a fault of the program itself, such
// as a layout that does not suit its items) status 2.  Call it from a
// catch block only.
int stop_run(RecordIo& io);

}  // namespace kestro
