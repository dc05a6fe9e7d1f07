#include "network/network_checks.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "network/sequence_matrices.h"
#include "model/data_error.h"

namespace kestro {

namespace {

// A name as the user wrote it, without its trailing blanks.
std::string shown(const BusName& name) {
  return std::string(name.trimmed());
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

constexpr const char* kAtNeutral = ": NO PUEDE CONECTARSE A NEUTRO";
constexpr const char* kSelfLoop = ": SUS DOS EXTREMOS SON LA MISMA BARRA";

// The messages for the impedance of one sequence: a zero one, and one
// that is not a finite number or whose admittance is beyond what the
// matrices hold (so small that 1/z comes near the single-precision range).
struct SequenceTexts {
  const char* zero;
  const char* out_of_range;
};
constexpr SequenceTexts kPositive{": IMPEDANCIA DE SECUENCIA POSITIVA NULA",
                                  ": IMPEDANCIA POSITIVA FUERA DE RANGO"};
// Only a generator has a negative-sequence impedance of its own, and a zero
// one leaves it out of that sequence.
constexpr SequenceTexts kNegative{nullptr, ": IMPEDANCIA NEGATIVA FUERA DE RANGO"};
constexpr SequenceTexts kZero{": IMPEDANCIA DE SECUENCIA HOMOPOLAR NULA",
                              ": IMPEDANCIA HOMOPOLAR FUERA DE RANGO"};

bool is_finite(Complex z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// The largest part of a branch admittance the matrices take: a matrix entry
// is the sum of the admittances of at most MAX_ELEMENTS elements (one end
// of each at its bus), so that no sum of them, rounded at every step, can
// pass the single-precision range and show as an infinity in the listing.
constexpr float kLargestAdmittance = std::numeric_limits<float>::max() / (MAX_ELEMENTS + 1);

bool admittance_fits(Complex z) {
  const Complex y = admittance(z);
  return std::fabs(y.re) <= kLargestAdmittance && std::fabs(y.im) <= kLargestAdmittance;
}

// What keeps impedance z of one sequence out of the matrices, or nullptr.
// A value that is not finite is refused wherever it stands; one that is
// stamped needs an admittance within the range the matrices hold (a
// comparison that a NaN fails).
const char* impedance_fault(Complex z, bool stamped, const SequenceTexts& texts) {
  if (!is_finite(z)) return texts.out_of_range;
  if (!stamped) return nullptr;
  if (is_zero(z)) return texts.zero;
  if (!admittance_fits(z)) return texts.out_of_range;
  return nullptr;
}

// A transformer winding is a grounded wye, an isolated wye or a delta;
// anything else (a code moved by one column, a letter mistyped) would be
// taken for none of them.  Returns the complaint, naming the code as read
// and its columns in the record, or "".
std::string connection_fault(const ConnectionCode& code, const char* columns) {
  if (code == GROUNDED_WYE || code == ISOLATED_WYE || code == DELTA) return {};
  return ": CONEXION '" + std::string(code.view()) + "' INVALIDA, COLUMNAS " + columns;
}

// What keeps the ends of a line or transformer out of the matrices, or
// nullptr: an end at the reference node has no row, and a branch from a bus
// to itself joins nothing.
const char* ends_fault(const CaseData& data, int k) {
  if (data.from_name[k] == NEUTRAL_NAME || data.to_name[k] == NEUTRAL_NAME) return kAtNeutral;
  if (data.from_name[k] == data.to_name[k]) return kSelfLoop;
  return nullptr;
}

// Lines and transformers carry z1 in the positive and the negative
// sequence; z0 enters where the windings let zero-sequence current through.
const char* branch_impedance_fault(const CaseData& data, int k, bool zero_used) {
  if (const char* fault = impedance_fault(data.z1[k], true, kPositive)) return fault;
  return impedance_fault(data.z0[k], zero_used, kZero);
}

std::string line_fault(const CaseData& data, int k) {
  const char* fault = ends_fault(data, k);
  if (fault == nullptr) fault = branch_impedance_fault(data, k, true);
  if (fault == nullptr) return {};
  return branch_label("LA LINEA", k, data, k) + fault;
}

std::string transformer_fault(const CaseData& data, int k) {
  const int number = k - data.transformer_range().first + 1;
  const std::string label = branch_label("EL TRANSFORMADOR", number, data, k);
  if (const char* fault = ends_fault(data, k)) return label + fault;
  std::string code_fault = connection_fault(data.conn_from[k], "14-15");
  if (code_fault.empty()) code_fault = connection_fault(data.conn_to[k], "17-18");
  if (!code_fault.empty()) return label + code_fault;
  const bool zero_used = zero_sequence_enters(data.conn_from[k], data.conn_to[k]);
  if (const char* fault = branch_impedance_fault(data, k, zero_used)) return label + fault;
  return {};
}

// A generator stands between its bus and the reference node.  A zero z1 or
// z2 leaves the machine out of that sequence; a grounded wye machine needs
// a zero-sequence impedance for its path to ground.
std::string generator_fault(const CaseData& data, int k) {
  const int number = k - data.generator_range().first + 1;
  const std::string label = generator_label(number, data, k);
  if (data.from_name[k] == NEUTRAL_NAME) return label + kAtNeutral;
  const Complex z1 = data.z1[k];
  const Complex z2 = data.z2[k];
  if (const char* fault = impedance_fault(z1, !is_zero(z1), kPositive)) return label + fault;
  if (const char* fault = impedance_fault(z2, !is_zero(z2), kNegative)) return label + fault;
  const bool grounded = data.conn_from[k] == GROUNDED_WYE;
  if (const char* fault = impedance_fault(data.z0[k], grounded, kZero)) return label + fault;
  return {};
}

// The first element that cannot enter the matrices, lines first, then
// transformers, then generators.
std::string element_fault(const CaseData& data) {
  const struct {
    ElementRange range;
    std::string (*fault_of)(const CaseData&, int);
  } kinds[] = {{data.line_range(), line_fault},
               {data.transformer_range(), transformer_fault},
               {data.generator_range(), generator_fault}};
  for (const auto& kind : kinds) {
    for (const int k : kind.range) {
      std::string fault = kind.fault_of(data, k);
      if (!fault.empty()) return fault;
    }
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
    if (!(name == NEUTRAL_NAME) && find(name) < 0) names[count++] = name;
  }
};

BusList bus_list(const CaseData& data) {
  BusList buses;
  for (int k = 1; k <= data.element_rows(); ++k) buses.note(data.from_name[k]);
  for (int k = 1; k <= data.element_rows(); ++k) buses.note(data.to_name[k]);
  return buses;
}

// A bus that no chain of lines and transformers joins to a generator with
// an impedance in that sequence has no path to the reference node: the
// network's admittance matrix is singular and it has no impedance matrix.
// (The elimination would rarely meet an exact zero pivot there; rounding
// usually leaves a tiny one and impedances of no meaning.)  Returns the
// first such bus, or -1.  The zero sequence is not tested: a bus cut off
// from ground there is a physical possibility (the delta side of a
// transformer), which the assembly (for a lone bus) and the inversion (for
// an ungrounded section of several) treat as an open circuit.
int bus_without_source(const CaseData& data, const BusList& buses, const Complex* source_z) {
  bool reached[2 * MAX_ELEMENTS] = {};
  for (const int k : data.generator_range()) {
    const int b = buses.find(data.from_name[k]);
    if (b >= 0 && !is_zero(source_z[k])) reached[b] = true;
  }
  // Spread along the branches until nothing changes; the tables are small.
  for (bool spread = true; spread;) {
    spread = false;
    for (const int k : data.branch_range()) {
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

std::optional<Refusal> check_network(RecordIo& io, const CaseData& data) {
  std::string fault = network_fault(data);
  if (fault.empty()) return std::nullopt;
  write_data_error(io, fault);
  return Refusal{Refusal::Reason::kCaseData, std::move(fault)};
}

}  // namespace kestro
