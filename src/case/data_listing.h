// The data listing: every section of the case shown on the screen and
// copied into the report while it is read, each confirmed by the user.
#pragma once

#include <optional>

#include "io/record_io.h"
#include "model/case_data.h"
#include "model/refusal.h"
#include "model/units.h"

namespace kestro {

// Who confirms a section once it is listed: sets data_ok to "SI" to go on
// or "NO" to stop (or leaves it, which goes on).  The dialogue asks the
// user; a batch study takes every section.
using ConfirmSection = void (*)(RecordIo& io, CaseData& data);

// The four sections (titles and header, lines, transformers, generators),
// each read, listed and confirmed by `confirm`; returns early once data_ok
// is "NO".  The refusal when the case itself was refused (a header the
// tables cannot hold, data_ok then "NO"); nothing when it was read through
// or a section was declined.
std::optional<Refusal> load_case(RecordIo& io, CaseData& data, ConfirmSection confirm);
// The confirmation of a batch study: every section is taken ("SI").
void accept_section(RecordIo& io, CaseData& data);
// The end-of-data block, on the screen and in the report.
void write_end_of_data(RecordIo& io);

}  // namespace kestro
