#include "study/run_stop.h"

#include <new>

#include "model/units.h"
#include "study/exit_status.h"
#include "study/interruption.h"

namespace kestro {

namespace {

const Layout kReportCut("(/,5X,'*** CORRIDA INTERRUMPIDA: ',A,' ***')");

// Every unit closed (an output file keeps what was written), then the
// diagnostic, so that it comes after whatever the screen still held.
int end_with(RecordIo& io, std::string_view cut, std::string_view diagnostic, int status) {
  if (!cut.empty()) close_cut_report(io, cut);
  io.close_all();
  io.diagnose(diagnostic);
  return status;
}

}  // namespace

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
    case IoFault::kTooLong:
      return e.unit() == UNIT_CASE ? "LINEA DEMASIADO LARGA EN EL ARCHIVO DE DATOS"
                                   : "DEMASIADAS RESPUESTAS DEL TECLADO O UNA DEMASIADO LARGA";
    case IoFault::kWriteError:
    case IoFault::kOpenError:
      return e.unit() == UNIT_SCREEN ? "ERROR AL ESCRIBIR EN LA PANTALLA" : "ERROR DE ESCRITURA";
  }
  return "ERROR DE ENTRADA/SALIDA";
}

void close_cut_report(RecordIo& io, std::string_view reason) {
  if (!io.is_open(UNIT_REPORT)) return;
  try {
    io.write(UNIT_REPORT, kReportCut, {out(reason)});
  } catch (...) {
    // The report cannot take more; it keeps what it had.
  }
}

int stop_run(RecordIo& io) {
  try {
    // A signal may have cut short whatever failed: it is the reason.
    if (const int signal = pending_signal(); signal != 0) throw Interrupted(signal);
    throw;
  } catch (const Interrupted& e) {
    return end_with(io, interruption_reason(e.signal()), interruption_message(e.signal()),
                    128 + e.signal());
  } catch (const std::bad_alloc&) {
    return end_with(io, "NO HAY MEMORIA SUFICIENTE",
                    "no hay memoria suficiente para seguir con la corrida", EXIT_INPUT_ERROR);
  } catch (const IoError& e) {
    // The report says why it stops, unless it is the report that failed.
    const bool report_failed = e.unit() == UNIT_REPORT;
    return end_with(io, report_failed ? std::string_view() : stop_reason(e), e.what(),
                    EXIT_INPUT_ERROR);
  } catch (const OutputError& e) {
    return end_with(io, e.cut_reason(), e.what(), EXIT_INPUT_ERROR);
  } catch (const std::exception& e) {
    // The run still ends with a diagnostic, and the report keeps what was
    // written, instead of the process aborting with its last block unwritten.
    return end_with(io, "ERROR INTERNO DEL PROGRAMA",
                    std::string("error interno del programa: ") + e.what(), EXIT_USAGE);
  }
}

}  // namespace kestro
