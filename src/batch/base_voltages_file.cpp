/*
 * Reads a list of bus names with their base voltages and then matches it to the buses of a case.
 * Parsing needs no case data and gathers mistakes instead of stopping at the first; the second
 * step takes the parsed lines and demands a voltage for every bus.
 */
#include "batch/base_voltages_file.h"

#include "batch/line_fields.h"

namespace kestro {

BaseVoltagesFile parse_base_voltages(std::string_view text) {
  BaseVoltagesFile file;
  for_each_line_of_fields(text, 2, "barra, tensión base en kV", file.mistakes,
                          [&](int number, const std::string& at, const LineFields& s) {
    BaseVoltageLine v;
    v.line = number;
    v.bus = bus_name_of_field(s.fields[0]);
    // The name and voltage checks are independent, so one line can add two mistakes; comparing the
    // count afterwards keeps a faulty line out of the voltages.
    const std::size_t before = file.mistakes.size();
    if (v.bus.size() > BUS_NAME_LENGTH) {
      file.mistakes.push_back(at + "el nombre de barra " + quoted_field(v.bus) +
                              " tiene más de 6 caracteres");
    }
    if (s.was_quoted[1]) {
      file.mistakes.push_back(at + "solo el nombre de la barra va entre comillas");
    } else if (!read_decimal(s.fields[1], v.kv)) {
      file.mistakes.push_back(at + "la tensión " + quoted_field(s.fields[1]) +
                              " no es un número");
    } else if (!(v.kv > 0.0)) {
      file.mistakes.push_back(at + "la tensión " + quoted_field(s.fields[1]) +
                              " debe ser mayor que 0 (kV entre fases)");
    }
    if (file.mistakes.size() == before) file.voltages.push_back(v);
  });
  return file;
}

BusBaseVoltages base_voltages_of_buses(const CaseData& data,
                                       const std::vector<BaseVoltageLine>& voltages) {
  BusBaseVoltages result;
  // Indexed by bus number from 1, so slot 0 stays unused.
  std::vector<double> kv(static_cast<std::size_t>(data.bus_rows()) + 1, 0.0);
  std::vector<int> named_on(kv.size(), 0);
  for (const BaseVoltageLine& v : voltages) {
    const int bus = bus_of_line(data, v.bus, v.line, named_on, "su tensión", result.mistakes);
    // A result of 0 means no bus to store the voltage for.
    if (bus != 0) kv[static_cast<std::size_t>(bus)] = v.kv;
  }
  for (int n = 1; n <= data.bus_rows(); ++n) {
    if (named_on[static_cast<std::size_t>(n)] == 0) {
      result.mistakes.push_back("falta la barra " + quoted_field(data.bus_name[n].trimmed()) +
                                ": cada barra del caso lleva su tensión base");
    }
  }
  // With any mistake kv stays empty, so a partly filled table is never returned.
  if (result.mistakes.empty()) result.kv = std::move(kv);
  return result;
}

}  // namespace kestro
