// The message that stands in place of the results of a fault whose results
// are not all finite: the fault stage writes it on the screen, the report
// stage in the report.  When the fault impedance cancels the Thevenin
// impedances (the sequence networks present no impedance at all to the
// fault) it shows the sum that vanished and its terms; otherwise some
// result lies beyond the range of the numbers.
#pragma once

#include <string_view>

#include "io/record_io.h"
#include "model/case_data.h"
#include "model/fault_connection.h"

namespace kestro {

inline void write_no_solution(RecordIo& io, int unit, const CaseData& data,
                              const FaultSpec& fault_spec, const FaultResults& results) {
  static const Layout kNoSolution(
      "(/,T10,'*** LA FALLA EN LA BARRA ',A,' NO TIENE SOLUCION FINITA ***')");
  static const Layout kCancels(
      "(T10,'LA IMPEDANCIA DE LA FALLA ANULA LA DE THEVENIN: NO HAY RESULTADOS',/,"
      "T10,'SUMA NULA: ',A,', CON (PU)')");
  static const Layout kTerm("(T12,A2,' =',F10.4,' R',F10.4,' X')");
  static const Layout kOutOfRange(
      "(T10,'LOS RESULTADOS SUPERAN EL RANGO DE LOS NUMEROS: NO HAY RESULTADOS')");
  const int k = fault_spec.fault_bus;
  const BusName& name = data.bus_name[k];
  io.write(unit, kNoSolution, {out(name.trimmed())});
  const Complex z1 = results.thevenin_z1;
  const Complex z2 = results.thevenin_z2;
  const Complex z0 = results.thevenin_z0;
  const Complex zf{fault_spec.fault_r, fault_spec.fault_x};
  const FaultConnection c =
      fault_connection(computed_fault_type(fault_spec.fault_type), z1, z2, z0, zf);
  if (c.total.re != 0 || c.total.im != 0) {
    io.write(unit, kOutOfRange);
    return;
  }
  io.write(unit, kCancels, {out(c.formula)});
  io.write(unit, kTerm, {out(std::string_view("Z1")), out(z1.re), out(z1.im)});
  if (c.uses_negative) io.write(unit, kTerm, {out(std::string_view("Z2")), out(z2.re), out(z2.im)});
  if (c.uses_zero) io.write(unit, kTerm, {out(std::string_view("Z0")), out(z0.re), out(z0.im)});
  io.write(unit, kTerm, {out(std::string_view("ZF")), out(zf.re), out(zf.im)});
}

}  // namespace kestro
