// The message that stands in place of the results of a fault whose results
// are not all finite (a fault impedance that cancels the Thevenin impedance
// of its bus): the fault stage writes it on the screen, the report stage in
// the report.
#pragma once

#include <string_view>

#include "model/case_data.h"
#include "io/record_io.h"

namespace kestro {

inline void write_no_solution(RecordIo& io, int unit, const CaseData& data,
                              const FaultSpec& fault_spec) {
  static const Layout kNoSolution(
      "(/,T10,'*** LA FALLA EN LA BARRA ',A,' NO TIENE SOLUCION FINITA ***',"
      "/,T10,'LA IMPEDANCIA DE LA FALLA ANULA LA DE THEVENIN: NO HAY RESULTADOS')");
  const BusName& name = data.bus_name[fault_spec.fault_bus];
  const std::string_view shown = name.trimmed();
  io.write(unit, kNoSolution, {out(shown)});
}

}  // namespace kestro
