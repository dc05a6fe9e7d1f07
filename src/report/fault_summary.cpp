#include "report/fault_summary.h"

#include <algorithm>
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

constexpr std::string_view kTypeHeadings[4] = {"TRIFÁSICA", "BIFÁSICA", "BIF.TIERRA",
                                               "MONOFÁSICA"};

void number(std::string& line, float value, int width, int decimals) {
  line += ' ';
  put_f(line, value, width - 1, decimals);
}

// Display width of a UTF-8 text (every character one column).
std::size_t columns_of(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

void right(std::string& line, std::string_view text, std::size_t width) {
  const std::size_t n = columns_of(text);
  if (n < width) line.append(width - n, ' ');
  line += text;
}

void centred(std::string& line, std::string_view text, std::size_t width) {
  const std::size_t n = columns_of(text);
  const std::size_t pad = n < width ? width - n : 0;
  line.append(pad - pad / 2, ' ');
  line += text;
  line.append(pad / 2, ' ');
}

}  // namespace

float fault_current_modulus(const FaultResults& r) {
  return std::max({modulus(r.fault_ia), modulus(r.fault_ib), modulus(r.fault_ic)});
}

void add_to_summary(FaultSummary& summary, const CaseData& data, const FaultSpec& spec,
                    const FaultResults& results) {
  const int k = spec.fault_bus;
  auto it = std::find_if(summary.rows.begin(), summary.rows.end(), [&](const SummaryRow& row) {
    return row.bus == k && row.fault_r == spec.fault_r && row.fault_x == spec.fault_x;
  });
  if (it == summary.rows.end()) {
    SummaryRow row{};
    row.bus = k;
    row.name = data.bus_name[k];
    row.fault_r = spec.fault_r;
    row.fault_x = spec.fault_x;
    row.z1 = data.seq_matrix_1.at(k, k);
    row.z0 = data.seq_matrix_0.at(k, k);
    summary.rows.push_back(row);
    it = summary.rows.end() - 1;
  }
  // The fault computation takes any type other than 2, 3 and 4 as
  // three-phase.
  const int type = spec.fault_type >= 2 && spec.fault_type <= 4 ? spec.fault_type : 1;
  it->computed[type - 1] = true;
  it->finite[type - 1] = results.results_finite;
  it->current[type - 1] = fault_current_modulus(results);
}

std::string format_summary(const FaultSummary& summary, float mva_base) {
  bool type_used[4] = {};
  bool impedance_used = false;
  for (const SummaryRow& row : summary.rows) {
    for (int t = 0; t < 4; ++t) type_used[t] = type_used[t] || row.computed[t];
    impedance_used = impedance_used || row.fault_r != 0.0f || row.fault_x != 0.0f;
  }
  const bool level = mva_base > 0.0f && type_used[0];
  int currents = 0;
  for (const bool used : type_used) currents += used ? 1 : 0;

  // Two heading lines: the groups, then the columns.
  // Number, two blanks, the six characters of the name, a blank.
  constexpr std::size_t kBusColumns = kNumberWidth + 2 + BusName::size() + 1;
  std::string groups(kBusColumns, ' ');
  std::string heads;
  right(heads, "N", kNumberWidth);
  heads += "  BARRA  ";
  if (impedance_used) {
    centred(groups, "FALLA (pu)", 2 * kImpedanceWidth);
    right(heads, "R", kImpedanceWidth);
    right(heads, "X", kImpedanceWidth);
  }
  // The title over the currents, as long as their columns allow.
  const std::string_view currents_title = currents >= 3   ? "CORRIENTE DE FALLA (pu)"
                                          : currents == 2 ? "CORRIENTE (pu)"
                                                          : "I (pu)";
  centred(groups, currents_title, static_cast<std::size_t>(currents) * kCurrentWidth);
  for (int t = 0; t < 4; ++t) {
    if (type_used[t]) right(heads, kTypeHeadings[t], kCurrentWidth);
  }
  for (const char* z : {"Z1 THEVENIN (pu)", "Z0 THEVENIN (pu)"}) {
    centred(groups, z, 2 * kImpedanceWidth);
    right(heads, "R", kImpedanceWidth);
    right(heads, "X", kImpedanceWidth);
  }
  if (level) {
    right(groups, "TRIFÁSICA", kLevelWidth);
    right(heads, "(MVA)", kLevelWidth);
  }
  while (!groups.empty() && groups.back() == ' ') groups.pop_back();

  std::string text = groups + "\n" + heads + "\n";
  for (const SummaryRow& row : summary.rows) {
    std::string line;
    put_i(line, row.bus, kNumberWidth);
    line += "  ";
    line += utf8_from_cp850(row.name.view());
    line += ' ';
    if (impedance_used) {
      number(line, row.fault_r, kImpedanceWidth, kImpedanceDecimals);
      number(line, row.fault_x, kImpedanceWidth, kImpedanceDecimals);
    }
    for (int t = 0; t < 4; ++t) {
      if (!type_used[t]) continue;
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
    if (level) {
      if (row.computed[0] && !row.finite[0]) {
        right(line, kNoSolution, kLevelWidth);
      } else if (row.computed[0]) {
        const auto mva = static_cast<float>(static_cast<long double>(row.current[0]) *
                                            static_cast<long double>(mva_base));
        number(line, mva, kLevelWidth, kLevelDecimals);
      } else {
        right(line, "-", kLevelWidth);
      }
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace kestro
