#include "fault/fault_analysis.h"

#include "io/layout.h"
#include "no_solution.h"

namespace kestro {

namespace {

const Layout kBusPrompt("(T20,'Ingrese el NOMBRE de la barra a fallar: ',$)");
const Layout kA6("(A6)");
const Layout kNoSuchBus(
    "(/,T25,'LA BARRA SELECCIONADA NO EXISTE',/,T20,'PRESIONES CUALQUIER TECLA PARA CONTINUAR')");
const Layout kA1("(A1)");
const Layout kResistancePrompt("(/,/,T20,'Ingrese la resistencia de la falla : ',$)");
const Layout kReactancePrompt("(/,/,T20,'Ingrese la reactancia de la falla  : ',$)");
const Layout kF5_0("(F5.0)");
const Layout kTypeQuestion("(/,/,T20,'Ingrese el tipo de falla a calcular:',/,/)");
const Layout kTypeMenu(
    "(T32,'1. Falla Trifasica',/,T32,'2. Falla Bifasica',/,T32,'3. Falla Bifasica',/,"
    "T35,'a tierra.',/,T32,'4. Falla Monofasica',/,/,T20,'Falla tipo: ',$)");
const Layout kI1("(I1)");
const Layout kWorking("(/,/,T10,'Aguarde, se estan efectuando los calculos',' solicitados')");
// A fault impedance equal and opposite to the Thevenin impedance leaves
// nothing to limit the current: no finite result exists.
// The sequence results that a fault may leave unwritten (the negative- and
// zero-sequence values of a three-phase fault, the zero-sequence values of a
// line-to-line fault) start from zero for every fault.  Phase values and
// generator currents are written for every bus and element anyway, and the
// neutral currents again for the same windings at every fault.
void clear_sequence_results(const CaseData& data, FaultResults& r) {
  constexpr Complex zero{0.0f, 0.0f};
  r.fault_i0 = zero;
  r.fault_i1 = zero;
  r.fault_i2 = zero;
  for (int n = 1; n <= data.bus_rows(); ++n) {
    r.bus_v0[n] = zero;
    r.bus_v1[n] = zero;
    r.bus_v2[n] = zero;
  }
  for (int e = 1; e <= data.element_rows(); ++e) {
    r.i0_from[e] = zero;
    r.i0_to[e] = zero;
    r.i1_from[e] = zero;
    r.i1_to[e] = zero;
    r.i2_from[e] = zero;
    r.i2_to[e] = zero;
  }
}

// Number of the bus whose name is exactly `typed`, 0 when there is none.
// Every slot is compared, so the highest matching number would win.
int bus_named(const CaseData& data, const BusName& typed) {
  int found = 0;
  for (int n = 1; n <= data.bus_count; ++n) {
    if (typed == data.bus_name[n]) found = n;
  }
  return found;
}

// Asks for the faulted bus until a name matches.  There is no way out but
// a valid name: at the end of the keyboard input the READ itself ends the
// run, so piped input cannot keep the question going.
int ask_fault_bus(RecordIo& io, const CaseData& data) {
  for (;;) {
    io.clear_screen();
    io.write(UNIT_SCREEN, kBusPrompt);
    BusName typed{};
    io.read(UNIT_KEYBOARD, kA6, {in(typed)});
    const int bus = bus_named(data, typed);
    if (bus != 0) return bus;
    io.write(UNIT_SCREEN, kNoSuchBus);
    Chars<1> key{};
    io.read(UNIT_KEYBOARD, kA1, {in(key)});
  }
}

// The fault dialogue.  Only the bus is validated: the impedance and the type
// are stored as read (a type outside 1 to 4 is computed as three-phase).
void ask_fault(RecordIo& io, const CaseData& data, FaultSpec& fault_spec) {
  fault_spec.fault_bus = ask_fault_bus(io, data);

  float resistance = 0.0f;
  float reactance = 0.0f;
  io.write(UNIT_SCREEN, kResistancePrompt);
  io.read(UNIT_KEYBOARD, kF5_0, {in(resistance)});
  io.write(UNIT_SCREEN, kReactancePrompt);
  io.read(UNIT_KEYBOARD, kF5_0, {in(reactance)});
  fault_spec.fault_r = resistance;
  fault_spec.fault_x = reactance;

  io.write(UNIT_SCREEN, kTypeQuestion);
  io.write(UNIT_SCREEN, kTypeMenu);
  io.read(UNIT_KEYBOARD, kI1, {in(fault_spec.fault_type)});
  io.write(UNIT_SCREEN, kWorking);
}

}  // namespace

void analyse_fault(RecordIo& io, const CaseData& data, FaultSpec& fault_spec, FaultResults& results) {
  clear_sequence_results(data, results);
  ask_fault(io, data, fault_spec);
  compute_fault_currents(data, fault_spec, results);
  compute_post_fault(data, fault_spec, results);
  if (!results.results_finite) write_no_solution(io, UNIT_SCREEN, data, fault_spec);
}

}  // namespace kestro
