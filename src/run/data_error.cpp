/*
 * Writes a framed data-error message to the screen first, then repeats it in the report if asked.
 */
#include "run/data_error.h"

namespace kestro {

namespace {

const Layout kDataError("(/,5X,'*** ERROR EN LOS DATOS DEL CASO ***',/,5X,A)");

}  // namespace

void write_data_error(RecordIo& io, std::string_view detail, bool to_report) {
  io.write(UNIT_SCREEN, kDataError, {out(detail)});
  if (to_report) io.write(UNIT_REPORT, kDataError, {out(detail)});
}

}  // namespace kestro
