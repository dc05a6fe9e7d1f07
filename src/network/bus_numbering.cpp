#include "network/bus_numbering.h"

namespace kestro {

namespace {

const Layout kTableHead(
    "(/,/,T25,30('-'),/,T25,'COMIENZA LISTADO DE RESULTADOS',/,T25,30('-'),/,/,"
    "T23,'TABLA QUE EXPONE LA RELACION ENTRE',/,T26,'NOMBRES Y NUMEROS DE BARRAS',/,/,"
    "30X,'---- BARRA -----',/,30X,'NUMERO - NOMBRE',/,30X,16('-'))");
const Layout kTableRow("(33X,I3,3X,A6)");
const Layout kTableRule("(30X,16('-'))");

// The bus number of `name`: the slot that holds it, or a new slot appended
// after the `numbered` ones; 0 for the reference node.
std::int32_t bus_number(CaseData& data, const BusName& name, int& numbered) {
  // Every slot up to the header's count is compared, filled or not (an
  // unfilled slot holds zero bytes and equals no name).
  std::int32_t number = 0;
  for (int d = 1; d <= data.bus_rows(); ++d) {
    if (name == data.bus_name[d]) number = d;
  }
  if (number != 0 || name == NEUTRAL_NAME) return number;
  ++numbered;
  // check_network has made sure the distinct names fit bus_count; a name
  // beyond the table keeps its number but is not stored.
  if (numbered <= MAX_BUSES) data.bus_name[numbered] = name;
  return numbered;
}

}  // namespace

void number_buses(CaseData& data) {
  const int elements = data.element_rows();
  const int first_generator = data.generator_range().first;
  if (first_generator > MAX_ELEMENTS || elements != data.element_count()) return;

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
  // An earthing transformer stands at a bus the elements have numbered.
  for (int i = 1; i <= data.earthing_rows(); ++i) {
    data.earthing_bus[i] = data.bus_named(data.earthing_name[i]);
  }
}

void write_bus_table(RecordIo& io, const CaseData& data) {
  io.write(UNIT_REPORT, kTableHead);
  for (std::int32_t n = 1; n <= data.bus_rows(); ++n) {
    io.write(UNIT_REPORT, kTableRow, {out(n), out(data.bus_name[n])});
  }
  io.write(UNIT_REPORT, kTableRule);
}

}  // namespace kestro
