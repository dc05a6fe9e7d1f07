// The message that rejects a case the program cannot compute, on the screen
// and in the report.  The stage that writes it returns its Refusal; the run
// then computes no fault and ends with the interrupted-run message.
#pragma once

#include <string_view>

#include "io/record_io.h"
#include "model/units.h"

namespace kestro {

// Writes the two-line message with `detail` (plain ASCII, upper case) to the
// screen and the report.
inline void write_data_error(RecordIo& io, std::string_view detail) {
  static const Layout kDataError("(/,5X,'*** ERROR EN LOS DATOS DEL CASO ***',/,5X,A)");
  io.write(UNIT_SCREEN, kDataError, {out(detail)});
  io.write(UNIT_REPORT, kDataError, {out(detail)});
}

}  // namespace kestro
