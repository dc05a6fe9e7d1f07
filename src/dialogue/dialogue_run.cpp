#include "dialogue/dialogue_run.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <ostream>

#include "case/data_listing.h"
#include "dialogue/fault_dialogue.h"
#include "io/io_messages.h"
#include "io/utf8_text.h"
#include "model/units.h"
#include "page/fault_page.h"
#include "report/fault_report.h"
#include "study/case_study.h"
#include "study/interruption.h"
#include "study/program_io.h"
#include "study/run_files.h"
#include "study/run_stop.h"
#include "study/staged_output.h"
#include "study/workspace.h"

namespace kestro {

namespace {

const Layout kNamePrompt("(5X,' INTRODUZCA EL NOMBRE DEL ARCHIVO FUENTE [.CCC] ... ',$)");
const Layout kA80("(A80)");
const Layout kA1("(A1)");
const Layout kConfirm("(T20,'Los datos estan correctos (s/n)? ',$)");
// A case file that cannot be read; a missing one is asked for again.
const Layout kMissingFile(
    "(/,/,19X,'*** EL ARCHIVO DE DATOS NO EXISTE ***',/,18X,"
    "'PRESIONE CUALQUIER TECLA PARA PROSEGUIR')");
const Layout kNoSuchCase(
    "(/,/,19X,'*** EL ARCHIVO DE DATOS NO EXISTE ***',/,10X,"
    "'ESCRIBA EL NOMBRE OTRA VEZ, CON SUS MAYUSCULAS Y MINUSCULAS',/)");
// The case file and the report are one file under two names: writing the
// report would wipe the case.
const Layout kCaseIsReport(
    "(/,/,10X,'*** EL ARCHIVO DE DATOS ES EL MISMO ARCHIVO QUE EL DE RESULTADOS ***',/,18X,"
    "'PRESIONE CUALQUIER TECLA PARA PROSEGUIR')");
// Another run is writing the report of this case.
const Layout kReportInUse(
    "(/,/,10X,'*** OTRA CORRIDA ESTA ESCRIBIENDO EL ARCHIVO DE RESULTADOS ***',/,18X,"
    "'PRESIONE CUALQUIER TECLA PARA PROSEGUIR')");
const Layout kInterrupted("(T18,'Corrida interrumpida por error en los datos')");
const Layout kAnotherRun(
    "(/,T20,'Calculo finalizado para este caso',/,/,T20,"
    "'Desea efectuar otra corrida (s/n)? ',$)");
// After a fault without a finite solution nothing was computed to be
// finished, so only the question is asked.
const Layout kAnotherFault("(/,T20,'Desea efectuar otra corrida (s/n)? ',$)");
const Layout kClosing("(/,8X,' Observe los resultados en el archivo ',A34)");

// The case's file names formed from the name typed (an extension .CCC
// typed after it taken off); false (after the message) when the name is
// too long.
bool name_typed_case(RecordIo& io, CaseData& data, const Chars<80>& typed) {
  if (name_case_files(without_case_extension(file_name_of(typed.view())), data)) {
    io.write_list(UNIT_SCREEN, "ERROR: EL NOMBRE DEL ARCHIVO FUENTE");
    io.write_list(UNIT_SCREEN, "SUPERA LOS  30 CARACTERES ADMITIDOS");
    return false;
  }
  return true;
}

// The banner and the case name as typed.
bool ask_case_name(RecordIo& io, CaseData& data) {
  io.clear_screen();
  write_banner(io, UNIT_SCREEN);
  io.write(UNIT_SCREEN, kNamePrompt);
  Chars<80> typed{};
  io.read(UNIT_KEYBOARD, kA80, {in(typed)});
  return name_typed_case(io, data, typed);
}

// The case name asked again after a case file that does not exist; false
// at the end of the answers, which ends the run as a case not computed.
bool ask_case_name_again(RecordIo& io, CaseData& data) {
  io.write(UNIT_SCREEN, kNoSuchCase);
  io.write(UNIT_SCREEN, kNamePrompt);
  Chars<80> typed{};
  if (!io.read_if_any(UNIT_KEYBOARD, kA80, {in(typed)})) return false;
  return name_typed_case(io, data, typed);
}

// The screen's message for a case whose files cannot be used.
const Layout& refusal_screen(const Refusal& refusal) {
  switch (refusal.reason) {
    case Refusal::Reason::kCaseIsReport:
      return kCaseIsReport;
    case Refusal::Reason::kReportInUse:
      return kReportInUse;
    default:
      return kMissingFile;
  }
}

// The case file opened (its name asked again while no such file exists),
// the report's lock taken, the older report kept, then the report opened;
// false (after the diagnostic, the message and its pause) when the case is
// not read.
bool open_case_files(RecordIo& io, CaseData& data, ReportLock& lock) {
  std::optional<Refusal> refusal = open_case_file(io, data);
  while (refusal && refusal->reason == Refusal::Reason::kNoCaseFile) {
    io.diagnose(refusal->message);
    if (!ask_case_name_again(io, data)) return false;
    refusal = open_case_file(io, data);
  }
  if (!refusal) {
    refusal = lock_report(io, file_name_of(data.report_file_name.view()), lock);
    if (refusal) io.close(UNIT_CASE);
  }
  if (refusal) {
    io.diagnose(refusal->message);
    io.write(UNIT_SCREEN, refusal_screen(*refusal));
    Chars<1> pause{};
    io.read(UNIT_KEYBOARD, kA1, {in(pause)});
    return false;
  }
  const std::string_view report_file = file_name_of(data.report_file_name.view());
  if (const std::optional<std::string> failure = back_up_report(io, report_file)) {
    io.close(UNIT_CASE);
    throw OutputError(*failure, "");
  }
  open_report(io, report_file, report_file);
  return true;
}

// The page of the run put in place of `html_file`, unless the file is the
// case file or the report; false after the diagnostic.
bool write_page(RecordIo& io, StagedOutput& staged, const FaultPage& page, const CaseData& data,
                const std::string& html_file) {
  const std::string case_file(file_name_of(data.case_file_name.view()));
  const std::string report_file(file_name_of(data.report_file_name.view()));
  const RunFile files[] = {
      {"el archivo de datos", "del caso", utf8_from_cp850(case_file), io.path_of(case_file),
       false},
      {"el informe", "del caso", utf8_from_cp850(report_file), io.path_of(report_file), true},
      {"--html", "de --html", html_file, io.path_of(html_file), true},
  };
  if (const std::optional<std::string> clash = file_clash(files)) {
    staged.discard();
    io.diagnose(shown_text(*clash));
    return false;
  }
  if (!staged.write_and_keep(page.document(data))) {
    io.diagnose(shown_text("no se puede escribir el archivo '" + html_file + "': " +
                           reason_of(errno)));
    return false;
  }
  return true;
}

}  // namespace

void confirm_data(RecordIo& io, CaseData& data) {
  io.write(UNIT_SCREEN, kConfirm);
  Chars<1> answer{};
  io.read(UNIT_KEYBOARD, kA1, {in(answer)});
  const char c = answer.bytes[0];
  if (c == 'S' || c == 's') data.data_ok.assign("SI");
  if (c == 'N' || c == 'n') data.data_ok.assign("NO");
}

CaseOutcome prepare_case(RecordIo& io, CaseData& data, ReportLock& lock) {
  if (!ask_case_name(io, data) || !open_case_files(io, data, lock)) {
    data.data_ok.assign("NO");
    return CaseOutcome::kNotComputed;
  }
  if (load_and_prepare_case(io, data, confirm_data)) return CaseOutcome::kNotComputed;
  return case_declined(data) ? CaseOutcome::kDeclined : CaseOutcome::kAccepted;
}

int main_program(RecordIo& io, CaseData& data, FaultSpec& fault_spec, FaultResults& results,
                 ReportLock& lock, FaultPage* page) {
  const CaseOutcome outcome = prepare_case(io, data, lock);
  io.close(UNIT_CASE);
  if (outcome != CaseOutcome::kAccepted) {
    io.write_list(UNIT_SCREEN);
    io.write(UNIT_SCREEN, kInterrupted);
  } else {
    for (;;) {
      stop_if_interrupted();
      analyse_fault(io, data, fault_spec, results);
      write_fault_report(io, data, fault_spec, results);
      if (page != nullptr) page->add_fault(data, fault_spec, results);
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
  return outcome == CaseOutcome::kNotComputed ? EXIT_NOT_COMPUTED : EXIT_COMPUTED;
}

int run_kestro(std::istream& keyboard, std::ostream& screen, std::ostream& errors,
               bool screen_utf8, const std::string& directory, bool errors_utf8,
               bool keyboard_terminal, const std::string& html_file) {
  ProgramIo io(keyboard, screen, screen_utf8, directory);
  io.set_console_is_terminal(keyboard_terminal);
  io.set_diagnostics(errors, errors_utf8, "kestro: ");
  // The page is made before the dialogue starts, so that a name that cannot
  // be written stops the run before anything is asked.
  std::unique_ptr<StagedOutput> staged;
  std::unique_ptr<FaultPage> page;
  if (!html_file.empty()) {
    staged = std::make_unique<StagedOutput>(io.path_of(html_file));
    if (!staged->create()) {
      io.diagnose(shown_text("no se puede crear el archivo '" + html_file + "': " +
                             reason_of(errno)));
      return EXIT_INPUT_ERROR;
    }
    page = std::make_unique<FaultPage>();
  }
  // Held until the report, cut short or not, is closed.
  ReportLock lock;
  try {
    // The workspace is large (three 99 x 99 complex matrices and the result
    // tables): on the heap, zero-filled like static storage.
    const WorkspacePtr workspace = zeroed_workspace();
    const int status = main_program(io, workspace->data, workspace->fault_spec,
                                     workspace->results, lock, page.get());
    if (staged && workspace->data.data_ok == "SI") {
      return write_page(io, *staged, *page, workspace->data, html_file) ? status
                                                                        : EXIT_INPUT_ERROR;
    }
    return status;
  } catch (...) {
    return stop_run(io);
  }
}

}  // namespace kestro
