/*
 * Builds the HTML page of a fault study as one string, with its diagrams and style inside it.
 * add_fault renders each fault at once into a stored section and notes its bus; document later
 * puts the network diagram and, when there are any, the fault levels in front of those sections.
 * Because sections are stored as finished text, the case must hold the impedance matrices and the
 * results that belong to a fault when it is added. The printed numbers come from shared formatting
 * helpers, while bars and phasors are drawn from the values themselves.
 */
#include "page/fault_page.h"

#include <algorithm>
#include <cmath>

#include "model/fault_connection.h"
#include "page/bar_chart.h"
#include "page/hand_check.h"
#include "page/level_scale.h"
#include "page/one_line_diagram.h"
#include "page/page_style.h"
#include "page/phasor_diagram.h"
#include "page/printed_values.h"
#include "page/sequence_connection.h"

namespace kestro {

namespace {

// By FaultType: how the page names each type.
constexpr std::string_view kTypeNames[FAULT_TYPE_COUNT] = {
    "trifásica", "bifásica", "bifásica a tierra", "monofásica"};

// An impedance this large in the zero sequence is the open circuit that
// the network stage gives a bus with no path to ground.
constexpr float kOpenCircuit = 1.0e9f;

// Joins the two parts already formatted for print, so the text shows the same digits as the
// tables.
std::string polar_text(const PrintedPolar& p) {
  std::string text = p.modulus;
  text += " ∠ ";
  text += p.angle;
  text += "°";
  return text;
}

// One row of a table of values: its name, then modulus and angle, each
// cell tagged with what it holds so that a reader (or a test) finds it.
std::string value_row(std::string_view name, std::string_view key, const PrintedPolar& p) {
  // The key gets a suffix for each cell: "ia" yields "ia-mod" and "ia-ang". Name and key are
  // inserted unescaped and may therefore carry only text that is valid markup.
  std::string row = "<tr><th>";
  row += name;
  row += "</th><td data-k=\"";
  row += key;
  row += "-mod\">";
  row += p.modulus;
  row += "</td><td data-k=\"";
  row += key;
  row += "-ang\">";
  row += p.angle;
  row += "</td></tr>";
  return row;
}

// The keys passed here become the data-k attributes of the cells, so renaming one changes what a
// reader of the page has to look up.
std::string fault_currents_table(const FaultResults& r) {
  std::string t = "<table class=\"values\"><caption>Corriente por la falla</caption>"
                  "<tr><th></th><th>pu</th><th>grados</th></tr>";
  t += value_row("I0", "i0", printed_fault_current(r.fault_i0));
  t += value_row("I1", "i1", printed_fault_current(r.fault_i1));
  t += value_row("I2", "i2", printed_fault_current(r.fault_i2));
  t += value_row("Ia", "ia", printed_fault_current(r.fault_ia));
  t += value_row("Ib", "ib", printed_fault_current(r.fault_ib));
  t += value_row("Ic", "ic", printed_fault_current(r.fault_ic));
  t += value_row("3·I0 a tierra", "ig", printed_fault_current(r.fault_ground_current));
  t += "</table>";
  return t;
}

std::string bus_voltage_table(const CaseData& data, const FaultResults& r) {
  std::string t =
      "<details><summary>Tensiones de fase de cada barra (pu, grados)</summary>"
      "<table class=\"values\"><tr><th>Barra</th><th>Va</th><th>ANGa</th><th>Vb</th>"
      "<th>ANGb</th><th>Vc</th><th>ANGc</th></tr>";
  // Bus numbers count from 1, and the names and voltages are indexed by them directly; entry 0 is
  // not a bus.
  for (int n = 1; n <= data.bus_rows(); ++n) {
    t += "<tr><th>" + page_text(data.bus_name[n].view()) + "</th>";
    const Complex v[3] = {r.bus_va[n], r.bus_vb[n], r.bus_vc[n]};
    static constexpr std::string_view kPhase[3] = {"a", "b", "c"};
    for (int p = 0; p < 3; ++p) {
      const PrintedPolar pp = printed_phase_voltage(v[p]);
      // The key joins phase and bus number: phase b of bus 3 has the cells "vb-3-mod" and
      // "vb-3-ang".
      std::string key = "v";
      key += kPhase[p];
      key += '-';
      key += std::to_string(n);
      t += "<td data-k=\"" + key + "-mod\">" + pp.modulus + "</td><td data-k=\"" + key +
           "-ang\">" + pp.angle + "</td>";
    }
    t += "</tr>";
  }
  t += "</table></details>";
  return t;
}

std::string voltage_bars(const CaseData& data, const FaultResults& r) {
  std::vector<BarGroup> groups;
  for (int n = 1; n <= data.bus_rows(); ++n) {
    BarGroup g{page_text(data.bus_name[n].view()), {}};
    const Complex v[3] = {r.bus_va[n], r.bus_vb[n], r.bus_vc[n]};
    static constexpr std::string_view kClass[3] = {"phase-a", "phase-b", "phase-c"};
    for (int p = 0; p < 3; ++p) {
      const PrintedPolar pp = printed_phase_voltage(v[p]);
      // The height uses the unrounded modulus, while the label is the printed text, so the number
      // over a bar agrees with the voltage table.
      g.bars.push_back({static_cast<double>(modulus(v[p])), pp.modulus, std::string(kClass[p])});
    }
    groups.push_back(std::move(g));
  }
  // The least top of 1.0 keeps the axis reaching 1 pu even when all voltages have collapsed, so
  // that a deep sag still looks low.
  return bar_chart("Tensiones de fase de cada barra", groups, {"Va", "Vb", "Vc"}, "pu", 1.0);
}

// Draws four figures for the faulted bus: current and voltage, each as sequence components and as
// phases. The three small lambdas differ only in the print format they attach, since currents,
// sequence voltages and phase voltages are each printed by their own routine.
std::string phasor_figures(const FaultSpec& fault_spec, const FaultResults& r) {
  const int k = fault_spec.fault_bus;
  const auto current = [](std::string name, Complex z, std::string css) {
    return Phasor{std::move(name), z, printed_fault_current(z), std::move(css)};
  };
  const auto sequence_voltage = [](std::string name, Complex z, std::string css) {
    return Phasor{std::move(name), z, printed_sequence_voltage(z), std::move(css)};
  };
  const auto phase_voltage = [](std::string name, Complex z, std::string css) {
    return Phasor{std::move(name), z, printed_phase_voltage(z), std::move(css)};
  };
  const Phasor i_seq[] = {current("I0", r.fault_i0, "seq0"), current("I1", r.fault_i1, "seq1"),
                          current("I2", r.fault_i2, "seq2")};
  const Phasor i_phase[] = {current("Ia", r.fault_ia, "phase-a"),
                            current("Ib", r.fault_ib, "phase-b"),
                            current("Ic", r.fault_ic, "phase-c")};
  const Phasor v_seq[] = {sequence_voltage("V0", r.bus_v0[k], "seq0"),
                          sequence_voltage("V1", r.bus_v1[k], "seq1"),
                          sequence_voltage("V2", r.bus_v2[k], "seq2")};
  const Phasor v_phase[] = {phase_voltage("Va", r.bus_va[k], "phase-a"),
                            phase_voltage("Vb", r.bus_vb[k], "phase-b"),
                            phase_voltage("Vc", r.bus_vc[k], "phase-c")};
  // The components in the order zero, positive, negative. The phase diagrams receive them besides
  // the phasors, to show how each phase is the sum of its three parts.
  const Complex i_parts[3] = {r.fault_i0, r.fault_i1, r.fault_i2};
  const Complex v_parts[3] = {r.bus_v0[k], r.bus_v1[k], r.bus_v2[k]};
  std::string f = "<div class=\"figures\">";
  f += "<figure>" + phasor_diagram("Corriente de falla: componentes de secuencia", i_seq) +
       "<figcaption>Corriente de falla: secuencias</figcaption></figure>";
  f += "<figure>" + phasor_diagram("Corriente de falla: fases", i_phase, i_parts) +
       "<figcaption>Corriente de falla: fases (punteado: I0 + I1 + I2 de cada fase)"
       "</figcaption></figure>";
  f += "<figure>" + phasor_diagram("Tensión de la barra fallada: secuencias", v_seq) +
       "<figcaption>Tensión de la barra fallada: secuencias</figcaption></figure>";
  f += "<figure>" + phasor_diagram("Tensión de la barra fallada: fases", v_phase, v_parts) +
       "<figcaption>Tensión de la barra fallada: fases</figcaption></figure>";
  f += "</div>";
  return f;
}

// Why a fault has no results: the sum of impedances that vanished, or a
// result beyond the range of the numbers.
std::string no_solution_note(const CaseData& data, const FaultSpec& fault_spec,
                             FaultType type) {
  // The diagonal entries serve as Thevenin impedances, which holds only after the sequence
  // matrices have been inverted in place; before that they are admittances.
  const int k = fault_spec.fault_bus;
  const Complex z1 = data.seq_matrix_1.at(k, k);
  const Complex z2 = data.seq_matrix_2.at(k, k);
  const Complex z0 = data.seq_matrix_0.at(k, k);
  const Complex zf{fault_spec.fault_r, fault_spec.fault_x};
  // The fault connection is worked out again here only to tell the two causes apart, and to quote
  // the formula of the sum that vanished.
  const FaultConnection c = fault_connection(type, z1, z2, z0, zf);
  std::string note = "<p class=\"warning\" data-k=\"no-solution\">La falla en la barra " +
                     page_text(data.bus_name[k].view()) + " no tiene solución finita: ";
  // An exact test: only a total of zero in both parts counts as a cancelled impedance. A tiny but
  // nonzero total gives currents too large to represent and falls to the other message.
  if (c.total.re == 0 && c.total.im == 0) {
    note += "la impedancia de la falla anula la de Thevenin (" + escaped(c.formula) +
            " = 0). No hay resultados.</p>";
  } else {
    note += "los resultados superan el rango de los números. No hay resultados.</p>";
  }
  return note;
}

// The note of a ground fault at a bus that has no path to ground in the
// zero sequence: no zero-sequence current can flow.
std::string ungrounded_note(const CaseData& data, const FaultSpec& fault_spec,
                            const FaultResults& r) {
  const int k = fault_spec.fault_bus;
  const bool ground_fault = r.fault_type == FaultType::single_line_to_ground ||
                            r.fault_type == FaultType::double_line_to_ground;
  // Written as a negated >= so that a NaN impedance gives no note. The open-circuit value is of
  // the order of 1e10 and passes the 1e9 limit, while ordinary per-unit impedances stay far below
  // it.
  if (!ground_fault || !(modulus(data.seq_matrix_0.at(k, k)) >= kOpenCircuit)) return {};
  std::string note = "<p class=\"note\" data-k=\"ungrounded\">La barra " +
                     page_text(data.bus_name[k].view()) +
                     " no tiene camino a tierra en la red homopolar (Z0 es un circuito abierto): "
                     "no circula corriente homopolar";
  // With Z0 open, a single-phase fault has all three sequence networks in series and so carries no
  // current, whereas a double-phase fault to ground loses only its zero-sequence branch and keeps
  // the current between the two phases.
  note += r.fault_type == FaultType::single_line_to_ground
              ? ", y la falla monofásica no lleva corriente.</p>"
              : ", y la falla se comporta como una bifásica sin corriente a tierra.</p>";
  return note;
}

// `r` is null for a fault without a solution. The impedances come from the case, not from the
// results, so the diagram can still show them, with a text in place of each current.
std::string connection_figure(const CaseData& data, const FaultSpec& fault_spec, FaultType type,
                              const FaultResults* r) {
  const int k = fault_spec.fault_bus;
  ConnectionValues v;
  v.e = printed_prefault_voltage(data.prefault_voltage);
  v.z[0] = printed_impedance(data.seq_matrix_0.at(k, k));
  v.z[1] = printed_impedance(data.seq_matrix_1.at(k, k));
  v.z[2] = printed_impedance(data.seq_matrix_2.at(k, k));
  v.zf = printed_impedance(Complex{fault_spec.fault_r, fault_spec.fault_x});
  // The zeros for a null `r` only fill the array; the loop below does not print them.
  const Complex currents[3] = {r ? r->fault_i0 : Complex{}, r ? r->fault_i1 : Complex{},
                               r ? r->fault_i2 : Complex{}};
  for (int s = 0; s < 3; ++s) {
    v.current[s] = r ? polar_text(printed_fault_current(currents[s])) + " pu" : "sin solución";
  }
  return "<figure class=\"wide\">" + connection_diagram(type, v) +
         "<figcaption>Conexión de las redes de secuencia para la falla " +
         std::string(kTypeNames[static_cast<int>(type)]) + "</figcaption></figure>";
}

// Gives the values that the fault calculation starts from, printed with the same routines as the
// connection diagram, so that both show the same digits.
std::string fault_heading(const CaseData& data, const FaultSpec& fault_spec, FaultType type,
                          std::size_t number) {
  const int k = fault_spec.fault_bus;
  std::string h = "<h2>Falla " + std::to_string(number) + ": " +
                  std::string(kTypeNames[static_cast<int>(type)]) + " en la barra <span data-k=\"bus\">" +
                  page_text(data.bus_name[k].view()) + "</span></h2>";
  h += "<p>Impedancias de Thevenin: Z1 = " + printed_impedance(data.seq_matrix_1.at(k, k)) +
       " pu, Z2 = " + printed_impedance(data.seq_matrix_2.at(k, k)) +
       " pu, Z0 = " + printed_impedance(data.seq_matrix_0.at(k, k)) +
       " pu; impedancia de la falla Zf = " +
       printed_impedance(Complex{fault_spec.fault_r, fault_spec.fault_x}) + " pu; E = " +
       printed_prefault_voltage(data.prefault_voltage) + " pu.</p>";
  return h;
}

// The figures arrive as text and are only laid out here. Each heading serves twice, as the column
// title and, after "iec-", as the key of the cell below it, so headings must differ for the keys
// to be unique.
std::string rating_figures_table(const RatingFigureTexts& figures) {
  std::string t = "<table class=\"values\"><caption>Valores para dimensionar equipos (" +
                  escaped(figures.unit) + ")</caption><tr>";
  for (const auto& [heading, text] : figures.figures) t += "<th>" + escaped(heading) + "</th>";
  t += "</tr><tr>";
  for (const auto& [heading, text] : figures.figures) {
    t += "<td data-k=\"iec-" + escaped(heading) + "\">" + escaped(text) + "</td>";
  }
  t += "</tr></table>";
  return t;
}

// One loop fills both the table and the chart, so they list the same buses in the same order.
// Column titles, colour classes and series names all follow the order of FaultType and must change
// together with it.
std::string levels_section(const CaseData& data, const std::vector<BusFaultLevels>& levels,
                           const std::string& unit) {
  std::vector<BarGroup> groups;
  static constexpr std::string_view kClass[FAULT_TYPE_COUNT] = {"type-1", "type-2", "type-3",
                                                                "type-4"};
  std::string table =
      "<table class=\"values\"><tr><th>Barra</th><th>Trifásica</th><th>Bifásica</th>"
      "<th>Bif. a tierra</th><th>Monofásica</th></tr>";
  for (const BusFaultLevels& b : levels) {
    BarGroup g{page_text(data.bus_name[b.bus].view()), {}};
    table += "<tr><th>" + g.name + "</th>";
    for (int t = 0; t < FAULT_TYPE_COUNT; ++t) {
      // NaN marks a level that was not computed or is not finite: the chart gives it no height and
      // leaves it out of the scale, while its text still appears in the table and the tooltip.
      const double value = b.computed[t] && b.finite[t] ? b.current[t] : std::nan("");
      g.bars.push_back({value, b.text[t], std::string(kClass[t])});
      // Types are counted from 1 in the key: the single-phase level of bus 3, type index 3, is
      // "level-3-4".
      table += "<td data-k=\"level-" + std::to_string(b.bus) + "-" + std::to_string(t + 1) +
               "\">" + b.text[t] + "</td>";
    }
    table += "</tr>";
    groups.push_back(std::move(g));
  }
  table += "</table>";
  std::string s = "<section><h2>Corrientes de falla por barra (" + escaped(unit) + ")</h2>";
  // A least top of 0 lets the currents alone set the axis; if none is finite, the chart falls back
  // to an axis of 0 to 1.
  s += "<figure class=\"wide\">" +
       bar_chart("Corriente de falla de cada tipo en cada barra", groups,
                 {"Trifásica", "Bifásica", "Bif. tierra", "Monofásica"}, escaped(unit), 0.0) +
       "</figure>";
  s += "<details><summary>Tabla de corrientes de falla</summary>" + table + "</details>";
  s += "</section>";
  return s;
}

// The fill of each bus by its three-phase fault level, and the legend.
std::vector<std::string> level_fills(const CaseData& data,
                                     const std::vector<BusFaultLevels>& levels,
                                     const std::string& unit, std::string& legend) {
  // One entry more than there are buses, so that a bus number is its own index. Entry 0 stays
  // empty, as does the entry of a bus without a finite three-phase level.
  std::vector<std::string> fill(static_cast<std::size_t>(data.bus_rows()) + 1);
  constexpr int kThreePhase = static_cast<int>(FaultType::three_phase);
  // The limits start crossed over, so the first finite level replaces both, and limits still
  // crossed after the loop mean that there was none.
  double low = INFINITY;
  double high = -INFINITY;
  for (const BusFaultLevels& b : levels) {
    if (!b.computed[kThreePhase] || !b.finite[kThreePhase]) continue;
    low = std::min(low, b.current[kThreePhase]);
    high = std::max(high, b.current[kThreePhase]);
  }
  // No usable level: neither colours nor legend. A single level, or several equal ones, gives high
  // == low and goes on to be coloured.
  if (!(high >= low)) return fill;
  for (const BusFaultLevels& b : levels) {
    if (!b.computed[kThreePhase] || !b.finite[kThreePhase]) continue;
    // The band depends on the lowest and highest level of the whole network, which is why the
    // colours need a second pass once both are known.
    fill[static_cast<std::size_t>(b.bus)] =
        band_colour(level_band(b.current[kThreePhase], low, high));
  }
  legend = "<p class=\"legend\">Color de cada barra por su corriente de falla trifásica (" +
           escaped(unit) + "): ";
  // Each swatch is followed by the level at which its band starts, computed from the same low and
  // high as the fills, so the legend matches the buses.
  for (int band = 0; band < LEVEL_BANDS; ++band) {
    legend += "<span class=\"swatch\" style=\"background:" + std::string(band_colour(band)) +
              "\">&#160;</span> desde " +
              printed(static_cast<float>(band_floor(band, low, high)), 10, 3) + " ";
  }
  legend += "</p>";
  return fill;
}

// Buses are marked in one of two ways: coloured by fault level when levels exist, otherwise
// flagged as faulted. With levels present the `faulted` list is not used, so the flags all stay
// false.
std::string network_section(const CaseData& data, const std::vector<int>& faulted,
                            const std::vector<BusFaultLevels>& levels, const std::string& unit) {
  BusMarks marks;
  // Sized to be indexed by bus number from 1, with entry 0 unused.
  marks.faulted.assign(static_cast<std::size_t>(data.bus_rows()) + 1, false);
  std::string legend;
  if (!levels.empty()) {
    marks.fill = level_fills(data, levels, unit, legend);
  } else {
    for (const int bus : faulted) marks.faulted[static_cast<std::size_t>(bus)] = true;
  }
  std::string s = "<section><h2>Diagrama unifilar</h2>";
  // Two different failures get their own notes: a program without the diagram, and a diagram that
  // could not be drawn for this case. Either way the page goes on with its other sections.
  if (!one_line_diagram_available()) {
    s += "<p class=\"note\" data-k=\"no-diagram\">El diagrama unifilar no está disponible en "
         "esta versión del programa.</p>";
  } else if (const std::optional<std::string> svg = one_line_diagram(data, marks)) {
    // The legend is added only beside a drawn diagram, since its colours explain nothing without
    // one; it is empty when the buses are not coloured by level.
    s += "<figure class=\"diagram\">" + *svg + "</figure>" + legend;
  } else {
    s += "<p class=\"note\" data-k=\"no-diagram\">No se pudo trazar el diagrama unifilar.</p>";
  }
  s += "</section>";
  return s;
}

}  // namespace

// Renders one fault completely and keeps only the text and the bus number, so `results` and
// `figures` need not outlive the call. `figures` may be null, which leaves out the equipment
// rating table.
void FaultPage::add_fault(const CaseData& data, const FaultSpec& fault_spec,
                          const FaultResults& results, const RatingFigureTexts* figures) {
  // The type is taken from the fault specification, because it is needed for the heading and the
  // diagram even when there are no finite results.
  const FaultType type = computed_fault_type(fault_spec.fault_type);
  // The number is the count of stored sections plus one, so the first fault is 1. It is right only
  // while the section has not yet been appended, and the heading below relies on the same count.
  std::string s = "<section class=\"fault\" data-fault=\"" + std::to_string(sections_.size() + 1) +
                  "\">";
  s += fault_heading(data, fault_spec, type, sections_.size() + 1);
  // Without finite results only the reason and the connection diagram are shown; the tables,
  // phasors and bars would have no meaningful numbers to print.
  if (!results.results_finite) {
    s += no_solution_note(data, fault_spec, type);
    s += connection_figure(data, fault_spec, type, nullptr);
  } else {
    s += ungrounded_note(data, fault_spec, results);
    s += connection_figure(data, fault_spec, type, &results);
    s += "<div class=\"check\"><h3>Comprobación a mano</h3>";
    // Each line goes in as markup without escaping, so hand_check has to return text that is
    // already valid HTML.
    for (const std::string& line : hand_check(data, fault_spec, results)) {
      s += "<p class=\"formula\">" + line + "</p>";
    }
    s += "</div>";
    s += fault_currents_table(results);
    if (figures != nullptr) s += rating_figures_table(*figures);
    s += phasor_figures(fault_spec, results);
    s += "<figure class=\"wide\">" + voltage_bars(data, results) + "</figure>";
    s += bus_voltage_table(data, results);
  }
  s += "</section>";
  sections_.push_back(std::move(s));
  // A bus with several faults is kept once, in the order of first appearance; the list only
  // decides which buses the network diagram marks.
  if (std::find(faulted_buses_.begin(), faulted_buses_.end(), fault_spec.fault_bus) ==
      faulted_buses_.end()) {
    faulted_buses_.push_back(fault_spec.fault_bus);
  }
}

// Assembles the page from the stored sections without changing them, so it can be called again
// after more faults are added. The diagram, bus names and titles are read from `data` now, so it
// must be the case the faults were computed on.
std::string FaultPage::document(const CaseData& data) const {
  const std::string title = page_text(data.title_1.view());
  std::string d = "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n";
  d += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // A browser tab needs some name, so an untitled case shows the program's; the heading in the
  // body stays empty instead.
  d += "<title>" + (title.empty() ? std::string("kestro") : title) + "</title>\n";
  d += "<style>" + std::string(PAGE_STYLE) + "</style>\n</head>\n<body>\n";
  d += "<header><h1>" + title + "</h1><p>" + page_text(data.title_2.view()) + "</p><p>Caso " +
       page_text(data.case_file_name.view()) + ", informe " +
       page_text(data.report_file_name.view()) + ".</p></header>\n";
  d += "<main>\n";
  // The diagram comes first because it covers the whole network. It receives the levels too, since
  // their presence decides how the buses are marked.
  d += network_section(data, faulted_buses_, levels_, levels_unit_);
  if (!levels_.empty()) d += levels_section(data, levels_, levels_unit_);
  // Sections appear in the order the faults were added, which keeps their printed numbers
  // ascending.
  for (const std::string& s : sections_) d += s + "\n";
  d += "</main>\n</body>\n</html>\n";
  return d;
}

}  // namespace kestro
