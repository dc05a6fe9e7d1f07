#include "network/network_checks.h"

#include <string>
#include <string_view>

#include "network/sequence_matrices.h"
#include "data_error.h"

namespace kestro {

namespace {

const BusName kNeutral = BusName::from("NEUTRO");

// Rows of the element table in use; the case stage keeps the counts within
// the table, the clamp only keeps a bad count from reading past it.
int element_rows(const CaseData& data) {
  const int n = data.element_count();
  return n < MAX_ELEMENTS ? n : MAX_ELEMENTS;
}

// A name as the user wrote it, without its trailing blanks.
std::string shown(const BusName& name) {
  return std::string(name.view().substr(0, name.trimmed_length()));
}

// The element as the user finds it in the file: its kind, its number within
// its section and the names of its ends, e.g. "LA LINEA 2 (BARRA2-BARRA3)".
std::string branch_label(const char* kind, int number, const CaseData& data, int k) {
  return std::string(kind) + " " + std::to_string(number) + " (" + shown(data.from_name[k]) + "-" +
         shown(data.to_name[k]) + ")";
}

std::string generator_label(int number, const CaseData& data, int k) {
  return "EL GENERADOR " + std::to_string(number) + " (" + shown(data.from_name[k]) + ")";
}

constexpr const char* kNoPositive = ": IMPEDANCIA DE SECUENCIA POSITIVA NULA";
constexpr const char* kNoZero = ": IMPEDANCIA DE SECUENCIA HOMOPOLAR NULA";
constexpr const char* kAtNeutral = ": NO PUEDE CONECTARSE A NEUTRO";

// What keeps a line or transformer out of the matrices, or "" when nothing
// does: an end at the reference node has no row, and a zero impedance has
// no admittance.
std::string branch_fault(const CaseData& data, int k, const std::string& label, bool zero_used) {
  if (data.from_name[k] == kNeutral || data.to_name[k] == kNeutral) return label + kAtNeutral;
  if (is_zero(data.z1[k])) return label + kNoPositive;
  if (zero_used && is_zero(data.z0[k])) return label + kNoZero;
  return {};
}

std::string element_fault(const CaseData& data) {
  const int first_transformer = data.line_count + 1;
  const int first_generator = first_transformer + data.transformer_count;
  for (int k = 1; k < first_transformer && k <= element_rows(data); ++k) {
    std::string fault = branch_fault(data, k, branch_label("LA LINEA", k, data, k), true);
    if (!fault.empty()) return fault;
  }
  for (int k = first_transformer; k < first_generator && k <= element_rows(data); ++k) {
    const std::string label =
        branch_label("EL TRANSFORMADOR", k - first_transformer + 1, data, k);
    std::string fault = branch_fault(data, k, label, zero_sequence_enters(data.conn_from[k], data.conn_to[k]));
    if (!fault.empty()) return fault;
  }
  for (int k = first_generator; k <= element_rows(data); ++k) {
    // A generator stands between its bus and the reference node; a grounded
    // wye machine needs a zero-sequence impedance for its path to ground.
    const std::string label = generator_label(k - first_generator + 1, data, k);
    if (data.from_name[k] == kNeutral) return label + kAtNeutral;
    if (data.conn_from[k] == GROUNDED_WYE && is_zero(data.z0[k])) return label + kNoZero;
  }
  return {};
}

// The buses of the case: every distinct end name other than "NEUTRO", in
// the order in which the numbering meets them (first ends, then second
// ends), each once.
struct BusList {
  BusName names[2 * MAX_ELEMENTS];
  int count = 0;

  // Index of `name` in the list, or -1.
  int find(const BusName& name) const {
    for (int s = 0; s < count; ++s) {
      if (names[s] == name) return s;
    }
    return -1;
  }
  void note(const BusName& name) {
    if (!(name == kNeutral) && find(name) < 0) names[count++] = name;
  }
};

BusList bus_list(const CaseData& data) {
  BusList buses;
  for (int k = 1; k <= element_rows(data); ++k) buses.note(data.from_name[k]);
  for (int k = 1; k <= element_rows(data); ++k) buses.note(data.to_name[k]);
  return buses;
}

// A bus that no chain of lines and transformers joins to a generator with
// an impedance in that sequence has no path to the reference node: the
// network's admittance matrix is singular and it has no impedance matrix.
// (The elimination would rarely meet an exact zero pivot there; rounding
// usually leaves a tiny one and impedances of no meaning.)  Returns the
// first such bus, or -1.  The zero sequence is not tested: a bus cut off
// from ground there is a physical possibility (an ungrounded section), and
// the assembly gives an isolated one its own small admittance.
int bus_without_source(const CaseData& data, const BusList& buses, const Complex* source_z) {
  bool reached[2 * MAX_ELEMENTS] = {};
  const int first_generator = data.line_count + data.transformer_count + 1;
  for (int k = first_generator; k <= element_rows(data); ++k) {
    const int b = buses.find(data.from_name[k]);
    if (b >= 0 && !is_zero(source_z[k])) reached[b] = true;
  }
  // Spread along the branches until nothing changes; the tables are small.
  for (bool spread = true; spread;) {
    spread = false;
    for (int k = 1; k < first_generator && k <= element_rows(data); ++k) {
      const int d = buses.find(data.from_name[k]);
      const int e = buses.find(data.to_name[k]);
      if (d < 0 || e < 0 || reached[d] == reached[e]) continue;
      reached[d] = reached[e] = true;
      spread = true;
    }
  }
  for (int b = 0; b < buses.count; ++b) {
    if (!reached[b]) return b;
  }
  return -1;
}

std::string network_fault(const CaseData& data) {
  if (data.generator_count < 1) return "EL CASO NO TIENE GENERADORES";
  std::string fault = element_fault(data);
  if (!fault.empty()) return fault;
  const BusList buses = bus_list(data);
  if (buses.count != data.bus_count) {
    return "EL CASO TIENE " + std::to_string(buses.count) +
           " BARRAS DISTINTAS Y EL ENCABEZADO DECLARA " + std::to_string(data.bus_count);
  }
  // Lines and transformers carry the same impedance in both sequences;
  // generators may differ (a zero z2 leaves a machine out of the negative
  // sequence).
  const struct {
    const Complex* source_z;
    const char* sequence;
  } sequences[] = {{data.z1, "POSITIVA"}, {data.z2, "NEGATIVA"}};
  for (const auto& s : sequences) {
    const int b = bus_without_source(data, buses, s.source_z);
    if (b >= 0) {
      return "LA BARRA " + shown(buses.names[b]) + " NO TIENE CAMINO A UN GENERADOR EN SECUENCIA " +
             s.sequence;
    }
  }
  return {};
}

}  // namespace

bool check_network(RecordIo& io, const CaseData& data) {
  const std::string fault = network_fault(data);
  if (fault.empty()) return true;
  write_data_error(io, fault);
  return false;
}

}  // namespace kestro
