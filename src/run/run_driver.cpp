#include "run/run_driver.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <ostream>
#include <type_traits>

#include "case/data_listing.h"
#include "fault/fault_analysis.h"
#include "network/bus_numbering.h"
#include "network/matrix_listing.h"
#include "network/network_checks.h"
#include "network/sequence_matrices.h"
#include "report/fault_report.h"
#include "run/program_io.h"

namespace kestro {

namespace {

// Longest case name accepted; the file names add four characters to it.
constexpr std::size_t kMaxCaseName = 30;

const Layout kBanner(
    "(/,/,/,/,/,/,31X,'PROGRAMA  \"KESTRO\"',/,/,31X,'PARA EL CALCULO DE',/,"
    "23X,'DIZEZEIRCUITOS EN REDES ELECTRICAS',/,27X,'Version 3.2 - MinGW - 2017',/,/,/,"
    "31X,'Aurelio Montevarde',/,/,26X,'GRUPO  VELDRANO DE SIMULACION',/,"
    "24X,'SECCION QUENTARIS DE PROYECTISTAS',/,34X,'ORVELIA NOVA',/,/,/,/)");
const Layout kNamePrompt("(5X,' INTRODUZCA EL NOMBRE DEL ARCHIVO FUENTE [.CCC] ... ',$)");
const Layout kA80("(A80)");
const Layout kA1("(A1)");
const Layout kMissingFile(
    "(/,/,19X,'*** EL ARCHIVO DE DATOS NO EXISTE ***',/,18X,"
    "'PRESIONE CUALQUIER TECLA PARA PROSEGUIR')");
// The case file and the report are one file under two names: writing the
// report would wipe the case.
const Layout kCaseIsReport(
    "(/,/,10X,'*** EL ARCHIVO DE DATOS ES EL MISMO ARCHIVO QUE EL DE RESULTADOS ***',/,18X,"
    "'PRESIONE CUALQUIER TECLA PARA PROSEGUIR')");
// The last line of a report that an error cuts short.
const Layout kReportCut("(/,5X,'*** CORRIDA INTERRUMPIDA: ',A,' ***')");
const Layout kInterrupted("(T18,'Corrida interrumpida por error en los datos')");
const Layout kAnotherRun(
    "(/,T20,'Calculo finalizado para este caso',/,/,T20,"
    "'Desea efectuar otra corrida (s/n)? ',$)");
// After a fault without a finite solution nothing was computed to be
// finished, so only the question is asked.
const Layout kAnotherFault("(/,T20,'Desea efectuar otra corrida (s/n)? ',$)");
const Layout kClosing("(/,8X,' Observe los resultados en el archivo ',A34)");

// The records of a run, in one block on the heap, every byte zero, as
// static storage would be.  calloc takes a block this large straight from
// the system as fresh zero pages, so the parts of the tables that a small
// network never reaches are never touched (no page fault, no clearing);
// value initialisation, or a block small enough to come from the heap,
// would write every byte of them first.  The records are plain data, so
// the zero bytes are their zero values.
struct Workspace {
  CaseData data;
  FaultSpec fault_spec;
  FaultResults results;
};
static_assert(std::is_trivially_default_constructible_v<Workspace> &&
              std::is_trivially_copyable_v<Workspace> && std::is_trivially_destructible_v<Workspace>);

struct FreeBlock {
  void operator()(void* p) const noexcept { std::free(p); }
};

std::unique_ptr<Workspace, FreeBlock> zeroed_workspace() {
  void* block = std::calloc(1, sizeof(Workspace));
  if (block == nullptr) throw std::bad_alloc();
  return std::unique_ptr<Workspace, FreeBlock>(static_cast<Workspace*>(block));
}

bool is_no(const Chars<2>& flag) { return flag == std::string_view("NO"); }

// A file name as typed, in double quotes for a diagnostic: control bytes
// shown as '?'.
std::string quoted_name(std::string_view name) {
  std::string shown = "\"";
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    shown.push_back(b < 0x20 || b == 0x7F ? '?' : c);
  }
  shown.push_back('"');
  return shown;
}

// The message and pause after which a case file is not read.
void refuse_case_file(RecordIo& io, const Layout& message) {
  io.write(UNIT_SCREEN, message);
  Chars<1> pause{};
  io.read(UNIT_KEYBOARD, kA1, {in(pause)});
}

// Why a run stops early, in a few words, for the last line of its report.
std::string_view stop_reason(const IoError& e) {
  switch (e.fault()) {
    case IoFault::kBadValue:
      return e.unit() == UNIT_CASE ? "DATO ILEGIBLE EN EL ARCHIVO DE DATOS" : "RESPUESTA ILEGIBLE";
    case IoFault::kEndOfInput:
      return e.unit() == UNIT_CASE ? "EL ARCHIVO DE DATOS ESTA INCOMPLETO"
                                   : "SE TERMINARON LAS RESPUESTAS DEL TECLADO";
    case IoFault::kReadError:
      return e.unit() == UNIT_CASE ? "ERROR AL LEER EL ARCHIVO DE DATOS"
                                   : "ERROR AL LEER EL TECLADO";
    case IoFault::kWriteError:
    case IoFault::kOpenError:
      return e.unit() == UNIT_SCREEN ? "ERROR AL ESCRIBIR EN LA PANTALLA"
                                     : "ERROR DE ESCRITURA";
  }
  return "ERROR DE ENTRADA/SALIDA";
}

// The closing line of a report cut short, when the report is open and can
// still take it.
void close_cut_report(RecordIo& io, std::string_view reason) {
  if (!io.is_open(UNIT_REPORT)) return;
  try {
    io.write(UNIT_REPORT, kReportCut, {out(reason)});
  } catch (...) {
    // The report cannot take more; it keeps what it had.
  }
}

// The banner, the case name as typed and the file names formed from it;
// false when the name is too long.
bool ask_case_name(RecordIo& io, CaseData& data) {
  io.clear_screen();
  io.write(UNIT_SCREEN, kBanner);
  io.write(UNIT_SCREEN, kNamePrompt);
  Chars<80> typed{};
  io.read(UNIT_KEYBOARD, kA80, {in(typed)});
  const std::size_t length = typed.trimmed_length();
  if (length > kMaxCaseName) {
    io.write_list(UNIT_SCREEN, "ERROR: EL NOMBRE DEL ARCHIVO FUENTE");
    io.write_list(UNIT_SCREEN, "SUPERA LOS  30 CARACTERES ADMITIDOS");
    return false;
  }
  // The name is used as typed: no case change, and an extension typed by
  // the user stays part of it.
  const std::string_view name = typed.view().substr(0, length);
  data.case_file_name.assign(std::string(name) + ".CCC");
  data.report_file_name.assign(std::string(name) + ".SAL");
  return true;
}

// The case file opened for reading, then the report for writing, which
// receives the banner; false (after the message and its pause) when the
// case file cannot be read.
bool open_case_files(RecordIo& io, CaseData& data) {
  // The operating system ends a file name at a zero byte, so a typed name
  // holding one would open some other file than the one named, and the
  // report could then be written over it: no file has such a name.
  const std::string_view case_file = file_name_of(data.case_file_name.view());
  const std::string_view report_file = file_name_of(data.report_file_name.view());
  const bool nameable = case_file.find('\0') == std::string_view::npos;
  if (!nameable || !io.open_old(UNIT_CASE, case_file)) {
    std::string note;
    if (nameable && io.exists(case_file)) {
      note.append("el archivo de datos ").append(quoted_name(case_file));
      note.append(" no se puede leer (no es un archivo, o no hay permiso)");
    } else {
      note.append("no se encontro el archivo de datos ").append(quoted_name(case_file));
      note.append(": el nombre se usa tal como se escribe, con sus mayusculas y minusculas, ");
      note.append("y se le agrega .CCC");
    }
    io.diagnose(note);
    refuse_case_file(io, kMissingFile);
    return false;
  }
  // A case file that is the report under another name (a link) would be
  // wiped by the report: it is refused before the report is opened.
  if (io.same_file(case_file, report_file)) {
    io.close(UNIT_CASE);
    std::string note = quoted_name(case_file);
    note.append(" y ").append(quoted_name(report_file));
    note.append(" son el mismo archivo (un enlace): los resultados borrarian los datos; ");
    note.append("el caso no se lee");
    io.diagnose(note);
    refuse_case_file(io, kCaseIsReport);
    return false;
  }
  io.open_new(UNIT_REPORT, report_file);
  io.write(UNIT_REPORT, kBanner);
  // A report that cannot be written (a full disk) is reported now, before
  // the case is listed.
  io.hand_over(UNIT_REPORT);
  return true;
}

// The network stage on a confirmed case: the checks, the bus numbers, the
// admittance matrices and their listing, their inversion into impedance
// matrices and the listing of those; false when the network cannot be
// computed.
bool prepare_network(RecordIo& io, CaseData& data) {
  if (!check_network(io, data)) return false;
  number_buses(data);
  assemble_sequence_matrices(data);
  write_end_of_data(io);
  write_bus_table(io, data);
  const MatrixLayouts layouts = list_admittance_matrices(io, data);
  const SingularNetworks singular = invert_sequence_matrices(data);
  list_impedance_matrices(io, data, layouts);
  return !write_singular_networks(io, singular);
}

}  // namespace

CaseOutcome prepare_case(RecordIo& io, CaseData& data) {
  if (!ask_case_name(io, data) || !open_case_files(io, data)) {
    data.data_ok.assign("NO");
    return CaseOutcome::kNotComputed;
  }
  if (!load_case(io, data)) return CaseOutcome::kNotComputed;
  if (is_no(data.data_ok)) return CaseOutcome::kDeclined;
  if (!prepare_network(io, data)) {
    data.data_ok.assign("NO");
    return CaseOutcome::kNotComputed;
  }
  return CaseOutcome::kAccepted;
}

int main_program(RecordIo& io, CaseData& data, FaultSpec& fault_spec, FaultResults& results,
                 RunObserver* observer) {
  const CaseOutcome outcome = prepare_case(io, data);
  io.close(UNIT_CASE);
  int status = outcome == CaseOutcome::kNotComputed ? EXIT_NOT_COMPUTED : EXIT_COMPUTED;
  if (is_no(data.data_ok)) {
    io.write_list(UNIT_SCREEN);
    io.write(UNIT_SCREEN, kInterrupted);
  } else if (observer != nullptr && !observer->case_ready(data)) {
    status = EXIT_INPUT_ERROR;
  } else {
    for (;;) {
      analyse_fault(io, data, fault_spec, results);
      write_fault_report(io, data, fault_spec, results);
      if (observer != nullptr) observer->fault_stored(data, fault_spec, results);
      io.write(UNIT_SCREEN, results.results_finite ? kAnotherRun : kAnotherFault);
      // The end of the answers here is a "no": every result is written.
      Chars<1> answer{};
      if (!io.read_if_any(UNIT_KEYBOARD, kA1, {in(answer)})) break;
      if (answer.bytes[0] != 'S' && answer.bytes[0] != 's') break;
    }
    io.write(UNIT_SCREEN, kClosing, {out(data.report_file_name)});
  }
  io.close(UNIT_REPORT);
  io.flush_screen();
  return status;
}

int run_kestro(std::istream& keyboard, std::ostream& screen, std::ostream& errors,
               bool screen_utf8, const std::string& directory, RunObserver* observer,
               bool errors_utf8) {
  // The workspace is large (three 99 x 99 complex matrices and the result
  // tables), so it lives on the heap, zero-filled like static storage.
  const auto workspace = zeroed_workspace();
  CaseData* const data = &workspace->data;
  FaultSpec* const fault_spec = &workspace->fault_spec;
  FaultResults* const results = &workspace->results;
  ProgramIo io(keyboard, screen, screen_utf8, directory);
  // A batch study's screen is not shown: its diagnostics need no line of
  // their own after a prompt.
  io.set_diagnostics(errors, errors_utf8, "kestro: ", observer == nullptr);
  try {
    return main_program(io, *data, *fault_spec, *results, observer);
  } catch (const IoError& e) {
    // The report says why it stops, unless it is the report that failed.
    const bool report_failed = e.unit() == UNIT_REPORT;
    if (!report_failed) close_cut_report(io, stop_reason(e));
    io.close_all();
    io.diagnose(e.what());
    return EXIT_INPUT_ERROR;
  } catch (const std::exception& e) {
    // A fault of the program itself (a layout that does not suit its items,
    // memory exhausted): the run still ends with a diagnostic, and the
    // report keeps what was written, instead of the process aborting with
    // the report's last block unwritten.
    close_cut_report(io, "ERROR INTERNO DEL PROGRAMA");
    io.close_all();
    io.diagnose(std::string("error interno del programa: ") + e.what());
    return 2;
  }
}

}  // namespace kestro
