#include "network/bus_numbering.h"

namespace kestro {

namespace {

const Layout kTableHead(
    "(/,/,T25,30('-'),/,T25,'COMIENZA LISTADO DE RESULTADOS',/,T25,30('-'),/,/,"
    "T23,'TABLA QUE EXPONE LA RELACION ENTRE',/,T26,'NOMBRES Y NUMEROS DE BARRAS',/,/,"
    "30X,'---- BARRA -----',/,30X,'NUMERO - NOMBRE',/,30X,16('-'))");
const Layout kTableRow("(33X,I3,3X,A6)");
const Layout kTableRule("(30X,16('-'))");

// The reference (ground) node: never numbered, bus number 0.
const BusName kNeutral = BusName::from("NEUTRO");

// Slots compared against a name: every slot up to the header's count, filled
// or not (an unfilled slot holds zero bytes and equals no name).  The case
// stage keeps bus_count within the table; the clamp only keeps a bad count
// from reading past it.
int compared_slots(const CaseData& data) {
  if (data.bus_count < 0) return 0;
  return data.bus_count < MAX_BUSES ? data.bus_count : MAX_BUSES;
}

// The bus number of `name`: the slot that holds it, or a new slot appended
// after the `numbered` ones; 0 for the reference node.
std::int32_t bus_number(CaseData& data, const BusName& name, int& numbered) {
  std::int32_t number = 0;
  const int slots = compared_slots(data);
  for (int d = 1; d <= slots; ++d) {
    if (name == data.bus_name[d]) number = d;
  }
  if (number != 0 || name == kNeutral) return number;
  ++numbered;
  // check_network has made sure the distinct names fit bus_count; a name
  // beyond the table keeps its number but is not stored.
  if (numbered <= MAX_BUSES) data.bus_name[numbered] = name;
  return numbered;
}

}  // namespace

void number_buses(CaseData& data) {
  const int elements = data.element_count();
  const int first_generator = data.line_count + data.transformer_count + 1;
  if (first_generator < 1 || first_generator > MAX_ELEMENTS || elements > MAX_ELEMENTS) return;

  // The first generator's bus is bus 1, taken as it stands: the source
  // node heads every matrix.
  data.bus_name[1] = data.from_name[first_generator];
  int numbered = 1;
  // All first ends before any second end, each pass in element order.
  for (int k = 1; k <= elements; ++k) {
    data.from_bus[k] = bus_number(data, data.from_name[k], numbered);
  }
  for (int k = 1; k <= elements; ++k) {
    data.to_bus[k] = bus_number(data, data.to_name[k], numbered);
  }
}

void write_bus_table(RecordIo& io, const CaseData& data) {
  io.write(UNIT_REPORT, kTableHead);
  const int rows = data.bus_count < MAX_BUSES ? data.bus_count : MAX_BUSES;
  for (std::int32_t n = 1; n <= rows; ++n) {
    io.write(UNIT_REPORT, kTableRow, {out(n), out(data.bus_name[n])});
  }
  io.write(UNIT_REPORT, kTableRule);
}

}  // namespace kestro
