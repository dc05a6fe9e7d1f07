#include "batch/fault_level_table.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "io/fields.h"
#include "io/utf8_text.h"
#include "report/polar.h"

namespace kestro {

namespace {

// Column widths: currents as the report prints them (three decimals),
// impedances as the matrix listing does (four decimals).  Every number is
// written one column narrower than its column, so that a value too wide
// for its field (asterisks) never runs into the one before it.
constexpr int kNumberWidth = 3;
constexpr int kCurrentWidth = 11;
constexpr int kCurrentDecimals = 3;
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
  line += ' ';
  put_f(line, value, width - 1, decimals);
}

// Display width of a UTF-8 text (every character one column).
std::size_t display_width(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

void right(std::string& line, std::string_view text, std::size_t width) {
  const std::size_t n = display_width(text);
  if (n < width) line.append(width - n, ' ');
  line += text;
}

void centred(std::string& line, std::string_view text, std::size_t width) {
  const std::size_t n = display_width(text);
  const std::size_t pad = n < width ? width - n : 0;
  line.append(pad - pad / 2, ' ');
  line += text;
  line.append(pad / 2, ' ');
}

}  // namespace

float fault_current_modulus(const FaultResults& r) {
  return std::max({modulus(r.fault_ia), modulus(r.fault_ib), modulus(r.fault_ic)});
}

void add_to_fault_levels(FaultLevelTable& summary, const CaseData& data, const FaultSpec& fault_spec,
                    const FaultResults& results) {
  const int k = fault_spec.fault_bus;
  auto it = std::find_if(summary.rows.begin(), summary.rows.end(), [&](const FaultLevelRow& row) {
    return row.bus == k && row.fault_r == fault_spec.fault_r && row.fault_x == fault_spec.fault_x;
  });
  if (it == summary.rows.end()) {
    FaultLevelRow row{};
    row.bus = k;
    row.name = data.bus_name[k];
    row.fault_r = fault_spec.fault_r;
    row.fault_x = fault_spec.fault_x;
    row.z1 = data.seq_matrix_1.at(k, k);
    row.z0 = data.seq_matrix_0.at(k, k);
    summary.rows.push_back(row);
    it = summary.rows.end() - 1;
  }
  // Under the type the fault stage computed.
  const auto t = static_cast<std::size_t>(results.fault_type);
  it->computed[t] = true;
  it->finite[t] = results.results_finite;
  it->current[t] = fault_current_modulus(results);
}

namespace {

constexpr auto kThreePhase = static_cast<std::size_t>(FaultType::three_phase);

// The columns the table shows: a current column for every fault type
// computed somewhere, the fault impedance when some fault had one, the
// fault level when a base was given and a three-phase fault computed.
struct Columns {
  bool type_used[FAULT_TYPE_COUNT] = {};
  int currents = 0;
  bool impedance = false;
  bool level = false;
};

Columns column_widths(const FaultLevelTable& summary, float mva_base) {
  Columns c;
  for (const FaultLevelRow& row : summary.rows) {
    for (int t = 0; t < FAULT_TYPE_COUNT; ++t) c.type_used[t] = c.type_used[t] || row.computed[t];
    c.impedance = c.impedance || row.fault_r != 0.0f || row.fault_x != 0.0f;
  }
  c.level = mva_base > 0.0f && c.type_used[kThreePhase];
  for (const bool used : c.type_used) c.currents += used ? 1 : 0;
  return c;
}

// Two heading lines: the groups, then the columns.
std::string headings(const Columns& c) {
  // Number, two blanks, the six characters of the name, a blank.
  constexpr std::size_t kBusColumns = kNumberWidth + 2 + BusName::size() + 1;
  std::string groups(kBusColumns, ' ');
  std::string heads;
  right(heads, "N", kNumberWidth);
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
  while (!groups.empty() && groups.back() == ' ') groups.pop_back();
  return groups + "\n" + heads + "\n";
}

// One bus's line: a fault type not computed there shows "-", one without
// a finite solution says so.
std::string row_line(const FaultLevelRow& row, const Columns& c, float mva_base) {
  std::string line;
  put_i(line, row.bus, kNumberWidth);
  line += "  ";
  line += utf8_from_cp850(row.name.view());
  line += ' ';
  if (c.impedance) {
    number(line, row.fault_r, kImpedanceWidth, kImpedanceDecimals);
    number(line, row.fault_x, kImpedanceWidth, kImpedanceDecimals);
  }
  for (int t = 0; t < FAULT_TYPE_COUNT; ++t) {
    if (!c.type_used[t]) continue;
    if (row.computed[t] && !row.finite[t]) {
      right(line, kNoSolution, kCurrentWidth);
    } else if (row.computed[t]) {
      number(line, row.current[t], kCurrentWidth, kCurrentDecimals);
    } else {
      right(line, "-", kCurrentWidth);
    }
  }
  for (const Complex z : {row.z1, row.z0}) {
    number(line, z.re, kImpedanceWidth, kImpedanceDecimals);
    number(line, z.im, kImpedanceWidth, kImpedanceDecimals);
  }
  if (c.level) {
    // The level is the current times the base: a product beyond the
    // single-precision range has no finite value either.
    const auto mva = static_cast<float>(static_cast<long double>(row.current[kThreePhase]) *
                                        static_cast<long double>(mva_base));
    if (row.computed[kThreePhase] && (!row.finite[kThreePhase] || !std::isfinite(mva))) {
      right(line, kNoSolution, kLevelWidth);
    } else if (row.computed[kThreePhase]) {
      number(line, mva, kLevelWidth, kLevelDecimals);
    } else {
      right(line, "-", kLevelWidth);
    }
  }
  return line + "\n";
}

}  // namespace

std::string format_fault_level_table(const FaultLevelTable& summary, float mva_base) {
  const Columns c = column_widths(summary, mva_base);
  std::string text = headings(c);
  for (const FaultLevelRow& row : summary.rows) text += row_line(row, c, mva_base);
  return text;
}

}  // namespace kestro
