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

// The largest case a study takes: that of the dense tables, or that of the
// factorised network of a batch study.
struct CaseCapacity {
  int buses;
  int elements;
};
inline constexpr CaseCapacity DENSE_CAPACITY{MATRIX_ORDER, DENSE_MAX_ELEMENTS};
inline constexpr CaseCapacity LARGE_CAPACITY{MAX_BUSES, MAX_ELEMENTS};

// What a study changes in the case as it reads it, so that the listing
// shows, and the network is built from, the case the study computes: the
// same as a run on a copy of the file holding these values.  The default
// changes nothing.
struct CaseAdjustment {
  // In place of the header's prefault voltage (0: the header's).
  float prefault_voltage = 0.0f;
  // The factor on the resistances Ro and R1 of every line record (the
  // transformers and generators keep theirs).
  double line_resistance_factor = 1.0;
  // The counts of the header the study takes; larger ones are refused.
  CaseCapacity capacity = DENSE_CAPACITY;
};

// The four sections (titles and header, lines, transformers, generators),
// each read, listed and confirmed by `confirm`; returns early once data_ok
// is "NO".  The refusal when the case itself was refused (a header the
// tables cannot hold, data_ok then "NO"); nothing when it was read through
// or a section was declined.  `adjustment` is applied as each record is
// read, before it is listed.
std::optional<Refusal> load_case(RecordIo& io, CaseData& data, ConfirmSection confirm,
                                 const CaseAdjustment& adjustment = {});
// The confirmation of a batch study: every section is taken ("SI").
void accept_section(RecordIo& io, CaseData& data);
// The end-of-data block, on the screen and in the report.
void write_end_of_data(RecordIo& io);

}  // namespace kestro
