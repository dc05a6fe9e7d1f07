// The study core's case stage: the files of a case named by its user, the
// case read, listed and confirmed, and its network prepared (checked,
// numbered, assembled, listed and inverted).  Each step writes what it
// writes through the record engine (the listing on the screen and in the
// report) and returns nothing or the refusal that stops the case; none
// reads the keyboard (a section is confirmed by whoever the caller names)
// and none looks at what was written.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "case/data_listing.h"
#include "io/record_io.h"
#include "model/case_data.h"
#include "model/refusal.h"
#include "study/report_lock.h"

namespace kestro {

// The longest case name: a file name of the case has room for it and its
// four-character extension.
inline constexpr std::size_t MAX_CASE_NAME = 30;
// The columns of the line a case name is read from; what lies past them
// is no part of the name.
inline constexpr std::size_t CASE_NAME_COLUMNS = 80;

// The program's banner on `unit` (the screen, or the report it opens).
void write_banner(RecordIo& io, int unit);

// The case name in a line as the dialogue reads it: the line up to its
// end, its first CASE_NAME_COLUMNS columns, without trailing blanks.  The
// name is used as typed otherwise: letter case, leading blanks and an
// extension typed by the user stay part of it.
std::string_view case_name_in_line(std::string_view line);

// The case name without the extension ".CCC" a user may type after it
// ("RED25.CCC" and "RED25" name one case).
std::string_view without_case_extension(std::string_view name);

// NAME.CCC and NAME.SAL in `data` for the case `name`; the refusal when the
// name is longer than MAX_CASE_NAME.
std::optional<Refusal> name_case_files(std::string_view name, CaseData& data);

// The case file opened for reading.  The refusal when no file of that name
// can be read, or when it is the report under another name (a link), which
// the report would wipe; nothing is written then, and the message is for
// the user's error stream.
std::optional<Refusal> open_case_file(RecordIo& io, const CaseData& data);

// The lock of the report `report_file` taken by `lock` for this run; the
// refusal when another run (a dialogue or a batch study) holds it.  Where
// no lock can be made (a folder that takes no new file) the run goes on
// without.
std::optional<Refusal> lock_report(RecordIo& io, std::string_view report_file, ReportLock& lock);

// An existing report kept as NAME.SAL~ (replacing an older copy) before a
// run writes NAME.SAL anew, so that the results of the run before are
// never lost; the copy appears whole or not at all.  Nothing when there is
// no report yet (or it is no plain file); the message when the copy cannot
// be made, and the run must then not write the report.
std::optional<std::string> back_up_report(RecordIo& io, std::string_view report_file);
// The name of the copy of the report a run keeps.
std::string backup_name_of(std::string_view report_file);

// The report opened as `file_name`, with the banner, handed to the file at
// once: a report that cannot be written (a full disk) is reported before
// the case is listed.  Diagnostics name it `shown_as` (the report a file
// written under a temporary name is to become).
void open_report(RecordIo& io, std::string_view file_name, std::string_view shown_as);

// The whole case read, listed and each section confirmed by `confirm`
// (data_ok "NO" after a declined section), then, on a confirmed case, its
// network prepared.  The refusal when the case or its network cannot be
// computed (data_ok is then "NO").  A study that computes the case with
// another prefault voltage or line resistances names them in `adjustment`.
std::optional<Refusal> load_and_prepare_case(RecordIo& io, CaseData& data, ConfirmSection confirm,
                                             const CaseAdjustment& adjustment = {});

// The network stage on a confirmed case: the checks, the bus numbers, the
// admittance matrices and their listing, their inversion into impedance
// matrices and the listing of those.  The refusal when the network cannot
// be computed.
std::optional<Refusal> prepare_network(RecordIo& io, CaseData& data);

// Whether the user declined a section of the case.
bool case_declined(const CaseData& data);

}  // namespace kestro
