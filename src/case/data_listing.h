// The data listing: every section of the case shown on the screen and
// copied into the report while it is read, each confirmed by the user.
#pragma once

#include "case_data.h"
#include "io/record_io.h"
#include "units.h"

namespace kestro {

// The four sections (titles and header, lines, transformers, generators),
// each read, listed and confirmed; returns early once data_ok is "NO".
// False when the case itself was refused (a header the tables cannot hold),
// true when it was read through or the user declined a section.
bool load_case(RecordIo& io, CaseData& data);
// "Los datos estan correctos (s/n)? ": S or s sets "SI", N or n sets "NO",
// any other answer leaves data_ok as it was.
void confirm_data(RecordIo& io, CaseData& data);
// The end-of-data block, on the screen and in the report.
void write_end_of_data(RecordIo& io);

}  // namespace kestro
