#include "case/case_reader.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "case/listing_warnings.h"
#include "io/io_errors.h"
#include "io/io_messages.h"

namespace kestro {

namespace {

const Layout kTitle("(A72)");
const Layout kHeader("(5I6,F8.4,3I6)");
const Layout kLineRecord("(2A6,12X,6F7.4)");
const Layout kTransformerRecord("(2A6,1X,A2,1X,A2,1X,8F7.4)");
const Layout kGeneratorRecord("(2A6,1X,A2,4X,8F7.4)");
const Layout kSettingRecord("(2A6,1X,A2,1X,F7.4)");
const Layout kEarthingRecord("(A6,13X,4F7.4)");
const Layout kThreeWindingFirst("(3A6,1X,A2,1X,A2,1X,A2,1X,A2,1X,A2,1X,6F7.4)");
const Layout kThreeWindingMore("(19X,6F7.4)");

// What each line of the case holds and the names of its columns, as the
// data listing heads them, for the diagnostic of a line that cannot be read.
constexpr std::string_view kTitleField[] = {"TITULO DEL CASO"};
const FieldNames kTitle1Names{"primera linea del titulo", kTitleField};
const FieldNames kTitle2Names{"segunda linea del titulo", kTitleField};
constexpr std::string_view kCaptionField[] = {"leyenda"};
const FieldNames kHeaderCaptionNames{"leyenda de la cabecera (NB NL NT NG IH V(PU))", kCaptionField};
const FieldNames kCaptionNames{"leyenda de una seccion", kCaptionField};
constexpr std::string_view kHeaderFields[] = {
    "Numero de Barras",      "Numero de Lineas",          "Numero de Transformadores",
    "Numero de Generadores", "Indice Horario de Trafos YD", "Tension de prefalla (PU)",
    "Numero de Ajustes de Trafos", "Numero de Trafos de Puesta a Tierra",
    "Numero de Trafos de Tres Devanados"};
const FieldNames kHeaderNames{"cabecera: NB NL NT NG IH V(PU)", kHeaderFields};
constexpr std::string_view kLineFields[] = {"BARRA INICIAL", "BARRA FINAL", "Ro", "Xo", "R1", "X1",
                                            "B1", "B0"};
const FieldNames kLineNames{"datos de una linea", kLineFields};
constexpr std::string_view kTransformerFields[] = {
    "BARRA INIC.", "BARRA FINAL", "GRUPO CONEX inicial", "GRUPO CONEX final", "Ro", "Xo", "R1",
    "X1",          "RNi",         "XNi",                 "RNf",               "XNf"};
const FieldNames kTransformerNames{"datos de un transformador", kTransformerFields};
constexpr std::string_view kGeneratorFields[] = {
    "BARRA", "segunda barra (NEUTRO)", "CONEXION DEVANADO", "Ro", "Xo", "R1", "X1", "R2", "X2",
    "Rn",    "Xn"};
const FieldNames kGeneratorNames{"datos de un generador", kGeneratorFields};
constexpr std::string_view kEarthingFields[] = {"BARRA", "Ro", "Xo", "Rn", "Xn"};
const FieldNames kEarthingNames{"datos de un trafo de puesta a tierra", kEarthingFields};
constexpr std::string_view kThreeWindingFields[] = {
    "BARRA 1", "BARRA 2", "BARRA 3", "CONEX 1", "CONEX 2", "CONEX 3", "IH 2", "IH 3",
    "R12",     "X12",     "R13",     "X13",     "R23",     "X23"};
const FieldNames kThreeWindingNames{"datos de un trafo de tres devanados", kThreeWindingFields};
constexpr std::string_view kThreeWindingZeroFields[] = {"Ro12", "Xo12", "Ro13",
                                                        "Xo13", "Ro23", "Xo23"};
const FieldNames kThreeWindingZeroNames{"secuencia cero de un trafo de tres devanados",
                                        kThreeWindingZeroFields};
constexpr std::string_view kThreeWindingNeutralFields[] = {"RN1", "XN1", "RN2",
                                                           "XN2", "RN3", "XN3"};
const FieldNames kThreeWindingNeutralNames{"neutros de un trafo de tres devanados",
                                           kThreeWindingNeutralFields};
constexpr std::string_view kSettingFields[] = {"BARRA INIC.", "BARRA FINAL", "IH", "RELACION"};
const FieldNames kSettingNames{"ajuste de un transformador", kSettingFields};

// The lines of the file: two titles, the header's caption and the header,
// then each section's caption followed by its records.  Element k (lines
// first, then transformers, then generators) thus stands on line 5 + k, 6
// + k or 7 + k, as the data listing reads them in order.
constexpr long kHeaderLine = 4;
constexpr long kLineRecordLine = 5;
constexpr long kTransformerRecordLine = 6;
constexpr long kGeneratorRecordLine = 7;

// The columns of the numbers of each record (from 0) and their width, and
// the index of the first number among the record's items.
struct NumberFields {
  std::size_t first_column;
  std::size_t width;
  std::size_t first_item;
};
constexpr NumberFields kHeaderNumbers{30, 8, 5};
constexpr NumberFields kLineNumbers{24, 7, 2};
constexpr NumberFields kTransformerNumbers{19, 7, 4};
constexpr NumberFields kGeneratorNumbers{19, 7, 3};

// The prefault voltages the header takes: above 0 and at most 2 pu (0, or a
// blank field, stands for 1.0 and is taken before this test).
constexpr float kHighestPrefaultVoltage = 2.0f;

// Refuses number `i` of a record read from `line` as the engine refuses a
// field that cannot be read, naming the file, line, columns and field.
[[noreturn]] void refuse_number(const CaseData& data, long line, const NumberFields& fields,
                                std::size_t i, const FieldNames& names, const std::string& why) {
  const ReadPlace at{file_name_of(data.case_file_name.view()), false, line, {}, false};
  const std::string place =
      field_place(at, fields.first_column + i * fields.width, fields.width, &names,
                  fields.first_item + i);
  throw IoError(place + ": " + why, IoFault::kBadValue, UNIT_CASE);
}

// Refuses the field of `width` columns from `column` (counted from 0) of
// line `line`, item `item` of the record.
[[noreturn]] void refuse_field(const CaseData& data, long line, std::size_t column,
                               std::size_t width, const FieldNames& names, std::size_t item,
                               const std::string& why) {
  const ReadPlace at{file_name_of(data.case_file_name.view()), false, line, {}, false};
  throw IoError(field_place(at, column, width, &names, item) + ": " + why, IoFault::kBadValue,
                UNIT_CASE);
}

// A number of the case that is no finite number (an exponent beyond the
// range of single precision, 1E39 say) would be listed as "inf" and enter
// the matrices as one: it is refused where it stands.
void check_finite(const CaseData& data, long line, const NumberFields& fields, const float* v,
                  std::size_t count, const FieldNames& names) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(v[i])) {
      refuse_number(data, line, fields, i, names,
                    "número demasiado grande (el mayor es 3.4E+38)");
    }
  }
}

// The value as the message quotes it.
std::string shown_value(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
  return text;
}

// Re + j Im of a record's values.
Complex impedance(float re, float im) { return Complex{re, im}; }

// A grounded neutral carries the zero-sequence currents of all three
// phases, 3 I0, so its impedance appears three times in the zero-sequence
// impedance of one phase.  Each sum is formed left to right in extended
// precision and rounded once when stored.
Complex with_neutral(Complex own, Complex neutral) {
  return (Wide(own) + 3.0L * Wide(neutral)).stored();
}
Complex with_neutrals(Complex own, Complex neutral_from, Complex neutral_to) {
  return (Wide(own) + 3.0L * Wide(neutral_from) + 3.0L * Wide(neutral_to)).stored();
}

bool is_one_of(const ConnectionCode& code, std::string_view a, std::string_view b,
               std::string_view c) {
  return code == a || code == b || code == c;
}

}  // namespace

void normalise_transformer_code(ConnectionCode& code) {
  // A Y or D written in either column, and any mix of letter case in YN,
  // give the standard form; at most one of the three tests can match.
  if (is_one_of(code, "yn", "Yn", "yN")) {
    code.assign("YN");
  } else if (is_one_of(code, "y ", " y", " Y")) {
    code.assign("Y ");
  } else if (is_one_of(code, " D", " d", "d ")) {
    code.assign("D ");
  }
}

void normalise_generator_code(ConnectionCode& code) {
  if (is_one_of(code, "yn", "Yn", "yN")) code.assign("YN");
}

std::vector<std::string> read_case_header(RecordIo& io, CaseData& data) {
  io.read(UNIT_CASE, kTitle, {in(data.title_1)}, kTitle1Names);
  io.read(UNIT_CASE, kTitle, {in(data.title_2)}, kTitle2Names);
  Chars<72> caption{};
  io.read(UNIT_CASE, kTitle, {in(caption)}, kHeaderCaptionNames);
  SpacedFields spaced;
  io.read(UNIT_CASE, kHeader,
          {in(data.bus_count), in(data.line_count), in(data.transformer_count),
           in(data.generator_count), in(data.yd_clock_index), in(data.prefault_voltage),
           in(data.setting_count), in(data.earthing_count), in(data.three_winding_count)},
          kHeaderNames, spaced);
  const float v = data.prefault_voltage;
  check_finite(data, kHeaderLine, kHeaderNumbers, &v, 1, kHeaderNames);
  if (v == 0.0f) {
    data.prefault_voltage = 1.0f;
  } else if (!(v > 0.0f && v <= kHighestPrefaultVoltage)) {
    refuse_number(data, kHeaderLine, kHeaderNumbers, 0, kHeaderNames,
                  shown_value(v) +
                      " no es una tensión de prefalla: debe ser mayor que 0 y no pasar de 2 pu "
                      "(0 o en blanco vale 1.0)");
  }
  return spaced_field_warnings(spaced, kHeaderNames);
}

void skip_caption(RecordIo& io) {
  Chars<72> caption{};
  io.read(UNIT_CASE, kTitle, {in(caption)}, kCaptionNames);
}

namespace {

// `value` times `factor` as a copy of the file would hold it: the product
// of the number as written (the shortest decimal that reads back to the
// stored value, 0.06 for the field "0.0600") rounded once to single
// precision, as the record reader rounds the product written out ("0.0744").
float scaled_as_written(float value, double factor) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double written = 0.0;
  std::from_chars(text, end, written);
  return static_cast<float>(written * factor);
}

}  // namespace

RecordValues read_line_record(RecordIo& io, CaseData& data, int k, double resistance_factor) {
  RecordValues r{};
  float* v = r.v;
  SpacedFields spaced;
  io.read(UNIT_CASE, kLineRecord,
          {in(data.from_name[k]), in(data.to_name[k]), in(v[0]), in(v[1]), in(v[2]), in(v[3]),
           in(v[4]), in(v[5])},
          kLineNames, spaced);
  check_finite(data, kLineRecordLine + k, kLineNumbers, v, 6, kLineNames);
  for (const std::size_t i : {std::size_t{4}, std::size_t{5}}) {
    if (v[i] < 0.0f) {
      refuse_number(data, kLineRecordLine + k, kLineNumbers, i, kLineNames,
                    shown_value(v[i]) +
                        " no es una susceptancia capacitiva: no puede ser negativa (en blanco "
                        "vale 0)");
    }
  }
  // The susceptances are listed apart from the impedances.
  r.names = std::span(kLineFields).subspan(kLineNumbers.first_item, 4);
  r.spaced = spaced_field_warnings(spaced, kLineNames);
  if (resistance_factor != 1.0) {
    for (const int i : {0, 2}) v[i] = scaled_as_written(v[i], resistance_factor);
  }
  data.z0[k] = impedance(v[0], v[1]);
  data.z1[k] = impedance(v[2], v[3]);
  data.z2[k] = impedance(v[2], v[3]);
  data.b1[k] = v[4];
  data.b0[k] = v[5];
  return r;
}

RecordValues read_transformer_record(RecordIo& io, CaseData& data, int k) {
  RecordValues r{};
  float* v = r.v;
  SpacedFields spaced;
  io.read(UNIT_CASE, kTransformerRecord,
          {in(data.from_name[k]), in(data.to_name[k]), in(data.conn_from[k]), in(data.conn_to[k]),
           in(v[0]), in(v[1]), in(v[2]), in(v[3]), in(v[4]), in(v[5]), in(v[6]), in(v[7])},
          kTransformerNames, spaced);
  check_finite(data, kTransformerRecordLine + k, kTransformerNumbers, v, 8, kTransformerNames);
  r.names = std::span(kTransformerFields).subspan(kTransformerNumbers.first_item);
  r.spaced = spaced_field_warnings(spaced, kTransformerNames);
  data.z1[k] = impedance(v[2], v[3]);
  // Both neutral impedances enter whatever the connection codes are.
  data.z0[k] = with_neutrals(impedance(v[0], v[1]), impedance(v[4], v[5]), impedance(v[6], v[7]));
  normalise_transformer_code(data.conn_from[k]);
  normalise_transformer_code(data.conn_to[k]);
  return r;
}

RecordValues read_generator_record(RecordIo& io, CaseData& data, int k) {
  RecordValues r{};
  float* v = r.v;
  SpacedFields spaced;
  io.read(UNIT_CASE, kGeneratorRecord,
          {in(data.from_name[k]), in(data.to_name[k]), in(data.conn_from[k]), in(v[0]), in(v[1]),
           in(v[2]), in(v[3]), in(v[4]), in(v[5]), in(v[6]), in(v[7])},
          kGeneratorNames, spaced);
  check_finite(data, kGeneratorRecordLine + k, kGeneratorNumbers, v, 8, kGeneratorNames);
  r.names = std::span(kGeneratorFields).subspan(kGeneratorNumbers.first_item);
  r.spaced = spaced_field_warnings(spaced, kGeneratorNames);
  data.z1[k] = impedance(v[2], v[3]);
  data.z2[k] = impedance(v[4], v[5]);
  data.z0[k] = with_neutral(impedance(v[0], v[1]), impedance(v[6], v[7]));
  normalise_generator_code(data.conn_from[k]);
  if (data.to_name[k] == std::string_view("      ")) data.to_name[k].assign(NEUTRAL_NAME);
  return r;
}

namespace {

// The columns of a settings record (from 0): the two names, the clock
// index and the ratio.
constexpr std::size_t kSettingNamesColumn = 0;
constexpr std::size_t kSettingClockColumn = 13;
constexpr std::size_t kSettingRatioColumn = 16;
constexpr std::size_t kSettingRatioWidth = 7;

// The ratios a setting takes: above 0.5 and at most 2 (0, or a blank
// field, stands for 1).
constexpr float kLowestRatio = 0.5f;
constexpr float kHighestRatio = 2.0f;

// The clock index written in the two columns `text`: false for two blanks,
// the index otherwise; anything but a whole number from 0 to 11 is refused.
bool clock_written(const CaseData& data, long line, const Chars<2>& text, std::int32_t& index,
                   std::size_t column = kSettingClockColumn,
                   const FieldNames& names = kSettingNames, std::size_t item = 2) {
  std::string digits;
  for (const char c : text.bytes) {
    if (c != ' ') digits += c;
  }
  if (digits.empty()) return false;
  int value = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size() || value < 0 || value > 11) {
    refuse_field(data, line, column, 2, names, item,
                 "el índice horario es un entero de 0 a 11 (en blanco vale el IH de la "
                 "cabecera)");
  }
  index = value;
  return true;
}

bool same_kind(const ConnectionCode& a, const ConnectionCode& b) {
  const auto wye = [](const ConnectionCode& c) { return c == GROUNDED_WYE || c == ISOLATED_WYE; };
  return wye(a) == wye(b);
}

}  // namespace

RecordValues read_earthing_record(RecordIo& io, CaseData& data, int i) {
  constexpr NumberFields kEarthingNumbers{19, 7, 1};
  RecordValues r{};
  float* v = r.v;
  SpacedFields spaced;
  io.read(UNIT_CASE, kEarthingRecord, {in(data.earthing_name[i]), in(v[0]), in(v[1]), in(v[2]), in(v[3])},
          kEarthingNames, spaced);
  check_finite(data, data.earthing_line(i), kEarthingNumbers, v, 4, kEarthingNames);
  r.names = std::span(kEarthingFields).subspan(kEarthingNumbers.first_item);
  r.spaced = spaced_field_warnings(spaced, kEarthingNames);
  data.earthing_zn[i] = impedance(v[2], v[3]);
  data.earthing_z0[i] = with_neutral(impedance(v[0], v[1]), data.earthing_zn[i]);
  return r;
}

int read_transformer_setting(RecordIo& io, CaseData& data, int i, std::vector<bool>& taken) {
  BusName from{};
  BusName to{};
  Chars<2> clock{};
  float ratio = 0.0f;
  const long line = data.setting_line(i);
  io.read(UNIT_CASE, kSettingRecord, {in(from), in(to), in(clock), in(ratio)}, kSettingNames);
  int k = 0;
  bool any = false;
  for (const int t : data.transformer_range()) {
    if (!(data.from_name[t] == from) || !(data.to_name[t] == to)) continue;
    any = true;
    if (!taken[static_cast<std::size_t>(t)]) {
      k = t;
      break;
    }
  }
  if (k == 0) {
    std::string ends = "de ";
    ends += from.view();
    ends += " a ";
    ends += to.view();
    refuse_field(data, line, kSettingNamesColumn, 12, kSettingNames, 0,
                 any ? "cada transformador " + ends + " ya tiene su ajuste"
                     : "ningún transformador va " + ends + " (las barras en el orden de su registro)");
  }
  std::int32_t index = 0;
  const bool own = clock_written(data, line, clock, index);
  if (own && index % 2 != 0 && same_kind(data.conn_from[k], data.conn_to[k])) {
    refuse_field(data, line, kSettingClockColumn, 2, kSettingNames, 2,
                 "un transformador de dos estrellas o dos triángulos solo desfasa un índice par");
  }
  if (!std::isfinite(ratio)) {
    refuse_field(data, line, kSettingRatioColumn, kSettingRatioWidth, kSettingNames, 3,
                 "número demasiado grande (el mayor es 3.4E+38)");
  }
  if (ratio != 0.0f && !(ratio > kLowestRatio && ratio <= kHighestRatio)) {
    refuse_field(data, line, kSettingRatioColumn, kSettingRatioWidth, kSettingNames, 3,
                 shown_value(ratio) +
                     " no es una relación de transformación: debe ser mayor que 0.5 y no pasar "
                     "de 2 (0 o en blanco vale 1)");
  }
  taken[static_cast<std::size_t>(k)] = true;
  data.own_clock[k] = own;
  data.clock_index[k] = own ? index : 0;
  data.ratio[k] = ratio;
  return k;
}

namespace {

// The columns (from 0) of the first line of a three-winding unit: its three
// names, codes and the two clock indices, then its numbers.
constexpr std::size_t kWindingNameColumn[3] = {0, 6, 12};
constexpr std::size_t kWindingCodeColumn[3] = {19, 22, 25};
constexpr std::size_t kWindingClockColumn[2] = {28, 31};
constexpr NumberFields kThreeWindingNumbers{34, 7, 8};
constexpr NumberFields kThreeWindingMoreNumbers{19, 7, 0};

bool is_wye(const ConnectionCode& c) { return c == GROUNDED_WYE || c == ISOLATED_WYE; }

// Half of a + b - c, the star branch of a winding from the impedances
// between it and each other winding (a, b) and between those two (c).
Complex star_branch(Complex a, Complex b, Complex c) {
  return ((Wide(a) + Wide(b) - Wide(c)) * Wide(0.5L, 0.0L)).stored();
}

}  // namespace

ThreeWindingUnit read_three_winding_unit(RecordIo& io, const CaseData& data, int i) {
  ThreeWindingUnit u{};
  float* v = u.v;
  Chars<2> clock[2] = {};
  const long first = data.three_winding_line(i, 1);
  io.read(UNIT_CASE, kThreeWindingFirst,
          {in(u.bus[0]), in(u.bus[1]), in(u.bus[2]), in(u.code[0]), in(u.code[1]), in(u.code[2]),
           in(clock[0]), in(clock[1]), in(v[0]), in(v[1]), in(v[2]), in(v[3]), in(v[4]),
           in(v[5])},
          kThreeWindingNames);
  check_finite(data, first, kThreeWindingNumbers, v, 6, kThreeWindingNames);
  io.read(UNIT_CASE, kThreeWindingMore,
          {in(v[6]), in(v[7]), in(v[8]), in(v[9]), in(v[10]), in(v[11])}, kThreeWindingZeroNames);
  check_finite(data, first + 1, kThreeWindingMoreNumbers, v + 6, 6, kThreeWindingZeroNames);
  io.read(UNIT_CASE, kThreeWindingMore,
          {in(v[12]), in(v[13]), in(v[14]), in(v[15]), in(v[16]), in(v[17])},
          kThreeWindingNeutralNames);
  check_finite(data, first + 2, kThreeWindingMoreNumbers, v + 12, 6, kThreeWindingNeutralNames);

  for (std::size_t w = 0; w < 3; ++w) {
    normalise_transformer_code(u.code[w]);
    const ConnectionCode& c = u.code[w];
    if (!(c == GROUNDED_WYE || c == ISOLATED_WYE || c == DELTA)) {
      refuse_field(data, first, kWindingCodeColumn[w], 2, kThreeWindingNames, 3 + w,
                   "la conexión de un devanado es YN, Y o D");
    }
    const BusName& bus = u.bus[w];
    if (bus == NEUTRAL_NAME || bus == std::string_view("      ")) {
      refuse_field(data, first, kWindingNameColumn[w], 6, kThreeWindingNames, w,
                   "un devanado no puede conectarse a NEUTRO ni quedar sin barra");
    }
    for (std::size_t o = 0; o < w; ++o) {
      if (u.bus[o] == bus) {
        refuse_field(data, first, kWindingNameColumn[w], 6, kThreeWindingNames, w,
                     "dos devanados de la unidad están en la misma barra");
      }
    }
  }
  // The clock index of a secondary winding: blank, the header's between a
  // delta and a wye and none between windings of one kind.
  u.clock[0] = 0;
  for (std::size_t w = 1; w < 3; ++w) {
    const bool like = is_wye(u.code[0]) == is_wye(u.code[w]);
    std::int32_t index = 0;
    if (!clock_written(data, first, clock[w - 1], index, kWindingClockColumn[w - 1],
                       kThreeWindingNames, 5 + w)) {
      index = like ? 0 : data.yd_clock_index % 12;
    } else if (like && index % 2 != 0) {
      refuse_field(data, first, kWindingClockColumn[w - 1], 2, kThreeWindingNames, 5 + w,
                   "dos devanados de la misma clase solo desfasan un índice par");
    }
    // From winding 1 to winding w, in 30-degree steps: + index from a
    // delta to a wye, - index from a wye to a delta, + index between
    // windings of one kind.
    u.clock[w] = !like && is_wye(u.code[0]) ? -index : index;
  }
  for (std::size_t p = 0; p < 3; ++p) {
    u.z_pair[p] = impedance(v[2 * p], v[2 * p + 1]);
    u.z0_pair[p] = impedance(v[6 + 2 * p], v[6 + 2 * p + 1]);
    u.z_neutral[p] = impedance(v[12 + 2 * p], v[12 + 2 * p + 1]);
  }
  return u;
}

void add_three_winding_rows(CaseData& data, const std::vector<ThreeWindingUnit>& units) {
  const int added = 3 * static_cast<int>(units.size());
  const ElementRange generators = data.generator_range();
  for (int g = generators.last; g >= generators.first; --g) {
    const int to = g + added;
    data.from_name[to] = data.from_name[g];
    data.to_name[to] = data.to_name[g];
    data.conn_from[to] = data.conn_from[g];
    data.conn_to[to] = data.conn_to[g];
    data.z0[to] = data.z0[g];
    data.z1[to] = data.z1[g];
    data.z2[to] = data.z2[g];
  }
  int k = generators.first;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const ThreeWindingUnit& u = units[i];
    // 1-2, 1-3, 2-3: each winding's share of the two pairs it belongs to,
    // less the pair it does not.
    const Complex* z = u.z_pair;
    const Complex* z0 = u.z0_pair;
    const Complex star[3] = {star_branch(z[0], z[1], z[2]), star_branch(z[0], z[2], z[1]),
                             star_branch(z[1], z[2], z[0])};
    const Complex star0[3] = {star_branch(z0[0], z0[1], z0[2]), star_branch(z0[0], z0[2], z0[1]),
                              star_branch(z0[1], z0[2], z0[0])};
    for (std::size_t w = 0; w < 3; ++w, ++k) {
      data.from_name[k] = star_bus_name(static_cast<int>(i) + 1);
      data.to_name[k] = u.bus[w];
      data.conn_from[k].assign(GROUNDED_WYE);
      data.conn_to[k] = u.code[w];
      data.z1[k] = star[w];
      data.z2[k] = Complex{0.0f, 0.0f};
      data.z0[k] = with_neutral(star0[w], u.z_neutral[w]);
      // The branch shifts as the winding does from winding 1: from the star
      // point, a grounded wye, to a delta the shift is minus the index.
      const int steps = u.code[w] == DELTA ? -u.clock[w] : u.clock[w];
      data.own_clock[k] = true;
      data.clock_index[k] = ((steps % 12) + 12) % 12;
      data.ratio[k] = 0.0f;
      data.b1[k] = 0.0f;
      data.b0[k] = 0.0f;
    }
  }
  data.transformer_count += added;
  data.winding_rows = added;
  data.bus_count += static_cast<std::int32_t>(units.size());
}

}  // namespace kestro
