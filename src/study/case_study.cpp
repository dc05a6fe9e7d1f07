/*
 * Takes a case from the name typed for it to a network ready for computing faults. The name
 * becomes the .CCC and .SAL names held in CaseData, and the steps that open the case file and
 * check, lock, back up and open the report resolve them through the same RecordIo. The data are
 * then loaded, and a case neither refused nor declined has its matrices assembled, listed and
 * inverted. An empty optional means go on. The lock and the backup belong before open_report,
 * which starts the report anew.
 */
#include "study/case_study.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "case/data_listing.h"
#include "io/file_system.h"
#include "io/io_messages.h"
#include "model/units.h"
#include "network/bus_numbering.h"
#include "network/inversion_accuracy.h"
#include "network/matrix_listing.h"
#include "network/network_checks.h"
#include "network/sequence_inversion.h"
#include "network/sequence_matrices.h"
#include "study/run_files.h"

namespace kestro {

namespace {

// Written in the manner of a Fortran format: each slash ends a line, 31X skips 31 columns, and
// text in single quotes is printed as it stands.
const Layout kBanner(
    "(/,/,/,/,/,/,31X,'PROGRAMA  \"KESTRO\"',/,/,31X,'PARA EL CALCULO DE',/,"
    "23X,'DIZEZEIRCUITOS EN REDES ELECTRICAS',/,27X,'Version 3.2 - MinGW - 2017',/,/,/,"
    "31X,'Aurelio Montevarde',/,/,26X,'GRUPO  VELDRANO DE SIMULACION',/,"
    "24X,'SECCION QUENTARIS DE PROYECTISTAS',/,34X,'ORVELIA NOVA',/,/,/,/)");

// A file name as typed, in double quotes for a diagnostic: control bytes
// shown as '?'.
std::string quoted_name(std::string_view name) {
  std::string quoted(1, '"');
  quoted += shown_text(name);
  quoted += '"';
  return quoted;
}

}  // namespace

void write_banner(RecordIo& io, int unit) { io.write(unit, kBanner); }

std::string_view without_case_extension(std::string_view name) {
  constexpr std::string_view kExtension = ".CCC";
  // The strict comparison keeps a name that is only ".CCC" from becoming empty. The match is on
  // capitals and is made once: "RED25.ccc" stays whole and "A.CCC.CCC" gives "A.CCC".
  if (name.size() > kExtension.size() && name.ends_with(kExtension)) {
    name.remove_suffix(kExtension.size());
  }
  return name;
}

std::string backup_name_of(std::string_view report_file) {
  std::string name(report_file);
  name += '~';
  return name;
}

std::optional<std::string> back_up_report(RecordIo& io, std::string_view report_file) {
  namespace fs = std::filesystem;
  const fs::path report = io.path_of(report_file);
  // With an error code the calls below report failure instead of throwing, and a report that does
  // not exist yet simply counts as no regular file.
  std::error_code ec;
  // A report that may not be written is not written over, and is left for
  // the opening of the report to say so.
  if (!fs::is_regular_file(report, ec) || !can_write(report.string())) return std::nullopt;
  const std::string backup_file = backup_name_of(report_file);
  const fs::path backup = io.path_of(backup_file);
  // The copy is made under a side name in the same folder and then renamed over the old backup, so
  // a copy that fails halfway leaves that backup intact.
  fs::path partial = backup;
  partial += ".kestro-parcial";
  // A partial file left by an interrupted run is overwritten; without this option it would make
  // the copy fail.
  fs::copy_file(report, partial, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(partial, backup, ec);
  if (!ec) return std::nullopt;
  // Kept before the cleanup, because remove reuses ec and would replace the error the message has
  // to explain.
  const int error = ec.value();
  fs::remove(partial, ec);
  return "no se puede guardar el informe anterior como " + quoted_name(backup_file) + " (" +
         reason_of(error) + "): no se escribe " + quoted_name(report_file) + " para no perderlo";
}

std::string_view case_name_in_line(std::string_view line) {
  // Without a line feed, find gives npos and substr takes the whole line.
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return file_name_of(line.substr(0, CASE_NAME_COLUMNS));
}

std::optional<Refusal> name_case_files(std::string_view name, CaseData& data) {
  // A name of 30 passes and makes file names of 34; one of 31 is refused with both names in data
  // left as they were.
  if (name.size() > MAX_CASE_NAME) {
    std::string message = "el nombre del caso '";
    message += name;
    message += "' tiene más de 30 caracteres";
    return Refusal{Refusal::Reason::kNameTooLong, std::move(message)};
  }
  data.case_file_name.assign(std::string(name) + ".CCC");
  data.report_file_name.assign(std::string(name) + ".SAL");
  return std::nullopt;
}

std::optional<Refusal> open_case_file(RecordIo& io, const CaseData& data) {
  // The operating system ends a file name at a zero byte, so a typed name
  // holding one would open some other file than the one named, and the
  // report could then be written over it: no file has such a name.
  const std::string_view case_file = file_name_of(data.case_file_name.view());
  const std::string_view report_file = file_name_of(data.report_file_name.view());
  const bool nameable = case_file.find('\0') == std::string_view::npos;
  if (!nameable || !io.open_old(UNIT_CASE, case_file)) {
    // Tells a file that is there but cannot be read from one that is missing. A name with a zero
    // byte is never looked up and gets the second message.
    if (nameable && io.exists(case_file)) {
      return Refusal{Refusal::Reason::kCaseUnreadable,
                     "el archivo de datos " + quoted_name(case_file) +
                         " no se puede leer (no es un archivo, o no hay permiso)"};
    }
    return Refusal{Refusal::Reason::kNoCaseFile,
                   "no se encontró el archivo de datos " + quoted_name(case_file) +
                       ": el nombre se usa tal como se escribe, con sus mayúsculas y minúsculas, "
                       "y se le agrega .CCC"};
  }
  // A case file that is the report under another name (a link) would be
  // wiped by the report: it is refused before the report is opened.
  if (same_file(io.path_of(case_file), io.path_of(report_file))) {
    // The case file is already open here, so the unit is released before refusing.
    io.close(UNIT_CASE);
    return Refusal{Refusal::Reason::kCaseIsReport,
                   quoted_name(case_file) + " y " + quoted_name(report_file) +
                       " son el mismo archivo (un enlace): los resultados borrarían los datos; "
                       "el caso no se lee"};
  }
  return std::nullopt;
}

std::optional<Refusal> lock_report(RecordIo& io, std::string_view report_file, ReportLock& lock) {
  // Only kBusy stops the run; any other outcome goes on, with or without a lock held.
  if (lock.take(io.path_of(report_file)) != ReportLock::Outcome::kBusy) return std::nullopt;
  return Refusal{Refusal::Reason::kReportInUse,
                 "otra corrida está escribiendo " + quoted_name(report_file) +
                     ": espere a que termine (o cierre la otra ventana) y corra este caso de nuevo"};
}

void open_report(RecordIo& io, std::string_view file_name, std::string_view shown_as) {
  io.open_new(UNIT_REPORT, file_name, shown_as);
  write_banner(io, UNIT_REPORT);
  io.hand_over(UNIT_REPORT);
}

// Also true after a refusal, since load_and_prepare_case then sets "NO" too; look at the refusal
// first to tell the two apart.
bool case_declined(const CaseData& data) { return data.data_ok == std::string_view("NO"); }

std::optional<Refusal> prepare_network(RecordIo& io, CaseData& data) {
  if (std::optional<Refusal> refusal = check_network(io, data)) return refusal;
  number_buses(data);
  assemble_sequence_matrices(data);
  write_end_of_data(io);
  write_bus_table(io, data);
  // Listed before the inversion puts its results in the same data; the layouts returned here are
  // used again for the impedance matrices.
  const MatrixLayouts layouts = list_admittance_matrices(io, data);
  const SingularNetworks singular = invert_sequence_matrices(data);
  list_impedance_matrices(io, data, layouts);
  // Singular networks are refused only after the listing, and accuracy is checked only when none
  // is singular.
  if (std::optional<Refusal> refusal = write_singular_networks(io, singular)) return refusal;
  return check_inversion_accuracy(io, data);
}

std::optional<Refusal> load_and_prepare_case(RecordIo& io, CaseData& data,
                                             ConfirmSection confirm,
                                             const CaseAdjustment& adjustment) {
  std::optional<Refusal> refusal = load_case(io, data, confirm, adjustment);
  // A declined case skips the network and returns no refusal, so the caller has to ask
  // case_declined.
  if (!refusal && !case_declined(data)) refusal = prepare_network(io, data);
  if (refusal) data.data_ok.assign("NO");
  return refusal;
}

}  // namespace kestro
