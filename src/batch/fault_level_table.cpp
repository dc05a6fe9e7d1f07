/*
 * Builds the plain-text tables of a study as UTF-8 strings with Spanish headings: the fault
 * currents and Thevenin impedances of each bus, and the IEC 60909-0 rating figures with the
 * comparison against breaker ratings. Faults are first gathered one by one into the rows of a
 * summary; formatting then scans the finished rows to decide which columns exist, and passes that
 * one decision to both the headings and the lines so that they agree. The rating table works the
 * same way from results computed elsewhere. Two further functions give single figures as text,
 * with the widths and decimals of the tables, so that a figure quoted elsewhere reads the same as
 * in its table. Bus names arrive in code page 850 and are converted as each line is built.
 */
#include "batch/fault_level_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <iterator>
#include <string>

#include "io/fields.h"
#include "io/utf8_text.h"
#include "rating/base_quantities.h"
#include "rating/short_circuit_figures.h"
#include "report/polar.h"

namespace kestro {

namespace {

// Column widths: currents as the report prints them (three decimals),
// impedances as the matrix listing does (four decimals).  Every number is
// written one column narrower than its column, so that a value too wide
// for its field (asterisks) never runs into the one before it.
constexpr int kNumberWidth = 3;
// Ten columns remain after the leading blank; with three decimals the largest current that fits is
// 999999.999.
constexpr int kCurrentWidth = 11;
constexpr int kCurrentDecimals = 3;
// Eight columns remain after the blank: up to 999.9999, or down to -99.9999 since the sign takes a
// column.
constexpr int kImpedanceWidth = 9;
constexpr int kImpedanceDecimals = 4;
constexpr int kLevelWidth = 11;
constexpr int kLevelDecimals = 1;

// In place of the current of a fault without a finite solution.
constexpr std::string_view kNoSolution = "NO FINITA";

// By fault type, in the order of FaultType.
constexpr std::string_view kTypeHeadings[FAULT_TYPE_COUNT] = {"TRIFÁSICA", "BIFÁSICA",
                                                              "BIF.TIERRA", "MONOFÁSICA"};

void number(std::string& line, float value, int width, int decimals) {
  // This blank counts as part of the column: a width of 11 gives the blank and a field of ten,
  // which is why callers pass the full column width.
  line += ' ';
  put_f(line, value, width - 1, decimals);
}

// Display width of a UTF-8 text (every character one column).
std::size_t display_width(std::string_view s) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted. "TRIFÁSICA" is ten bytes,
  // but its Á takes two of them, so the result is 9; padding by size() would leave accented
  // headings one column short.
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Pads on the left up to `width` columns. A text that is wider is written whole, never cut, and
// then pushes the rest of its line to the right.
void right(std::string& line, std::string_view text, std::size_t width) {
  const std::size_t n = display_width(text);
  if (n < width) line.append(width - n, ' ');
  line += text;
}

void centred(std::string& line, std::string_view text, std::size_t width) {
  const std::size_t n = display_width(text);
  const std::size_t pad = n < width ? width - n : 0;
  // An odd blank goes to the left: "I (pu)" in 11 columns has 5 to share, 3 before and 2 after.
  // The blanks after the text matter too, because the next group title is appended straight behind
  // them.
  line.append(pad - pad / 2, ' ');
  line += text;
  line.append(pad / 2, ' ');
}

// The table's words for the network of a fault: empty for the case's own.
std::string network_words(std::string_view place, std::string_view out) {
  std::string words;
  // "barra" is the place of a fault at the bus itself and needs no words. A fault elsewhere with
  // an outage gives "<place>; fuera: <out>"; an outage alone gives "fuera: <out>".
  if (place != "barra") words = place;
  if (!out.empty()) {
    if (!words.empty()) words += "; ";
    words += "fuera: ";
    words += out;
  }
  return words;
}

}  // namespace

// The largest of the three phase currents, so that one figure serves for every fault type
// whichever phases it involves.
float fault_current_modulus(const FaultResults& r) {
  return std::max({modulus(r.fault_ia), modulus(r.fault_ib), modulus(r.fault_ic)});
}

// Finds the row of this bus, fault impedance and network, or opens it, and then fills the slot of
// one fault type. Faults that differ only in type therefore share a line, and a second fault with
// the same key and type overwrites the first.
void add_to_fault_levels(FaultLevelTable& summary, const CaseData& data, const FaultSpec& fault_spec,
                         const FaultResults& results, std::string_view place,
                         std::string_view out) {
  const int k = fault_spec.fault_bus;
  const std::string network = network_words(place, out);
  // A row is unique to its bus, impedance and network; the search starts
  // from the last row, where the faults of one bus follow each other.
  const auto last = std::find_if(summary.rows.rbegin(), summary.rows.rend(),
                                 [&](const FaultLevelRow& row) {
                                   // The impedances are compared exactly: they must be the same
                                   // floats as those stored when the row was opened, and values
                                   // that merely print alike make separate rows.
                                   return row.bus == k && row.fault_r == fault_spec.fault_r &&
                                          row.fault_x == fault_spec.fault_x &&
                                          row.network == network;
                                 });
  // The base of a reverse iterator points one past its element, hence the step back: a match at
  // rows[2] has its base at rows[3]. Without a match the result is end(), which the next test
  // reads as "no row yet".
  auto it = last == summary.rows.rend() ? summary.rows.end() : std::prev(last.base());
  if (it == summary.rows.end()) {
    FaultLevelRow row{};
    row.network = network;
    row.bus = k;
    row.name = data.bus_name[k];
    row.fault_r = fault_spec.fault_r;
    row.fault_x = fault_spec.fault_x;
    // The Thevenin impedances come from the fault that opens the row; later faults of the same row
    // leave them as they are.
    row.z1 = results.thevenin_z1;
    row.z0 = results.thevenin_z0;
    summary.rows.push_back(row);
    // Taken after push_back, which may move the rows to new storage and would leave an earlier
    // iterator dangling.
    it = summary.rows.end() - 1;
  }
  // Under the type the fault stage computed.
  const auto t = static_cast<std::size_t>(results.fault_type);
  it->computed[t] = true;
  it->finite[t] = results.results_finite;
  // Stored even when the solution is not finite, so readers of the row must test `computed` and
  // `finite` before using it.
  it->current[t] = fault_current_modulus(results);
}

// Gives the current of one cell without its padding, with the same three outcomes as row_line:
// "-", the words for no solution, or the number. A change to one has to be made in the other.
std::string printed_fault_level(const FaultLevelRow& row, FaultType type) {
  const auto t = static_cast<std::size_t>(type);
  if (!row.computed[t]) return "-";
  if (!row.finite[t]) return std::string(kNoSolution);
  std::string field;
  // The width is the one number() leaves after its blank, so a current too wide for the table
  // turns into asterisks here too.
  put_f(field, row.current[t], kCurrentWidth - 1, kCurrentDecimals);
  // For a field without any non-blank character the search gives npos; min() turns that into the
  // field's size, so substr returns an empty text instead of throwing.
  return field.substr(std::min(field.find_first_not_of(' '), field.size()));
}

namespace {

constexpr auto kThreePhase = static_cast<std::size_t>(FaultType::three_phase);

// The columns the table shows: a current column for every fault type
// computed somewhere, the fault impedance when some fault had one, the
// fault level when a base was given and a three-phase fault computed.
struct Columns {
  int number_width = kNumberWidth;  // wider for bus numbers of more digits
  bool type_used[FAULT_TYPE_COUNT] = {};
  int currents = 0;
  bool impedance = false;
  bool level = false;
  bool network = false;  // some row is of a network other than the case's
};

// Looks at all rows before anything is printed, since a single row is enough to bring in a column
// for the whole table.
Columns column_widths(const FaultLevelTable& summary, float mva_base) {
  Columns c;
  for (const FaultLevelRow& row : summary.rows) {
    for (int t = 0; t < FAULT_TYPE_COUNT; ++t) c.type_used[t] = c.type_used[t] || row.computed[t];
    c.impedance = c.impedance || row.fault_r != 0.0f || row.fault_x != 0.0f;
    c.network = c.network || !row.network.empty();
    // Never below three: buses up to 999 keep the usual width, and a bus 1234 widens the column to
    // 4 in every line.
    c.number_width =
        std::max(c.number_width, static_cast<int>(std::to_string(row.bus).size()));
  }
  c.level = mva_base > 0.0f && c.type_used[kThreePhase];
  for (const bool used : c.type_used) c.currents += used ? 1 : 0;
  return c;
}

// Two heading lines: the groups, then the columns.
std::string headings(const Columns& c) {
  // Number, two blanks, the six characters of the name, a blank.
  const std::size_t bus_columns = static_cast<std::size_t>(c.number_width) + 2 + BusName::size() + 1;
  // The blanks stand over the number and the name. They must match the second line, where "  BARRA
  // " is nine columns: two blanks, six for the name and one more.
  std::string groups(bus_columns, ' ');
  std::string heads;
  right(heads, "N", static_cast<std::size_t>(c.number_width));
  heads += "  BARRA  ";
  if (c.impedance) {
    centred(groups, "FALLA (pu)", 2 * kImpedanceWidth);
    right(heads, "R", kImpedanceWidth);
    right(heads, "X", kImpedanceWidth);
  }
  // The title over the currents, as long as their columns allow.
  const std::string_view currents_title = c.currents >= 3   ? "CORRIENTE DE FALLA (pu)"
                                          : c.currents == 2 ? "CORRIENTE (pu)"
                                                            : "I (pu)";
  // Three current columns give 33 places for the title of 23 characters. Two give 22, one too few
  // for it, so the title of 14 is used; a single column of 11 takes only "I (pu)".
  centred(groups, currents_title, static_cast<std::size_t>(c.currents) * kCurrentWidth);
  for (int t = 0; t < FAULT_TYPE_COUNT; ++t) {
    if (c.type_used[t]) right(heads, kTypeHeadings[t], kCurrentWidth);
  }
  for (const char* z : {"Z1 THEVENIN (pu)", "Z0 THEVENIN (pu)"}) {
    centred(groups, z, 2 * kImpedanceWidth);
    right(heads, "R", kImpedanceWidth);
    right(heads, "X", kImpedanceWidth);
  }
  if (c.level) {
    right(groups, "TRIFÁSICA", kLevelWidth);
    right(heads, "(MVA)", kLevelWidth);
  }
  // Kept as the last column because its text has no fixed width; anything after it would lose its
  // alignment.
  if (c.network) heads += "  RED";
  while (!groups.empty() && groups.back() == ' ') groups.pop_back();
  return groups + "\n" + heads + "\n";
}

// One bus's line: a fault type not computed there shows "-", one without
// a finite solution says so.
std::string row_line(const FaultLevelRow& row, const Columns& c, float mva_base) {
  // Must append columns in the same order and widths as headings(), under the same conditions of
  // `c`.
  std::string line;
  // A row for another network shows "-" where the bus number would be; its name still tells the
  // bus, and the network words close the line.
  if (row.network.empty()) {
    put_i(line, row.bus, c.number_width);
  } else {
    right(line, "-", c.number_width);
  }
  line += "  ";
  // The name goes in untrimmed, so its trailing blanks keep the columns after it in place.
  line += utf8_from_cp850(row.name.view());
  line += ' ';
  if (c.impedance) {
    number(line, row.fault_r, kImpedanceWidth, kImpedanceDecimals);
    number(line, row.fault_x, kImpedanceWidth, kImpedanceDecimals);
  }
  for (int t = 0; t < FAULT_TYPE_COUNT; ++t) {
    // A type that no row computed has no column at all; the "-" below is for a type computed in
    // some other row.
    if (!c.type_used[t]) continue;
    if (row.computed[t] && !row.finite[t]) {
      right(line, kNoSolution, kCurrentWidth);
    } else if (row.computed[t]) {
      number(line, row.current[t], kCurrentWidth, kCurrentDecimals);
    } else {
      right(line, "-", kCurrentWidth);
    }
  }
  // Printed for a fault without a finite solution as well.
  for (const Complex z : {row.z1, row.z0}) {
    number(line, z.re, kImpedanceWidth, kImpedanceDecimals);
    number(line, z.im, kImpedanceWidth, kImpedanceDecimals);
  }
  if (c.level) {
    // The level is the current times the base: a product beyond the
    // single-precision range has no finite value either.
    const auto mva = static_cast<float>(static_cast<long double>(row.current[kThreePhase]) *
                                        static_cast<long double>(mva_base));
    // `computed` and `finite` are tested besides the product, because the stored current means
    // nothing unless both hold. A current of 5 pu on a base of 100 MVA prints as 500.0.
    if (row.computed[kThreePhase] && (!row.finite[kThreePhase] || !std::isfinite(mva))) {
      right(line, kNoSolution, kLevelWidth);
    } else if (row.computed[kThreePhase]) {
      number(line, mva, kLevelWidth, kLevelDecimals);
    } else {
      right(line, "-", kLevelWidth);
    }
  }
  if (!row.network.empty()) {
    line += "  ";
    line += utf8_from_cp850(row.network);
  }
  return line + "\n";
}

}  // namespace

std::string format_fault_level_table(const FaultLevelTable& summary, float mva_base) {
  // Decided once for the whole table and handed to the headings and to each row. A summary without
  // rows gives the headings alone.
  const Columns c = column_widths(summary, mva_base);
  std::string text = headings(c);
  for (const FaultLevelRow& row : summary.rows) text += row_line(row, c, mva_base);
  return text;
}

namespace {

// The rating table's columns: figures with three decimals (kA as the
// report prints its pu currents), ratios and factors with four.
constexpr int kKvWidth = 8;
constexpr int kFactorWidth = 6;
// Two blanks and ten columns of text, the length of the longest types, "BIF.TIERRA" and
// "MONOFÁSICA".
constexpr int kTypeWidth = 12;
constexpr int kFigureWidth = 10;
constexpr int kRatioWidth = 8;
constexpr int kKappaWidth = 8;
constexpr int kPercentWidth = 8;
// Number, two blanks, the six characters of the name, a blank.
constexpr std::size_t kBusWidth = kNumberWidth + 2 + BusName::size() + 1;

std::string fixed(double value, int decimals) {
  char text[64];
  // snprintf writes at most 63 characters and the closing null, so a longer number is cut to the
  // buffer.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A figure of `value` in its column, as the report writes a number.
void figure(std::string& line, double value, int width, int decimals) {
  // Narrowed to single precision first, so that a figure worked out in double is rounded as the
  // report's own floats are.
  number(line, static_cast<float>(value), width, decimals);
}

// The counterpart of right(): the padding follows the text, and a text that is too wide is again
// kept whole.
void left(std::string& line, std::string_view text, std::size_t width) {
  line += text;
  const std::size_t n = display_width(text);
  if (n < width) line.append(width - n, ' ');
}

// Fills the 12 columns of kBusWidth (3 + 2 + 6 + 1), which the headings of the rating table and of
// the duty block reserve.
std::string bus_columns(const RatingResults& r, int bus) {
  std::string line;
  put_i(line, bus, kNumberWidth);
  line += "  ";
  line += utf8_from_cp850(r.names[static_cast<std::size_t>(bus)].view());
  line += ' ';
  return line;
}

std::string_view type_name(FaultType type) {
  return kTypeHeadings[static_cast<std::size_t>(type)];
}

// A number as a person writes it: "13.8", "0.1", "100".
std::string plain(double value) {
  char text[64];
  // Six significant digits without trailing zeros: 60.0 gives "60". From a million on, %g changes
  // to an exponent.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The heading lines: the case and c; the peak factor and the times; the
// units; what was assumed; the line temperature of the minimum case.
std::string rating_heading(const RatingResults& r, const RatingOptions& o, double mva_base) {
  const double c_high = default_voltage_factor(o.study_case, false);
  const double c_low = default_voltage_factor(o.study_case, true);
  std::string text = "Estudio IEC 60909-0, caso ";
  text += o.study_case == StudyCase::maximum ? "máximo (corrientes máximas)"
                                             : "mínimo (corrientes mínimas)";
  text += "; c = ";
  // The order of the cases matters: a factor given by the user outranks everything. Without base
  // voltages the buses cannot be told apart by voltage, so that case comes before the one that
  // lists two factors.
  if (o.c) {
    text += fixed(*o.c, 2) + " en todas las barras (--c)";
  } else if (!o.has_base_voltages()) {
    text += fixed(r.listed_c, 2) + " (sin tensiones base se supuso alta tensión, más de 1 kV)";
  } else if (r.c_varies) {
    text += fixed(c_high, 2) + " en las barras de más de 1 kV, " + fixed(c_low, 2) +
            " en las de hasta 1 kV";
  } else {
    text += fixed(r.listed_c, 2) +
            (r.listed_c == c_low ? " (barras de hasta 1 kV)" : " (barras de más de 1 kV)");
  }
  text += "\n";
  if (o.method_c) {
    // The ratio is relative to the system frequency, so it is multiplied back to show hertz: a
    // ratio of 0.4 at 50 Hz prints as 20.
    const double fc = peak_frequency_ratio(o.frequency) * o.frequency;
    text += "Kappa por el método C (fc = " + plain(fc) + " Hz; idc con fc/f = " +
            plain(dc_frequency_ratio(o.frequency, o.t_min)) + ")";
  } else if (r.safety_factor) {
    text += "Kappa por el método B (ip con 1.15 kappa, a lo sumo 1.8 hasta 1 kV y 2.0 más arriba)";
  } else {
    text += "Kappa por el método B (sin el factor 1.15: R/X menor que 0.3 en todas las ramas)";
  }
  text += "; f = " + plain(o.frequency) + " Hz, tmin = " + plain(o.t_min) + " s, Tk = " +
          plain(o.tk) + " s\n";
  // Kiloamperes need a base voltage, either one value for all buses or a file of them. Without it
  // the currents stay in pu, and the power base is mentioned only for the fault level, which needs
  // no voltage.
  if (o.has_base_voltages()) {
    text += "Corrientes en kA: Sbase = " + plain(mva_base) + " MVA, tensiones base ";
    text += o.kv_file.empty() ? plain(o.kv_all) + " kV en todas las barras" : "de " + o.kv_file;
  } else {
    text += "Corrientes en pu";
    if (mva_base > 0.0) text += ", S\"k con Sbase = " + plain(mva_base) + " MVA";
  }
  text += "\nSupuesto: Ib = I\"k, sin los datos de las máquinas (del lado seguro en redes "
          "malladas); R de los generadores: la del caso (la ficticia RGf para ip)\n";
  // The temperature correction of the line resistances is reported for the minimum case alone.
  if (o.study_case == StudyCase::minimum) {
    text += "Resistencias de las líneas a " + plain(o.line_temperature) + " °C: R x " +
            plain(r.line_resistance_factor) + "\n";
  }
  return text;
}

// The optional columns of the rating table. Headings and rows must be given the same object, or
// their columns drift apart.
struct RatingColumns {
  bool kv = false;
  bool earth = false;
  bool level = false;
};

std::string figure_headings(const RatingColumns& c, bool kilo) {
  std::string groups(kBusWidth, ' ');
  std::string heads;
  right(heads, "N", kNumberWidth);
  heads += "  BARRA  ";
  if (c.kv) {
    groups.append(kKvWidth, ' ');
    right(heads, "U (kV)", kKvWidth);
  }
  // Blanks over the factor and the fault type, 18 columns, which the second line fills with "c" in
  // 6, two blanks and "FALLA" in 10.
  groups.append(kFactorWidth + kTypeWidth, ' ');
  right(heads, "c", kFactorWidth);
  heads += "  ";
  left(heads, "FALLA", kTypeWidth - 2);
  const int currents = c.earth ? 7 : 6;
  centred(groups, kilo ? "CORRIENTES (kA)" : "CORRIENTES (pu)",
          static_cast<std::size_t>(currents * kFigureWidth));
  right(heads, "I\"k", kFigureWidth);
  // One column wider than the other currents: the heading has ten characters and would otherwise
  // touch the one before it.
  if (c.earth) right(heads, "I\"k TIERRA", kFigureWidth + 1);
  for (const char* h : {"ip", "idc", "Ib", "Ib ASIM.", "Ith"}) right(heads, h, kFigureWidth);
  right(heads, "R/X", kRatioWidth);
  right(heads, "KAPPA", kKappaWidth);
  if (c.level) {
    right(groups, "", kRatioWidth + kKappaWidth);
    right(groups, "S\"k", kLevelWidth);
    right(heads, "(MVA)", kLevelWidth);
  }
  while (!groups.empty() && groups.back() == ' ') groups.pop_back();
  return groups + "\n" + heads + "\n";
}

std::string figure_row(const RatingResults& r, const FaultFigures& f, const RatingColumns& c,
                       double mva_base) {
  const BusFigures& b = r.buses[static_cast<std::size_t>(f.bus)];
  // The unit is decided from the voltage of the bus: pu values are converted where it is positive
  // and pass unchanged where it is not.
  const bool kilo = b.kv > 0.0;
  auto unit = [&](double pu) { return kilo ? kiloamperes(pu, mva_base, b.kv) : pu; };
  std::string line = bus_columns(r, f.bus);
  if (c.kv) figure(line, b.kv, kKvWidth, 2);
  figure(line, b.c, kFactorWidth, 2);
  line += "  ";
  left(line, type_name(f.type), kTypeWidth - 2);
  // The line ends after the words for no solution, so none of the figures derived from the current
  // is printed.
  if (!f.finite) {
    right(line, kNoSolution, kFigureWidth);
    return line + "\n";
  }
  figure(line, unit(f.ikss), kFigureWidth, kCurrentDecimals);
  if (c.earth) {
    // The earth current is shown for the double line-to-ground fault; other types put "-" there so
    // that the following figures stay in their columns.
    if (f.type == FaultType::double_line_to_ground) {
      figure(line, unit(f.ikss_earth), kFigureWidth + 1, kCurrentDecimals);
    } else {
      right(line, "-", kFigureWidth + 1);
    }
  }
  for (const double v : {f.ip, f.idc, f.ib, f.ib_asym, f.ith}) {
    figure(line, unit(v), kFigureWidth, kCurrentDecimals);
  }
  // R/X and kappa belong to the bus and not to the fault, so they repeat in each line of the same
  // bus.
  figure(line, b.r_over_x, kRatioWidth, 4);
  figure(line, b.kappa, kKappaWidth, 4);
  if (c.level) {
    if (f.type == FaultType::three_phase) {
      // Worked out from the pu current and the power base, so it is available even when the
      // currents are not in kA.
      figure(line, fault_level_mva(f.ikss, mva_base), kLevelWidth, kLevelDecimals);
    } else {
      right(line, "-", kLevelWidth);
    }
  }
  return line + "\n";
}

// The part before the slash is the calculated figure, the part after it the breaker rating it is
// held against. duty_block cuts the name at the slash, so a new name needs one as well.
std::string_view duty_figure_name(const DutyRow& d) {
  switch (d.figure) {
    case DutyRow::Figure::breaking:
      return "Ib asim./corte";
    case DutyRow::Figure::making:
      return "ip/cierre";
    case DutyRow::Figure::short_time:
      return "Ith/corta dur.";
  }
  return "";
}

std::string upper_state(DutyState s) {
  std::string word(duty_state_word(s));
  // Shifts each character by the distance from 'a' to 'A', which is right for the plain letters a
  // to z only. State words must therefore have no blanks or accents.
  for (char& ch : word) ch = static_cast<char>(ch - 'a' + 'A');
  return word;
}

// The duty block: a row per figure compared and the line that sums it up.
std::string duty_block(const RatingResults& r) {
  // Fits the longest text compared: "Ith/corta dur. 1.00 s" has 21 characters, which leaves one
  // blank before the fault type.
  constexpr int kWhatWidth = 22;
  std::string text =
      "\nDeber de los interruptores: la mayor de las fallas de cada barra contra lo asignado\n";
  std::string heads;
  right(heads, "N", kNumberWidth);
  heads += "  BARRA   ";
  left(heads, "COMPARA", kWhatWidth);
  left(heads, "FALLA", kTypeWidth - 1);
  right(heads, "CALCULADO", kFigureWidth + 2);
  right(heads, "ASIGNADO", kFigureWidth + 2);
  // Two columns more than the number itself, for the " %" that each row appends after it.
  right(heads, "USO", kPercentWidth + 2);
  heads += "  ESTADO";
  text += heads + "\n";
  // 13 columns for the bus and 33 for the two texts, so that the units stand under the headings of
  // the two currents.
  text += std::string(kBusWidth + 1, ' ') + std::string(kWhatWidth + kTypeWidth - 1, ' ');
  right(text, "(kA)", kFigureWidth + 2);
  right(text, "(kA)", kFigureWidth + 2);
  text += "\n";
  // Indexed by the value of DutyState, which has to be 0 for within, 1 for close to the limit and
  // 2 for exceeded: the closing sentence reads the counts in that order.
  int counts[3] = {};
  std::string exceeded;
  for (const DutyRow& d : r.duties) {
    std::string line = bus_columns(r, d.bus) + " ";
    std::string what(duty_figure_name(d));
    if (d.figure == DutyRow::Figure::short_time) {
      what += ' ';
      what += fixed(d.time_s, 2);
      what += " s";
    }
    left(line, what, kWhatWidth);
    left(line, type_name(d.type), kTypeWidth - 1);
    figure(line, d.value_ka, kFigureWidth + 2, kCurrentDecimals);
    figure(line, d.rating_ka, kFigureWidth + 2, kCurrentDecimals);
    // 18 kA against a rating of 20 kA gives 90.0. The state beside it comes from the row and not
    // from this rounded text: 99.96 prints as 100.0 without changing the state.
    figure(line, 100.0 * d.value_ka / d.rating_ka, kPercentWidth, 1);
    line += " %  " + upper_state(d.state);
    text += line + "\n";
    ++counts[static_cast<int>(d.state)];
    if (d.state == DutyState::exceeded) {
      if (!exceeded.empty()) exceeded += ", ";
      // Only the part before the slash is listed, "ip" from "ip/cierre". A bus with two figures
      // exceeded appears twice, once with each.
      exceeded += utf8_from_cp850(r.names[static_cast<std::size_t>(d.bus)].trimmed()) + " " +
                  std::string(duty_figure_name(d).substr(0, duty_figure_name(d).find('/')));
    }
  }
  const int compared = static_cast<int>(r.duties.size());
  // Leaves before the tally is made; the headings already in `text` are kept above the sentence.
  if (compared == 0) return text + "Ninguna barra del caso tiene valores asignados.\n";
  // Chooses the singular for exactly one, so zero takes the plural: "0 excedidos".
  auto counted = [](int n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
  };
  const std::string tally = counted(compared, "valor comparado", "valores comparados") + ": " +
                            std::to_string(counts[0]) + " dentro (menos del 90 %), " +
                            counted(counts[1], "ajustado", "ajustados") + " (90 % a 100 %), " +
                            counted(counts[2], "excedido", "excedidos") + " (más del 100 %)";
  if (counts[2] == 0) return text + "Ningún valor supera lo asignado; " + tally + ".\n";
  return text + "EXCEDIDO: " + exceeded + "; " + tally + ".\n";
}

}  // namespace

// Gives the figures of one fault as pairs of heading and text, for use outside the table. The
// order, widths and decimals repeat those of figure_row and have to be changed together with them;
// the bus voltage and the fault level are left out.
PrintedRatingFigures printed_rating_figures(const RatingResults& r, const FaultFigures& f,
                                            double mva_base) {
  const BusFigures& b = r.buses[static_cast<std::size_t>(f.bus)];
  const bool kilo = b.kv > 0.0;
  auto unit = [&](double pu) { return kilo ? kiloamperes(pu, mva_base, b.kv) : pu; };
  PrintedRatingFigures p;
  p.unit = kilo ? "kA" : "pu";
  // Set before the test for a finite solution, so the number is filled in even when the entry in
  // `figures` says there is none.
  p.ikss = unit(f.ikss);
  auto add = [&](std::string heading, double value, int width, int decimals) {
    std::string field;
    figure(field, value, width, decimals);
    // The column's padding is dropped, while a value too wide for the table still shows its
    // asterisks.
    p.figures.emplace_back(std::move(heading), field.substr(field.find_first_not_of(' ')));
  };
  add("c", b.c, kFactorWidth, 2);
  if (!f.finite) {
    p.figures.emplace_back("I\"k", std::string(kNoSolution));
    return p;
  }
  add("I\"k", unit(f.ikss), kFigureWidth, kCurrentDecimals);
  if (f.type == FaultType::double_line_to_ground) {
    add("I\"k TIERRA", unit(f.ikss_earth), kFigureWidth + 1, kCurrentDecimals);
  }
  const char* const heads[] = {"ip", "idc", "Ib", "Ib ASIM.", "Ith"};
  const double values[] = {f.ip, f.idc, f.ib, f.ib_asym, f.ith};
  // The two arrays run in parallel: a figure added to one needs its heading at the same place in
  // the other.
  for (std::size_t i = 0; i < std::size(values); ++i) {
    add(heads[i], unit(values[i]), kFigureWidth, kCurrentDecimals);
  }
  add("R/X", b.r_over_x, kRatioWidth, 4);
  add("KAPPA", b.kappa, kKappaWidth, 4);
  return p;
}

std::string format_rating_table(const RatingResults& results, const RatingOptions& options,
                                double mva_base) {
  RatingColumns c;
  c.kv = options.has_base_voltages();
  for (const FaultFigures& f : results.faults) {
    // One double line-to-ground fault is enough to open the earth column for the whole table; the
    // level column likewise needs one three-phase fault, and a positive power base.
    c.earth = c.earth || f.type == FaultType::double_line_to_ground;
    c.level = c.level || (mva_base > 0.0 && f.type == FaultType::three_phase);
  }
  std::string text = rating_heading(results, options, mva_base) + "\n";
  text += figure_headings(c, c.kv);
  for (const FaultFigures& f : results.faults) text += figure_row(results, f, c, mva_base);
  // Depends on ratings having been given at all. If they were given but no bus of the case has
  // one, the block still appears and says so.
  if (results.ratings_given) text += duty_block(results);
  return text;
}

}  // namespace kestro
