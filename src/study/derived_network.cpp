#include "study/derived_network.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "network/bus_numbering.h"
#include "network/inversion_accuracy.h"
#include "network/network_checks.h"
#include "network/sequence_inversion.h"
#include "network/sequence_matrices.h"
#include "study/large_case.h"

namespace kestro {

namespace {

bool is_out(const NetworkChange& change, int k) {
  return std::find(change.out.begin(), change.out.end(), k) != change.out.end();
}

// The new bus's name made by `name_with(mark)` with the first mark that
// gives a name the case does not have (nor the reference node's): the
// marks stand where the name says what the bus is ("25%AT1", "25#AT1").
template <class NameWith>
BusName distinct_name(const CaseData& data, std::string_view marks, NameWith name_with) {
  BusName name{};
  for (const char mark : marks) {
    name = BusName::from(name_with(mark));
    if (!(name == NEUTRAL_NAME) && data.bus_named(name) == 0) return name;
  }
  return name;
}

// The marks of the new bus's name, its own first.
constexpr std::string_view kSplitMarks = "%#+=~^";
constexpr std::string_view kOpenEndMarks = "*#+=~^";

// A bus name in `room` characters: whole when it fits, otherwise its
// first characters and the digits it ends in, which tell buses of one
// series apart ("BARRA2" in three: "BA2"; "NODO12": "N12").
std::string name_cut_to(const BusName& name, std::size_t room) {
  const std::string_view whole = name.trimmed();
  if (whole.size() <= room) return std::string(whole);
  std::size_t digits = 0;
  while (digits < whole.size() && digits + 1 < room) {
    const char c = whole[whole.size() - 1 - digits];
    if (c < '0' || c > '9') break;
    ++digits;
  }
  std::string cut(whole.substr(0, room - digits));
  cut += whole.substr(whole.size() - digits);
  return cut;
}

// How the buses of the case are joined once the change is made.
struct Topology {
  // The branches in service as pairs of bus numbers of the case, the new
  // bus (if any) numbered bus_rows() + 1.
  std::vector<std::pair<int, int>> branches;
  // The buses of the generators in service with an impedance in the
  // positive and in the negative sequence.
  std::vector<int> positive_sources;
  std::vector<int> negative_sources;
};

Topology topology_of(const CaseData& data, const NetworkChange& change) {
  Topology t;
  const int point = data.bus_rows() + 1;
  for (const int k : data.branch_range()) {
    if (is_out(change, k)) continue;
    const int d = data.from_bus[k];
    const int e = data.to_bus[k];
    if (k == change.split_line) {
      t.branches.emplace_back(d, point);
      t.branches.emplace_back(point, e);
    } else if (k == change.opened_line) {
      t.branches.emplace_back(change.open_at_second_end ? d : point,
                              change.open_at_second_end ? point : e);
    } else {
      t.branches.emplace_back(d, e);
    }
  }
  for (const int k : data.generator_range()) {
    if (is_out(change, k)) continue;
    if (!is_zero(data.z1[k])) t.positive_sources.push_back(data.from_bus[k]);
    if (!is_zero(data.z2[k])) t.negative_sources.push_back(data.from_bus[k]);
  }
  return t;
}

// The buses 1..count reached from `sources` along `branches`.
std::vector<bool> reached_buses(const Topology& t, const std::vector<int>& sources, int count) {
  std::vector<bool> reached(static_cast<std::size_t>(count) + 1, false);
  for (const int b : sources) {
    if (b >= 1 && b <= count) reached[static_cast<std::size_t>(b)] = true;
  }
  for (bool spread = true; spread;) {
    spread = false;
    for (const auto& [d, e] : t.branches) {
      if (d < 1 || e < 1 || d > count || e > count) continue;
      const auto i = static_cast<std::size_t>(d);
      const auto j = static_cast<std::size_t>(e);
      if (reached[i] == reached[j]) continue;
      reached[i] = reached[j] = true;
      spread = true;
    }
  }
  return reached;
}

// The element rows of the derived network, copied whole from the case:
// the elements out of service left out, the split line as two rows (the
// part at its first end, then the part at its second end, both through
// the new bus), the line of a line-end fault turned from its open end to
// the new bus.  The header's counts follow.
void copy_rows(const CaseData& data, const NetworkChange& change, const BusName& point,
               CaseData& derived) {
  int row = 0;
  int counts[3] = {};
  const ElementRange kinds[3] = {data.line_range(), data.transformer_range(),
                                 data.generator_range()};
  for (int kind = 0; kind < 3; ++kind) {
    for (const int k : kinds[kind]) {
      if (is_out(change, k)) continue;
      copy_element(derived, ++row, data, k);
      ++counts[kind];
      if (k == change.opened_line) {
        (change.open_at_second_end ? derived.to_name[row] : derived.from_name[row]) = point;
      }
      if (k != change.split_line) continue;
      // The first end's part first: x·z when x is measured from it.
      const auto parts = [&](Complex z) {
        const SplitImpedance s = split_impedance(z, change.fraction);
        return change.from_second_end ? SplitImpedance{s.far, s.near} : s;
      };
      const SplitImpedance z0 = parts(data.z0[k]);
      const SplitImpedance z1 = parts(data.z1[k]);
      const SplitImpedance z2 = parts(data.z2[k]);
      // A line's shunt susceptance is spread along it like its impedance:
      // each part takes its share, half at each of its ends.
      const SplitImpedance b1 = parts(Complex{data.b1[k], 0.0f});
      const SplitImpedance b0 = parts(Complex{data.b0[k], 0.0f});
      derived.to_name[row] = point;
      derived.z0[row] = z0.near;
      derived.z1[row] = z1.near;
      derived.z2[row] = z2.near;
      derived.b1[row] = b1.near.re;
      derived.b0[row] = b0.near.re;
      copy_element(derived, ++row, data, k);
      ++counts[kind];
      derived.from_name[row] = point;
      derived.z0[row] = z0.far;
      derived.z1[row] = z1.far;
      derived.z2[row] = z2.far;
      derived.b1[row] = b1.far.re;
      derived.b0[row] = b0.far.re;
    }
  }
  derived.line_count = counts[0];
  derived.transformer_count = counts[1];
  derived.generator_count = counts[2];
  const bool new_bus = change.split_line != 0 || change.opened_line != 0;
  derived.bus_count = data.bus_count + (new_bus ? 1 : 0);
}

// The refusal of a derived network with a singular sequence matrix.
std::optional<Refusal> singular_refusal(const SingularNetworks& singular) {
  if (!singular.positive && !singular.negative && !singular.zero) return std::nullopt;
  return Refusal{Refusal::Reason::kSingularNetwork,
                 "UNA MATRIZ DE ADMITANCIA NODAL DE LA RED ES SINGULAR: NO SE PUEDE INVERTIR"};
}

// The network stage on the derived network, listing nothing.
std::optional<Refusal> prepare_quietly(CaseData& derived) {
  if (std::optional<Refusal> refusal = network_refusal(derived)) return refusal;
  number_buses(derived);
  assemble_sequence_matrices(derived);
  if (std::optional<Refusal> refusal = singular_refusal(invert_sequence_matrices(derived))) {
    return refusal;
  }
  return inexact_network(derived);
}

// The same on the factorised network: there is no single-precision
// inversion whose accuracy needs a check.
std::optional<Refusal> factorise_quietly(CaseData& derived, FactorisedNetwork& network) {
  if (std::optional<Refusal> refusal = factorised_network_refusal(derived)) return refusal;
  number_buses(derived);
  return singular_refusal(network.factorise(derived));
}


}  // namespace

BusName fault_point_name(const CaseData& data, const NetworkChange& change, long double percent) {
  if (change.split_line != 0) {
    const int k = change.split_line;
    const BusName& near = change.from_second_end ? data.to_name[k] : data.from_name[k];
    const std::string whole = std::to_string(std::llround(percent));
    const std::string end = name_cut_to(near, BUS_NAME_LENGTH - whole.size() - 1);
    return distinct_name(data, kSplitMarks, [&](char mark) { return whole + mark + end; });
  }
  const int k = change.opened_line;
  const BusName& open = change.open_at_second_end ? data.to_name[k] : data.from_name[k];
  const std::string end = name_cut_to(open, BUS_NAME_LENGTH - 1);
  return distinct_name(data, kOpenEndMarks, [&](char mark) { return end + mark; });
}

SplitImpedance split_impedance(Complex z, long double fraction) {
  const Wide whole(z);
  return {(fraction * whole).stored(), ((1.0L - fraction) * whole).stored()};
}

std::vector<BusName> buses_cut_off(const CaseData& data, const NetworkChange& change) {
  const Topology t = topology_of(data, change);
  const int count = data.bus_rows() + 1;
  const std::vector<bool> positive = reached_buses(t, t.positive_sources, count);
  const std::vector<bool> negative = reached_buses(t, t.negative_sources, count);
  std::vector<BusName> cut;
  for (int n = 1; n <= data.bus_rows(); ++n) {
    const auto b = static_cast<std::size_t>(n);
    if (!positive[b] || !negative[b]) cut.push_back(data.bus_name[n]);
  }
  return cut;
}

std::vector<int> elements_between(const CaseData& data, ElementRange range, const BusName& a,
                                  const BusName& b) {
  std::vector<int> found;
  const bool at_bus = b == NEUTRAL_NAME;
  for (const int k : range) {
    const bool there = at_bus ? data.from_name[k] == a
                              : (data.from_name[k] == a && data.to_name[k] == b) ||
                                    (data.from_name[k] == b && data.to_name[k] == a);
    if (there) found.push_back(k);
  }
  return found;
}

std::string element_words(const CaseData& data, int k, bool capitals) {
  const bool generator = data.generator_range().contains(k);
  const bool line = data.line_range().contains(k);
  const ElementRange range = generator ? data.generator_range()
                             : line    ? data.line_range()
                                       : data.transformer_range();
  const BusName second = generator ? BusName::from(NEUTRAL_NAME) : data.to_name[k];
  const std::vector<int> circuits = elements_between(data, range, data.from_name[k], second);
  std::string words = generator ? "generador " : line ? "linea " : "transformador ";
  words += data.from_name[k].trimmed();
  if (!generator) {
    words += ' ';
    words += data.to_name[k].trimmed();
  }
  if (circuits.size() > 1) {
    const auto at = std::find(circuits.begin(), circuits.end(), k) - circuits.begin();
    words += generator ? " " : " circuito ";
    words += std::to_string(at + 1);
  }
  if (capitals) {
    // The words only: the bus names stay as the case writes them.
    for (const std::string_view word : {"generador", "linea", "transformador", "circuito"}) {
      const std::size_t at = words.find(word);
      if (at == std::string::npos) continue;
      for (std::size_t i = at; i < at + word.size(); ++i) {
        words[i] = static_cast<char>(words[i] - 'a' + 'A');
      }
    }
  }
  return words;
}

std::vector<std::string> network_note(const CaseData& data, const NetworkChange& change,
                                      std::string_view percent, const BusName& point) {
  std::vector<std::string> note;
  if (change.split_line != 0) {
    const int k = change.split_line;
    const BusName& near = change.from_second_end ? data.to_name[k] : data.from_name[k];
    std::string text = "RED DE LA FALLA: ";
    text += element_words(data, k, true);
    text += " PARTIDA AL ";
    text += percent;
    text += "% DESDE ";
    text += near.trimmed();
    text += " EN LA BARRA ";
    text += point.trimmed();
    note.push_back(text);
  }
  if (change.opened_line != 0) {
    const int k = change.opened_line;
    const BusName& open = change.open_at_second_end ? data.to_name[k] : data.from_name[k];
    std::string text = "RED DE LA FALLA: ";
    text += element_words(data, k, true);
    text += " ABIERTA EN ";
    text += open.trimmed();
    text += ", SU EXTREMO EN LA BARRA ";
    text += point.trimmed();
    note.push_back(text);
  }
  for (const int k : change.out) {
    note.push_back("FUERA DE SERVICIO: " + element_words(data, k, true));
  }
  return note;
}

std::optional<Refusal> derive_network(const CaseData& data, const NetworkChange& change,
                                      const BusName& point, bool factorise, CaseData& derived,
                                      FactorisedNetwork& network, bool& factorised) {
  factorised = false;
  const bool new_bus = change.split_line != 0 || change.opened_line != 0;
  if (new_bus && data.bus_rows() >= MAX_BUSES) {
    return Refusal{Refusal::Reason::kCaseData,
                   "EL PUNTO DE FALLA SERIA LA BARRA " + std::to_string(MAX_BUSES + 1) +
                       " Y EL CASO YA TIENE EL MAXIMO DE " + std::to_string(MAX_BUSES)};
  }
  if (change.split_line != 0 && data.element_rows() >= MAX_ELEMENTS) {
    return Refusal{Refusal::Reason::kCaseData,
                   "LA LINEA PARTIDA SERIA EL ELEMENTO " + std::to_string(MAX_ELEMENTS + 1) +
                       " Y EL CASO YA TIENE EL MAXIMO DE " + std::to_string(MAX_ELEMENTS)};
  }
  derived = data;
  copy_rows(data, change, point, derived);
  // Numbered and assembled anew: the bus table and the matrices start empty.
  std::memset(derived.bus_name, 0, sizeof derived.bus_name);
  for (SequenceMatrix* m : {&derived.seq_matrix_0, &derived.seq_matrix_1, &derived.seq_matrix_2}) {
    std::memset(m->entries, 0, sizeof m->entries);
  }
  factorised = runs_on_factorised_network(derived, factorise);
  return factorised ? factorise_quietly(derived, network) : prepare_quietly(derived);
}

}  // namespace kestro
