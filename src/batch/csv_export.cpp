#include "batch/csv_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string_view>

#include "batch/csv_number.h"
#include "io/record_io.h"
#include "io/utf8_text.h"
#include "rating/base_quantities.h"
#include "report/polar.h"

namespace kestro {

namespace {

// The text of a number with a decimal point, added where it has none
// ("0" becomes "0.0", "1e+10" becomes "1.0e+10").
void append_with_point(std::string& line, std::string_view text) {
  std::size_t exponent = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.') {
      line += text;
      return;
    }
    if (text[i] == 'e') {
      exponent = i;
      break;
    }
  }
  line += text.substr(0, exponent);
  line += ".0";
  line += text.substr(exponent);
}

// Nine significant digits read back to the same float (what "%.9g" writes),
// always with a decimal point ("0.0", "1.0e+10"), so that a reader that
// guesses a column's type from its text (pandas, a spreadsheet) takes every
// value for a real number, even where all of them happen to be whole.
// Written at `out`, which has room for kNineDigitRoom + 2 bytes; returns
// the end.
char* write_number(char* out, float value) {
  char* const end = nine_digit_text(out, value);
  char* exponent = end;
  for (char* c = out; c != end; ++c) {
    if (*c == '.') return end;
    if (*c == 'e') {
      exponent = c;
      break;
    }
  }
  std::memmove(exponent + 2, exponent, static_cast<std::size_t>(end - exponent));
  exponent[0] = '.';
  exponent[1] = '0';
  return end + 2;
}

void append_number(std::string& line, float value) {
  char buf[kNineDigitRoom + 2];
  const char* const end = write_number(buf, value);
  line.append(buf, static_cast<std::size_t>(end - buf));
}

// A figure worked in double precision (the rating study's): nine
// significant digits, with a decimal point as above.
void append_number(std::string& line, double value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 9);
  append_with_point(line, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

std::string number(float value) {
  std::string s;
  append_number(s, value);
  return s;
}

// Angle in degrees of a stored value, for the export: atan2 in double of
// the stored parts, turned into degrees with pi itself (not the report's
// 3.1416), so that a half-turn is 180 and the value reads as it is.
float angle_of(Complex z) {
  const double radians = std::atan2(static_cast<double>(z.im), static_cast<double>(z.re));
  return static_cast<float>(static_cast<long double>(radians) * 180.0L /
                            std::numbers::pi_v<long double>);
}

// The columns a value's row begins with, up to the component: the fault's
// own (`fault`: number, bus, type, impedance), the quantity, and the bus or
// element end it belongs to.  `to` and `end` are empty for a bus or a
// generator.
std::string head(const std::string& fault, std::string_view quantity, int number,
                 const BusName& from, const BusName* to, std::string_view end) {
  std::string h = fault;
  h += quantity;
  h += ',';
  h += std::to_string(number);
  h += ',';
  h += csv_name(from.view());
  h += ',';
  if (to != nullptr) h += csv_name(to->view());
  h += ',';
  h += end;
  h += ',';
  return h;
}

// One row: the head, the component and the four numbers of `z`, built in
// `line` (its room reused from row to row) and handed to `out` whole.
void row(std::ostream& out, std::string& line, const std::string& head,
         std::string_view component, Complex z) {
  constexpr std::size_t kNumberRoom = kNineDigitRoom + 3;  // its text, ".0" and a comma
  line.resize(head.size() + component.size() + 1 + 4 * kNumberRoom);
  char* at = line.data();
  std::memcpy(at, head.data(), head.size());
  at += head.size();
  std::memcpy(at, component.data(), component.size());
  at += component.size();
  *at++ = ',';
  at = write_number(at, z.re);
  *at++ = ',';
  at = write_number(at, z.im);
  *at++ = ',';
  at = write_number(at, modulus(z));
  *at++ = ',';
  at = write_number(at, angle_of(z));
  *at++ = '\n';
  out.write(line.data(), at - line.data());
}

// The sequence and phase values of one bus or element end.
void six_rows(std::ostream& out, std::string& line, const std::string& head,
              const Complex (&values)[6]) {
  static constexpr std::string_view kComponents[6] = {"0", "1", "2", "a", "b", "c"};
  for (int i = 0; i < 6; ++i) row(out, line, head, kComponents[i], values[i]);
}

// The lines or the transformers of `range`: both ends, each element
// numbered within its section; a transformer's winding neutrals too.
void write_branch_rows(std::ostream& out, std::string& line, const std::string& f,
                       const CaseData& data, const FaultResults& r, ElementRange range,
                       std::string_view quantity, bool transformer) {
  for (const int e : range) {
    const int number_in_section = e - range.first + 1;
    const BusName& a = data.from_name[e];
    const BusName& b = data.to_name[e];
    six_rows(out, line, head(f, quantity, number_in_section, a, &b, "de"),
             {r.i0_from[e], r.i1_from[e], r.i2_from[e], r.ia_from[e], r.ib_from[e], r.ic_from[e]});
    six_rows(out, line, head(f, quantity, number_in_section, a, &b, "a"),
             {r.i0_to[e], r.i1_to[e], r.i2_to[e], r.ia_to[e], r.ib_to[e], r.ic_to[e]});
    if (transformer) {
      row(out, line, head(f, "corriente_neutro_trafo", number_in_section, a, &b, "de"), "n",
          r.neutral_current_from[e]);
      row(out, line, head(f, "corriente_neutro_trafo", number_in_section, a, &b, "a"), "n",
          r.neutral_current_to[e]);
    }
  }
}

// The generators: each machine's currents and its neutral current.
void write_generator_rows(std::ostream& out, std::string& line, const std::string& f,
                          const CaseData& data, const FaultResults& r) {
  const ElementRange generators = data.generator_range();
  for (const int e : generators) {
    const BusName& bus = data.from_name[e];
    const int number_in_section = e - generators.first + 1;
    six_rows(out, line, head(f, "corriente_generador", number_in_section, bus, nullptr, {}),
             {r.i0_from[e], r.i1_from[e], r.i2_from[e], r.ia_from[e], r.ib_from[e], r.ic_from[e]});
    row(out, line, head(f, "corriente_neutro_generador", number_in_section, bus, nullptr, {}), "n",
        r.neutral_current_from[e]);
  }
}

// Whether a spreadsheet would take a field beginning so for a formula (or,
// with a tab or a carriage return first, strip that and look again).
bool opens_a_formula(std::string_view text) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  return !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos;
}

}  // namespace

std::string csv_name(std::string_view name) {
  std::string text = utf8_from_cp850(file_name_of(name));
  const bool formula = opens_a_formula(text);
  // The usual defence: a leading apostrophe, which a spreadsheet shows the
  // name after as text, inside a quoted field.
  if (formula) text.insert(text.begin(), '\'');
  const bool quote = formula || text.find_first_of(",\"\r\n") != std::string::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return text;
  std::string q = "\"";
  for (const char c : text) {
    if (c == '"') q += '"';
    q += c;
  }
  q += '"';
  return q;
}

void write_csv_header(std::ostream& out) {
  out << "falla,barra_falla,lugar,fuera_de_servicio,tipo_falla,r_falla,x_falla,magnitud,numero,nombre_de,nombre_a,"
         "extremo,componente,real,imag,modulo,angulo\n";
}

namespace {

// The columns of every row of one fault, up to the quantity.
std::string fault_columns(int fault_number, const CaseData& data, const FaultSpec& fault_spec,
                          const FaultResults& r, std::string_view place,
                          std::string_view out_of_service) {
  std::string f = std::to_string(fault_number);
  f += ',';
  f += csv_name(data.bus_name[fault_spec.fault_bus].view());
  f += ',';
  f += csv_name(place);
  f += ',';
  f += csv_name(out_of_service);
  f += ',';
  f += std::to_string(menu_digit(r.fault_type));
  f += ',';
  f += number(fault_spec.fault_r);
  f += ',';
  f += number(fault_spec.fault_x);
  f += ',';
  return f;
}

// The rows at the faulted bus: the Thevenin impedances and, when the fault
// has a finite solution, its currents.
void write_fault_point_rows(std::ostream& out, std::string& line, const std::string& f,
                            const CaseData& data, int k, const FaultResults& r) {
  const std::string thevenin = head(f, "impedancia_thevenin", k, data.bus_name[k], nullptr, {});
  row(out, line, thevenin, "0", r.thevenin_z0);
  row(out, line, thevenin, "1", r.thevenin_z1);
  row(out, line, thevenin, "2", r.thevenin_z2);
  // A fault without a finite solution has no results, in the report as here.
  if (!r.results_finite) return;
  const std::string fault = head(f, "corriente_falla", k, data.bus_name[k], nullptr, {});
  six_rows(out, line, fault,
           {r.fault_i0, r.fault_i1, r.fault_i2, r.fault_ia, r.fault_ib, r.fault_ic});
  row(out, line, fault, "n", r.fault_ground_current);
}

}  // namespace

void write_csv_fault_point(std::ostream& out, int fault_number, const CaseData& data,
                           const FaultSpec& fault_spec, const FaultResults& r,
                           std::string_view place, std::string_view out_of_service) {
  std::string line;
  write_fault_point_rows(out, line,
                         fault_columns(fault_number, data, fault_spec, r, place, out_of_service),
                         data, fault_spec.fault_bus, r);
}

void write_csv_fault(std::ostream& out, int fault_number, const CaseData& data,
                     const FaultSpec& fault_spec, const FaultResults& r, std::string_view place,
                     std::string_view out_of_service) {
  const std::string f = fault_columns(fault_number, data, fault_spec, r, place, out_of_service);
  std::string line;
  write_fault_point_rows(out, line, f, data, fault_spec.fault_bus, r);
  if (!r.results_finite) return;
  for (int n = 1; n <= data.bus_rows(); ++n) {
    six_rows(out, line, head(f, "tension_barra", n, data.bus_name[n], nullptr, {}),
             {r.bus_v0[n], r.bus_v1[n], r.bus_v2[n], r.bus_va[n], r.bus_vb[n], r.bus_vc[n]});
  }
  write_branch_rows(out, line, f, data, r, data.line_range(), "corriente_linea", false);
  write_branch_rows(out, line, f, data, r, data.transformer_range(), "corriente_trafo", true);
  write_generator_rows(out, line, f, data, r);
  for (int i = 1; i <= data.earthing_rows(); ++i) {
    const std::string earthing =
        head(f, "corriente_trafo_tierra", i, data.earthing_name[i], nullptr, {});
    const Complex i0 = r.earthing_i0[i];
    six_rows(out, line, earthing, {i0, Complex{0.0f, 0.0f}, Complex{0.0f, 0.0f}, i0, i0, i0});
    row(out, line, head(f, "corriente_neutro_trafo_tierra", i, data.earthing_name[i], nullptr, {}),
        "n", r.earthing_neutral[i]);
  }
}

namespace {

// The columns up to the quantity of a figure of the rating study at the
// faulted bus (r_falla and x_falla are those of the fault, 0.0 here).
std::string rating_head(const CaseData& data, int number, int bus, FaultType type) {
  return std::to_string(number) + "," + csv_name(data.bus_name[bus].view()) + ",barra,," +
         std::to_string(menu_digit(type)) + ",0.0,0.0,";
}

// One figure: a real value, modulo the same, imag and angulo 0.0.
void figure_row(std::ostream& out, const std::string& fault, std::string_view name, int bus,
                const CaseData& data, std::string_view component, double value) {
  std::string line = fault;
  line += name;
  line += ',';
  line += std::to_string(bus);
  line += ',';
  line += csv_name(data.bus_name[bus].view());
  line += ",,,";
  line += component;
  line += ',';
  append_number(line, value);
  line += ",0.0,";
  append_number(line, value);
  line += ",0.0\n";
  out << line;
}

}  // namespace

void write_csv_rating_figures(std::ostream& out, const CaseData& data, const FaultSpec& fault_spec,
                              const FaultFigures& f, const BusFigures& b, double mva_base) {
  if (!f.finite) return;
  const int k = fault_spec.fault_bus;
  const std::string fault = std::to_string(f.number) + "," + csv_name(data.bus_name[k].view()) +
                            ",barra,," + std::to_string(menu_digit(f.type)) + "," +
                            number(fault_spec.fault_r) + "," + number(fault_spec.fault_x) + ",";
  auto row = [&](std::string_view name, double value, std::string_view component = {}) {
    figure_row(out, fault, name, k, data, component, value);
  };
  const bool dlg = f.type == FaultType::double_line_to_ground;
  row("ikss", f.ikss);
  if (b.kv > 0.0) {
    auto ka = [&](double pu) { return kiloamperes(pu, mva_base, b.kv); };
    row("ikss_ka", ka(f.ikss));
    if (dlg) row("ikss_tierra_ka", ka(f.ikss_earth), "n");
    row("ip_ka", ka(f.ip));
    row("idc_ka", ka(f.idc));
    row("ib_ka", ka(f.ib));
    row("ib_asim_ka", ka(f.ib_asym));
    row("ith_ka", ka(f.ith));
  } else {
    if (dlg) row("ikss_tierra", f.ikss_earth, "n");
    row("ip", f.ip);
    row("idc", f.idc);
    row("ib", f.ib);
    row("ib_asim", f.ib_asym);
    row("ith", f.ith);
  }
  if (mva_base > 0.0 && f.type == FaultType::three_phase) {
    row("skss_mva", fault_level_mva(f.ikss, mva_base));
  }
  row("r_x", b.r_over_x);
  row("kappa", b.kappa);
  row("c", b.c);
}

void write_csv_duties(std::ostream& out, const CaseData& data, const std::vector<DutyRow>& duties) {
  for (const DutyRow& d : duties) {
    std::string line = rating_head(data, d.fault_number, d.bus, d.type);
    line += "deber_interruptor,";
    line += std::to_string(d.bus);
    line += ',';
    line += csv_name(data.bus_name[d.bus].view());
    line += ",,";
    line += duty_state_word(d.state);
    line += ',';
    line += d.figure == DutyRow::Figure::breaking ? "ib_asim_ka"
            : d.figure == DutyRow::Figure::making ? "ip_ka"
                                                  : "ith_ka";
    line += ',';
    append_number(line, d.value_ka);
    line += ',';
    append_number(line, d.rating_ka);
    line += ',';
    append_number(line, 100.0 * d.value_ka / d.rating_ka);
    line += ",0.0\n";
    out << line;
  }
}

}  // namespace kestro
