#include "network/bus_numbering.h"

#include <cstdint>
#include <unordered_map>

namespace kestro {

namespace {

const Layout kTableHead(
    "(/,/,T25,30('-'),/,T25,'COMIENZA LISTADO DE RESULTADOS',/,T25,30('-'),/,/,"
    "T23,'TABLA QUE EXPONE LA RELACION ENTRE',/,T26,'NOMBRES Y NUMEROS DE BARRAS',/,/,"
    "30X,'---- BARRA -----',/,30X,'NUMERO - NOMBRE',/,30X,16('-'))");
const Layout kTableRow("(33X,I3,3X,A6)");
const Layout kTableRule("(30X,16('-'))");

// The numbers given so far, by bus_key of the name.  A slot is filled
// only with a name that no slot holds yet, so no name is in two slots.
using Numbers = std::unordered_map<std::uint64_t, std::int32_t>;

// The bus number of `name`: the slot that holds it, or a new slot appended
// after the `numbered` ones; 0 for the reference node.
std::int32_t bus_number(CaseData& data, Numbers& numbers, const BusName& name, int& numbered) {
  if (name == NEUTRAL_NAME) return 0;
  const std::uint64_t key = bus_key(name);
  if (const auto found = numbers.find(key); found != numbers.end()) return found->second;
  ++numbered;
  numbers.emplace(key, numbered);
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
  Numbers numbers;
  numbers.reserve(static_cast<std::size_t>(data.bus_rows()) + 1);
  if (data.bus_rows() >= 1) numbers.emplace(bus_key(data.bus_name[1]), 1);
  // All first ends before any second end, each pass in element order.
  for (int k = 1; k <= elements; ++k) {
    data.from_bus[k] = bus_number(data, numbers, data.from_name[k], numbered);
  }
  for (int k = 1; k <= elements; ++k) {
    data.to_bus[k] = bus_number(data, numbers, data.to_name[k], numbered);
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
