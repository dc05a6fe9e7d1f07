#include "report/csv_export.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "report/polar.h"
#include "run/utf8_text.h"

namespace kestro {

namespace {

// Nine significant digits read back to the same float.
std::string number(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
  return buf;
}

// Angle in degrees of a stored value, for the export: computed in double
// from the stored parts with pi itself, so that a half-turn is 180.
float angle_of(Complex z) {
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  const double radians = std::atan2(static_cast<double>(z.im), static_cast<double>(z.re));
  return static_cast<float>(static_cast<long double>(radians) * 180.0L / kPi);
}

// The bus or the element end a value belongs to.
struct Where {
  int number;
  std::string_view from;
  std::string_view to;   // empty for a bus or a generator
  std::string_view end;  // "de", "a" or empty
};

// `fault` is what every row of one fault begins with: its number, bus,
// type and impedance.
void row(std::ostream& out, const std::string& fault, std::string_view quantity, const Where& w,
         std::string_view component, Complex z) {
  std::string line = fault;
  line += quantity;
  line += ',';
  line += std::to_string(w.number);
  line += ',';
  line += csv_name(w.from);
  line += ',';
  line += csv_name(w.to);
  line += ',';
  line += w.end;
  line += ',';
  line += component;
  line += ',';
  line += number(z.re);
  line += ',';
  line += number(z.im);
  line += ',';
  line += number(modulus(z));
  line += ',';
  line += number(angle_of(z));
  line += '\n';
  out << line;
}

// The sequence and phase values of one bus or element end.
void six_rows(std::ostream& out, const std::string& f, std::string_view quantity,
              const Where& w, const Complex (&values)[6]) {
  static constexpr std::string_view kComponents[6] = {"0", "1", "2", "a", "b", "c"};
  for (int i = 0; i < 6; ++i) row(out, f, quantity, w, kComponents[i], values[i]);
}

std::string_view name_of(const BusName& name) { return name.view(); }

}  // namespace

std::string csv_name(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const std::string text = utf8_from_cp850(name);
  const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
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
  out << "falla,barra_falla,tipo_falla,r_falla,x_falla,magnitud,numero,nombre_de,nombre_a,"
         "extremo,componente,real,imag,modulo,angulo\n";
}

void write_csv_fault(std::ostream& out, int fault_number, const CaseData& data,
                     const FaultSpec& spec, const FaultResults& r) {
  const int k = spec.fault_bus;
  const std::string f = std::to_string(fault_number) + "," + csv_name(name_of(data.bus_name[k])) + "," +
             std::to_string(spec.fault_type) + "," + number(spec.fault_r) + "," +
             number(spec.fault_x) + ",";

  const Where faulted{k, name_of(data.bus_name[k]), {}, {}};
  row(out, f, "impedancia_thevenin", faulted, "0", data.seq_matrix_0.at(k, k));
  row(out, f, "impedancia_thevenin", faulted, "1", data.seq_matrix_1.at(k, k));
  row(out, f, "impedancia_thevenin", faulted, "2", data.seq_matrix_2.at(k, k));
  // A fault without a finite solution has no results, in the report as here.
  if (!r.results_finite) return;
  six_rows(out, f, "corriente_falla", faulted,
           {r.fault_i0, r.fault_i1, r.fault_i2, r.fault_ia, r.fault_ib, r.fault_ic});
  row(out, f, "corriente_falla", faulted, "n", r.fault_ground_current);

  for (int n = 1; n <= data.bus_count && n <= MAX_BUSES; ++n) {
    six_rows(out, f, "tension_barra", Where{n, name_of(data.bus_name[n]), {}, {}},
             {r.bus_v0[n], r.bus_v1[n], r.bus_v2[n], r.bus_va[n], r.bus_vb[n], r.bus_vc[n]});
  }

  const int lines = data.line_count;
  const int branches = lines + data.transformer_count;
  const int elements = data.element_count() < MAX_ELEMENTS ? data.element_count() : MAX_ELEMENTS;
  for (int e = 1; e <= branches && e <= elements; ++e) {
    const bool line = e <= lines;
    const std::string_view quantity = line ? "corriente_linea" : "corriente_trafo";
    const int number_in_section = line ? e : e - lines;
    const Where from{number_in_section, name_of(data.from_name[e]), name_of(data.to_name[e]), "de"};
    const Where to{number_in_section, name_of(data.from_name[e]), name_of(data.to_name[e]), "a"};
    six_rows(out, f, quantity, from,
             {r.i0_from[e], r.i1_from[e], r.i2_from[e], r.ia_from[e], r.ib_from[e], r.ic_from[e]});
    six_rows(out, f, quantity, to,
             {r.i0_to[e], r.i1_to[e], r.i2_to[e], r.ia_to[e], r.ib_to[e], r.ic_to[e]});
    if (!line) {
      row(out, f, "corriente_neutro_trafo", from, "n", r.neutral_current_from[e]);
      row(out, f, "corriente_neutro_trafo", to, "n", r.neutral_current_to[e]);
    }
  }
  for (int e = branches + 1; e <= elements; ++e) {
    const Where machine{e - branches, name_of(data.from_name[e]), {}, {}};
    six_rows(out, f, "corriente_generador", machine,
             {r.i0_from[e], r.i1_from[e], r.i2_from[e], r.ia_from[e], r.ib_from[e], r.ic_from[e]});
    row(out, f, "corriente_neutro_generador", machine, "n", r.neutral_current_from[e]);
  }
}

}  // namespace kestro
