#include "case/data_listing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "case/case_reader.h"
#include "case/listing_warnings.h"
#include "model/data_error.h"
#include "model/element_shift.h"

namespace kestro {

namespace {

const Layout kSourceFile(
    "(/,5X,'ARCHIVO FUENTE ....... = ',A34,/,/,/,5X,'TITULO DEL CASO:',/)");
const Layout kTitleLine("(5X,A72)");
// Code page 850: 0xA3 is u acute, 0xA1 i acute, 0xA2 o acute.
const Layout kSystemElements(
    "(/,/,T6,'ELEMENTOS COMPONENTES DEL SISTEMA:',/,/,"
    "T6,'N\xA3mero de Barras .............. =',I3,/,"
    "T6,'N\xA3mero de L\xA1neas .............. =',I3,/,"
    "T6,'N\xA3mero de Transformadores ..... =',I3,/,"
    "T6,'Indice Horario de Trafos YD ... =',I3,/,"
    "T6,'N\xA3mero de Generadores ......... =',I3,/,"
    "T6,'Tensi\xA2n de prefalla (PU) ...... = ',F4.2)");
// The same for a case above the dense tables, whose counts take five columns.
const Layout kSystemElementsWide(
    "(/,/,T6,'ELEMENTOS COMPONENTES DEL SISTEMA:',/,/,"
    "T6,'N\xA3mero de Barras .............. =',I5,/,"
    "T6,'N\xA3mero de L\xA1neas .............. =',I5,/,"
    "T6,'N\xA3mero de Transformadores ..... =',I5,/,"
    "T6,'Indice Horario de Trafos YD ... =',I5,/,"
    "T6,'N\xA3mero de Generadores ......... =',I5,/,"
    "T6,'Tensi\xA2n de prefalla (PU) ...... = ',F4.2)");
// The counts of the sections a case may leave out, each listed only when
// the case has that section, and the two empty lines that end the list.
const Layout kSettingCount("(T6,'N\xA3mero de Ajustes de Trafos ... =',I3)");
const Layout kEarthingCount("(T6,'N\xA3mero de Trafos de Puesta a Tierra =',I3)");
const Layout kThreeWindingCount("(T6,'N\xA3mero de Trafos de Tres Devanados =',I3)");
const Layout kEndOfCounts("(/)");
const Layout kRule("(T5,70('-'))");
// The columns of the counts in kSystemElements, and of its prefault voltage.
constexpr int kCountColumns = 3;
constexpr int kWideCountColumns = 5;
constexpr int kVoltageColumns = 4;
constexpr int kVoltageDecimals = 2;

const Layout kLineHeadings[] = {
    Layout("(T5,25('-'),' DATOS  DE  LINEAS ',26('-'),/)"),
    Layout("(T14,'BARRA',T26,'BARRA',T41,'Z0(pu)',T60,'Z1(pu)')"),
    Layout("(T13,'INICIAL',T26,'FINAL',T39,'Ro',T47,'Xo',T58,'R1',T66,'X1')"),
    kRule,
};
const Layout kLineRow("(T13,A6,T26,A6,T37,F5.3,T45,F5.3,T56,F5.3,T64,F5.3)");

// The shunt susceptances of the lines, listed under the lines only when
// some line has one.
const Layout kSusceptanceHeadings[] = {
    Layout("(/,T5,22('-'),' SUSCEPTANCIA  DE  LINEAS ',22('-'),/)"),
    Layout("(T14,'BARRA',T26,'BARRA',T40,'B1(pu)',T52,'B0(pu)')"),
    Layout("(T13,'INICIAL',T26,'FINAL')"),
    kRule,
};
const Layout kSusceptanceRow("(T13,A6,T26,A6,T38,F8.4,T50,F8.4)");
// The form of the susceptances in kSusceptanceRow.
constexpr int kSusceptanceColumns = 8;
constexpr int kSusceptanceDecimals = 4;

const Layout kTransformerHeadings[] = {
    Layout("(/,/,T5,21('-'),' DATOS  DE  TRANSFORMADORES ',21('-'),/)"),
    Layout("(T5,'BARRA',T12,'BARRA',T19,'GRUPO',T29,'Z0(pu)',T41,'Z1(pu)',T53,'ZNi(pu)',"
           "T66,'ZNf(pu)')"),
    Layout("(T5,'INIC.',T12,'FINAL',T19,'CONEX',T28,'Ro',T34,'Xo',T40,'R1',T46,'X1',T52,'RNi',"
           "T58,'XNi',T65,'RNf',T71,'XNf')"),
    kRule,
};
const Layout kTransformerRow("(T5,A6,T12,A6,T19,A2,'/',A2,6(2F6.3,1X))");

const Layout kGeneratorHeadings[] = {
    Layout("(/,/,T5,23('-'),' DATOS  DE  GENERADORES ',23('-'),/)"),
    Layout("(T6,'BARRA',T13,'CONEXION',T27,'Z0(pu)',T40,'Z1(pu)',T53,'Z2(pu)',T66,'ZN(pu)')"),
    Layout("(T13,'DEVANADO',T25,'Ro',T32,'Xo',T39,'R1',T45,'X1',T52,'R2',T58,'X2',T65,'Rn',"
           "T71,'Xn')"),
    kRule,
};
const Layout kGeneratorRow("(T6,A6,T16,A2,4X,4(2X,F5.3,1X,F5.3))");

const Layout kSettingHeadings[] = {
    Layout("(/,/,T5,20('-'),' AJUSTES  DE  TRANSFORMADORES ',20('-'),/)"),
    Layout("(T5,'BARRA',T12,'BARRA',T19,'GRUPO',T28,'INDICE',T38,'RELACION')"),
    Layout("(T5,'INIC.',T12,'FINAL',T19,'CONEX',T28,'HORARIO',T38,'(PU)')"),
    kRule,
};
const Layout kSettingRow("(T5,A6,T12,A6,T19,A2,'/',A2,T30,I3,T38,F6.4)");
// The form of the ratio in kSettingRow.
constexpr int kRatioColumns = 6;
constexpr int kRatioDecimals = 4;

const Layout kEarthingHeadings[] = {
    Layout("(/,/,T5,19('-'),' TRAFOS  DE  PUESTA  A  TIERRA ',20('-'),/)"),
    Layout("(T6,'BARRA',T27,'Z0(pu)',T40,'ZN(pu)')"),
    Layout("(T25,'Ro',T32,'Xo',T39,'Rn',T45,'Xn')"),
    kRule,
};
const Layout kEarthingRow("(T6,A6,T22,2(2X,F5.3,1X,F5.3))");

const Layout kThreeWindingHeadings[] = {
    Layout("(/,/,T5,20('-'),' TRAFOS  DE  TRES  DEVANADOS ',21('-'),/)"),
    Layout("(T5,'BARRAS',T26,'CONEX',T36,'IH',T44,'Z12(pu)',T56,'Z13(pu)',T68,'Z23(pu)')"),
    Layout("(T5,'1 / 2 / 3',T26,'1/2/3',T35,'2/ 3',T43,'R',T49,'X',T55,'R',T61,'X',"
           "T67,'R',T73,'X')"),
    kRule,
};
const Layout kThreeWindingRow("(T5,A6,'/',A6,'/',A6,T26,A2,'/',A2,'/',A2,T35,I2,'/',I2,"
                              "T40,3(F6.3,F6.3))");
const Layout kThreeWindingMoreRow("(T26,A2,T40,3(F6.3,F6.3))");
const Layout kTwoBlanks("('  ')");
const Layout kEndRule("(T28,24('-'))");
const Layout kEndTitle("(T30,'FIN LISTADO DE DATOS')");

bool rejected(const CaseData& data) { return data.data_ok == std::string_view("NO"); }

// Writes each heading record to the screen, then all of them to the report.
void write_headings(RecordIo& io, const Layout (&headings)[4]) {
  for (const Layout& h : headings) io.write(UNIT_SCREEN, h);
  for (const Layout& h : headings) io.write(UNIT_REPORT, h);
}

void write_both(RecordIo& io, const Layout& layout, OutItems items = {}) {
  io.write(UNIT_SCREEN, layout, items);
  io.write(UNIT_REPORT, layout, items);
}

// The element table has room for MAX_ELEMENTS rows and the bus table for
// MAX_BUSES names; a header beyond them (or with a negative count) is
// rejected before any record is read.
std::string capacity_fault(const CaseData& d, const CaseCapacity& capacity) {
  struct Count {
    const char* what;
    std::int32_t value;
  };
  const Count counts[] = {{"BARRAS", d.bus_count},
                          {"LINEAS", d.line_count},
                          {"TRANSFORMADORES", d.transformer_count},
                          {"GENERADORES", d.generator_count},
                          {"AJUSTES DE TRAFOS", d.setting_count},
                          {"TRAFOS DE PUESTA A TIERRA", d.earthing_count},
                          {"TRAFOS DE TRES DEVANADOS", d.three_winding_count}};
  for (const Count& c : counts) {
    if (c.value < 0) {
      return std::string("EL NUMERO DE ") + c.what + " (" + std::to_string(c.value) +
             ") NO PUEDE SER NEGATIVO";
    }
  }
  if (d.bus_count > capacity.buses) {
    return "EL NUMERO DE BARRAS (" + std::to_string(d.bus_count) + ") SUPERA EL MAXIMO DE " +
           std::to_string(capacity.buses);
  }
  const long long elements =
      static_cast<long long>(d.line_count) + d.transformer_count + d.generator_count;
  if (elements > capacity.elements) {
    return "LINEAS + TRANSFORMADORES + GENERADORES (" + std::to_string(elements) +
           ") SUPERA EL MAXIMO DE " + std::to_string(capacity.elements) + " ELEMENTOS";
  }
  // A three-winding unit is three rows of the element table and its star
  // point a bus.
  if (static_cast<long long>(d.bus_count) + d.three_winding_count > capacity.buses) {
    return "BARRAS + PUNTOS ESTRELLA DE TRAFOS DE TRES DEVANADOS (" +
           std::to_string(static_cast<long long>(d.bus_count) + d.three_winding_count) +
           ") SUPERA EL MAXIMO DE " + std::to_string(capacity.buses);
  }
  const long long with_earthing =
      elements + d.earthing_count + 3LL * d.three_winding_count;
  if (with_earthing > capacity.elements) {
    return "LINEAS + TRANSFORMADORES + GENERADORES + TRAFOS DE PUESTA A TIERRA + 3 x "
           "TRAFOS DE TRES DEVANADOS (" +
           std::to_string(with_earthing) + ") SUPERA EL MAXIMO DE " +
           std::to_string(capacity.elements) + " ELEMENTOS";
  }
  if (d.setting_count > d.transformer_count) {
    return "EL NUMERO DE AJUSTES DE TRAFOS (" + std::to_string(d.setting_count) +
           ") SUPERA EL DE TRANSFORMADORES (" + std::to_string(d.transformer_count) + ")";
  }
  return {};
}

// The form of the fields in which a section's rows list the values of its
// records (F5.3 in kLineRow and kGeneratorRow, F6.3 in kTransformerRow).
struct ValueFields {
  int width;
  int decimals;
};
constexpr ValueFields kLineValues{5, 3};
constexpr ValueFields kTransformerValues{6, 3};
constexpr ValueFields kGeneratorValues{5, 3};
constexpr ValueFields kEarthingValues{5, 3};
constexpr ValueFields kThreeWindingValues{6, 3};

// What the listing of record k warns of: its numbers read with blanks
// between their characters, and its values too wide for their columns.
void note_record(ListingWarnings& warnings, const CaseData& data, int k, const RecordValues& r,
                 ValueFields fields) {
  warnings.add(r.spaced);
  for (std::size_t i = 0; i < r.names.size(); ++i) {
    warnings.check_listed(r.v[i], fields.width, fields.decimals, r.names[i], data.record_line(k));
  }
}

// What the listing of the header warns of: its numbers read with blanks
// between their characters, and a count or clock index too wide for its
// columns.  The names are those of the listing's lines.
ListingWarnings header_warnings(const CaseData& data, const std::vector<std::string>& spaced,
                                int count_columns) {
  constexpr long kHeaderLine = 4;
  ListingWarnings warnings;
  warnings.add(spaced);
  const struct {
    const char* name;
    std::int32_t value;
  } counts[] = {{"Numero de Barras", data.bus_count},
                {"Numero de Lineas", data.line_count},
                {"Numero de Transformadores", data.transformer_count},
                {"Indice Horario de Trafos YD", data.yd_clock_index},
                {"Numero de Generadores", data.generator_count},
                {"Numero de Ajustes de Trafos", data.setting_count},
                {"Numero de Trafos de Puesta a Tierra", data.earthing_count},
                {"Numero de Trafos de Tres Devanados", data.three_winding_count}};
  for (const auto& c : counts) warnings.check_listed(c.value, count_columns, c.name, kHeaderLine);
  warnings.check_listed(data.prefault_voltage, kVoltageColumns, kVoltageDecimals,
                        "Tension de prefalla (PU)", kHeaderLine);
  return warnings;
}

// The counts of the sections a case has beyond the three of every case,
// then the end of the list.
void write_optional_counts(RecordIo& io, int unit, const CaseData& data) {
  if (data.setting_count > 0) io.write(unit, kSettingCount, {out(data.setting_count)});
  if (data.earthing_count > 0) io.write(unit, kEarthingCount, {out(data.earthing_count)});
  if (data.three_winding_count > 0) {
    io.write(unit, kThreeWindingCount, {out(data.three_winding_count)});
  }
  io.write(unit, kEndOfCounts);
}

// The refusal of a header the tables cannot hold.
std::optional<Refusal> header_section(RecordIo& io, CaseData& data, ConfirmSection confirm,
                                      float prefault_voltage, const CaseCapacity& capacity) {
  const std::vector<std::string> spaced = read_case_header(io, data);
  if (prefault_voltage > 0.0f) data.prefault_voltage = prefault_voltage;
  io.clear_screen();
  write_both(io, kSourceFile, {out(data.case_file_name)});
  io.write(UNIT_SCREEN, kTitleLine, {out(data.title_1)});
  io.write(UNIT_SCREEN, kTitleLine, {out(data.title_2)});
  io.write(UNIT_REPORT, kTitleLine, {out(data.title_1)});
  io.write(UNIT_REPORT, kTitleLine, {out(data.title_2)});
  const OutItems counts = {out(data.bus_count),       out(data.line_count),
                           out(data.transformer_count), out(data.yd_clock_index),
                           out(data.generator_count), out(data.prefault_voltage)};
  // A study that takes cases above the dense tables lists counts of five
  // columns once one of them needs more than three.
  const bool wide = capacity.buses > MATRIX_ORDER &&
                    std::max({data.bus_count, data.line_count, data.transformer_count,
                              data.generator_count}) > 999;
  const Layout& elements = wide ? kSystemElementsWide : kSystemElements;
  io.write(UNIT_SCREEN, elements, counts);
  write_optional_counts(io, UNIT_SCREEN, data);
  const ListingWarnings warnings =
      header_warnings(data, spaced, wide ? kWideCountColumns : kCountColumns);
  warnings.write(io, UNIT_SCREEN);
  const std::string fault = capacity_fault(data, capacity);
  if (!fault.empty()) {
    write_data_error(io, fault);
    data.data_ok.assign("NO");
    return Refusal{Refusal::Reason::kCaseData, fault};
  }
  confirm(io, data);
  if (rejected(data)) return std::nullopt;
  io.write(UNIT_REPORT, elements, counts);
  write_optional_counts(io, UNIT_REPORT, data);
  warnings.write(io, UNIT_REPORT);
  return std::nullopt;
}

// One element section: its headings, its caption line skipped, every
// record of `range` read and listed by `list_record` (which notes what the
// listing warns of), the closing rule, the warnings and the confirmation.
// `list_more` writes what the section shows after its records, if anything.
template <typename ListRecord, typename ListMore>
void element_section(RecordIo& io, CaseData& data, ConfirmSection confirm,
                     const Layout (&headings)[4], ElementRange range, ListRecord list_record,
                     ListMore list_more) {
  io.clear_screen();
  write_headings(io, headings);
  skip_caption(io);
  ListingWarnings warnings;
  for (const int k : range) list_record(k, warnings);
  write_both(io, kRule);
  warnings.write(io, UNIT_SCREEN);
  warnings.write(io, UNIT_REPORT);
  list_more();
  confirm(io, data);
}

template <typename ListRecord>
void element_section(RecordIo& io, CaseData& data, ConfirmSection confirm,
                     const Layout (&headings)[4], ElementRange range, ListRecord list_record) {
  element_section(io, data, confirm, headings, range, list_record, [] {});
}

// The lines with a shunt susceptance, under their own headings; nothing for
// a case whose lines have none.
void list_susceptances(RecordIo& io, const CaseData& data) {
  bool any = false;
  for (const int k : data.line_range()) any = any || data.b1[k] != 0.0f || data.b0[k] != 0.0f;
  if (!any) return;
  write_headings(io, kSusceptanceHeadings);
  ListingWarnings warnings;
  for (const int k : data.line_range()) {
    if (data.b1[k] == 0.0f && data.b0[k] == 0.0f) continue;
    warnings.check_listed(data.b1[k], kSusceptanceColumns, kSusceptanceDecimals, "B1",
                          data.record_line(k));
    warnings.check_listed(data.b0[k], kSusceptanceColumns, kSusceptanceDecimals, "B0",
                          data.record_line(k));
    write_both(io, kSusceptanceRow,
               {out(data.from_name[k]), out(data.to_name[k]), out(data.b1[k]), out(data.b0[k])});
  }
  write_both(io, kRule);
  warnings.write(io, UNIT_SCREEN);
  warnings.write(io, UNIT_REPORT);
}

void line_section(RecordIo& io, CaseData& data, ConfirmSection confirm, double resistance_factor) {
  element_section(io, data, confirm, kLineHeadings, data.line_range(),
                  [&](int k, ListingWarnings& warnings) {
    const RecordValues r = read_line_record(io, data, k, resistance_factor);
    note_record(warnings, data, k, r, kLineValues);
    write_both(io, kLineRow,
               {out(data.from_name[k]), out(data.to_name[k]), out(r.v[0]), out(r.v[1]),
                out(r.v[2]), out(r.v[3])});
  }, [&] { list_susceptances(io, data); });
}

void transformer_section(RecordIo& io, CaseData& data, ConfirmSection confirm) {
  element_section(io, data, confirm, kTransformerHeadings, data.transformer_range(),
                  [&](int k, ListingWarnings& warnings) {
    const RecordValues r = read_transformer_record(io, data, k);
    note_record(warnings, data, k, r, kTransformerValues);
    const OutItems row = {out(data.from_name[k]), out(data.to_name[k]), out(data.conn_from[k]),
                          out(data.conn_to[k]),   out(r.v[0]),          out(r.v[1]),
                          out(r.v[2]),            out(r.v[3]),          out(r.v[4]),
                          out(r.v[5]),            out(r.v[6]),          out(r.v[7])};
    io.write(UNIT_REPORT, kTransformerRow, row);
    io.write(UNIT_SCREEN, kTransformerRow, row);
  });
}

void generator_section(RecordIo& io, CaseData& data, ConfirmSection confirm) {
  element_section(io, data, confirm, kGeneratorHeadings, data.generator_range(),
                  [&](int k, ListingWarnings& warnings) {
    const RecordValues r = read_generator_record(io, data, k);
    note_record(warnings, data, k, r, kGeneratorValues);
    // The generator's second name is not listed.
    const OutItems row = {out(data.from_name[k]), out(data.conn_from[k]), out(r.v[0]),
                          out(r.v[1]),            out(r.v[2]),            out(r.v[3]),
                          out(r.v[4]),            out(r.v[5]),            out(r.v[6]),
                          out(r.v[7])};
    io.write(UNIT_REPORT, kGeneratorRow, row);
    io.write(UNIT_SCREEN, kGeneratorRow, row);
  });
}

// The transformer settings, when the case has them: each record read, its
// transformer listed with the clock index and the ratio it now has.
void setting_section(RecordIo& io, CaseData& data, ConfirmSection confirm) {
  std::vector<bool> taken(MAX_ELEMENTS + 1, false);
  element_section(io, data, confirm, kSettingHeadings, ElementRange{1, data.setting_count},
                  [&](int i, ListingWarnings& warnings) {
    const int k = read_transformer_setting(io, data, i, taken);
    const float ratio = data.ratio_of(k);
    warnings.check_listed(ratio, kRatioColumns, kRatioDecimals, "RELACION",
                          data.setting_line(i));
    // The index the transformer shifts by: a unit between two windings of
    // one kind takes none from the header.
    const std::int32_t clock = data.own_clock[k]            ? data.clock_index[k]
                               : shift_steps(data, k) != 0 ? data.yd_clock_index
                                                           : 0;
    write_both(io, kSettingRow,
               {out(data.from_name[k]), out(data.to_name[k]), out(data.conn_from[k]),
                out(data.conn_to[k]), out(clock), out(ratio)});
  });
}

// The earthing transformers, when the case has them.
void earthing_section(RecordIo& io, CaseData& data, ConfirmSection confirm) {
  element_section(io, data, confirm, kEarthingHeadings, ElementRange{1, data.earthing_count},
                  [&](int i, ListingWarnings& warnings) {
    const RecordValues r = read_earthing_record(io, data, i);
    warnings.add(r.spaced);
    for (std::size_t v = 0; v < r.names.size(); ++v) {
      warnings.check_listed(r.v[v], kEarthingValues.width, kEarthingValues.decimals, r.names[v],
                            data.earthing_line(i));
    }
    write_both(io, kEarthingRow,
               {out(data.earthing_name[i]), out(r.v[0]), out(r.v[1]), out(r.v[2]), out(r.v[3])});
  });
}

// The three-winding units, when the case has them: each unit's three lines
// listed as read, then its windings added to the transformers.
void three_winding_section(RecordIo& io, CaseData& data, ConfirmSection confirm) {
  std::vector<ThreeWindingUnit> units;
  element_section(io, data, confirm, kThreeWindingHeadings,
                  ElementRange{1, data.three_winding_count},
                  [&](int i, ListingWarnings& warnings) {
    const ThreeWindingUnit u = read_three_winding_unit(io, data, i);
    static constexpr std::string_view kNames[18] = {
        "R12",  "X12",  "R13",  "X13",  "R23",  "X23",  "Ro12", "Xo12", "Ro13",
        "Xo13", "Ro23", "Xo23", "RN1",  "XN1",  "RN2",  "XN2",  "RN3",  "XN3"};
    for (int v = 0; v < 18; ++v) {
      warnings.check_listed(u.v[v], kThreeWindingValues.width, kThreeWindingValues.decimals,
                            kNames[v], data.three_winding_line(i, 1 + v / 6));
    }
    // The clock indices as the user wrote them, from winding 1.
    const auto written = [&](int w) {
      const bool like = (u.code[0] == DELTA) == (u.code[w] == DELTA);
      return static_cast<std::int32_t>(!like && !(u.code[0] == DELTA) ? -u.clock[w] : u.clock[w]);
    };
    write_both(io, kThreeWindingRow,
               {out(u.bus[0]), out(u.bus[1]), out(u.bus[2]), out(u.code[0]), out(u.code[1]),
                out(u.code[2]), out(written(1)), out(written(2)), out(u.v[0]), out(u.v[1]),
                out(u.v[2]), out(u.v[3]), out(u.v[4]), out(u.v[5])});
    const ConnectionCode zero{{'Z', '0'}};
    const ConnectionCode neutral{{'Z', 'N'}};
    write_both(io, kThreeWindingMoreRow,
               {out(zero), out(u.v[6]), out(u.v[7]), out(u.v[8]), out(u.v[9]), out(u.v[10]),
                out(u.v[11])});
    write_both(io, kThreeWindingMoreRow,
               {out(neutral), out(u.v[12]), out(u.v[13]), out(u.v[14]), out(u.v[15]),
                out(u.v[16]), out(u.v[17])});
    units.push_back(u);
  });
  if (!rejected(data)) add_three_winding_rows(data, units);
}

}  // namespace

void accept_section(RecordIo& /*io*/, CaseData& data) { data.data_ok.assign("SI"); }

std::optional<Refusal> load_case(RecordIo& io, CaseData& data, ConfirmSection confirm,
                                 const CaseAdjustment& adjustment) {
  if (std::optional<Refusal> refusal =
          header_section(io, data, confirm, adjustment.prefault_voltage, adjustment.capacity)) {
    return refusal;
  }
  if (rejected(data)) return std::nullopt;
  line_section(io, data, confirm, adjustment.line_resistance_factor);
  if (rejected(data)) return std::nullopt;
  transformer_section(io, data, confirm);
  if (rejected(data)) return std::nullopt;
  generator_section(io, data, confirm);
  if (rejected(data)) return std::nullopt;
  if (data.setting_count > 0) setting_section(io, data, confirm);
  if (rejected(data)) return std::nullopt;
  if (data.earthing_count > 0) earthing_section(io, data, confirm);
  if (rejected(data) || data.three_winding_count <= 0) return std::nullopt;
  three_winding_section(io, data, confirm);
  return std::nullopt;
}

void write_end_of_data(RecordIo& io) {
  io.write(UNIT_SCREEN, kTwoBlanks);
  io.write_list(UNIT_REPORT);
  io.write_list(UNIT_REPORT);
  io.write(UNIT_REPORT, kEndRule);
  io.write(UNIT_REPORT, kEndTitle);
  io.write(UNIT_REPORT, kEndRule);
  io.write(UNIT_SCREEN, kEndRule);
  io.write(UNIT_SCREEN, kEndTitle);
  io.write(UNIT_SCREEN, kEndRule);
}

}  // namespace kestro
