#include "network/network_checks.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "network/sequence_matrices.h"
#include "model/data_error.h"
#include "model/element_shift.h"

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

// A winding of a three-winding unit, by the unit's number and the bus of
// the winding: "EL DEVANADO 2 DEL TRAFO DE TRES DEVANADOS 1 (B33)".
std::string winding_label(const CaseData& data, int k) {
  return "EL DEVANADO " + std::to_string(data.winding_of(k)) + " DEL TRAFO DE TRES DEVANADOS " +
         std::to_string(data.unit_of_winding(k)) + " (" + shown(data.to_name[k]) + ")";
}

std::string generator_label(int number, const CaseData& data, int k) {
  return "EL GENERADOR " + std::to_string(number) + " (" + shown(data.from_name[k]) + ")";
}

// The number of element k within its section.
int number_in_section(const CaseData& data, int k) {
  if (data.line_range().contains(k)) return k;
  if (data.transformer_range().contains(k)) return k - data.transformer_range().first + 1;
  return k - data.generator_range().first + 1;
}

// How the messages name the kind of element k: with its article ("LA
// LINEA") and after "of" ("DE LA LINEA", "DEL TRANSFORMADOR").
struct KindNames {
  const char* with_article;
  const char* after_of;
};
KindNames kind_names(const CaseData& data, int k) {
  if (data.line_range().contains(k)) return {"LA LINEA", "DE LA LINEA"};
  if (data.transformer_range().contains(k)) return {"EL TRANSFORMADOR", "DEL TRANSFORMADOR"};
  return {"EL GENERADOR", "DEL GENERADOR"};
}

// Element k with the names of its ends, as the other messages show it.
std::string element_label(const CaseData& data, int k) {
  const int number = number_in_section(data, k);
  if (data.generator_range().contains(k)) return generator_label(number, data, k);
  if (data.is_winding(k)) return winding_label(data, k);
  return branch_label(kind_names(data, k).with_article, number, data, k);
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
// is the sum of the admittances of at most DENSE_MAX_ELEMENTS elements (one end
// of each at its bus), so that no sum of them, rounded at every step, can
// pass the single-precision range and show as an infinity in the listing.
constexpr float kLargestAdmittance = std::numeric_limits<float>::max() / (DENSE_MAX_ELEMENTS + 1);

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
  const std::string label = data.is_winding(k) ? winding_label(data, k)
                                                : branch_label("EL TRANSFORMADOR", number, data, k);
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
  std::vector<BusName> names;
  std::unordered_map<std::uint64_t, int> index;  // by bus_key
  int count = 0;

  // Index of `name` in the list, or -1.
  int find(const BusName& name) const {
    const auto found = index.find(bus_key(name));
    return found == index.end() ? -1 : found->second;
  }
  void note(const BusName& name) {
    if (name == NEUTRAL_NAME) return;
    if (index.emplace(bus_key(name), count).second) {
      names.push_back(name);
      ++count;
    }
  }
};

BusList bus_list(const CaseData& data) {
  BusList buses;
  buses.index.reserve(static_cast<std::size_t>(data.bus_rows()) + 1);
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
  const auto count = static_cast<std::size_t>(buses.count);
  std::vector<char> reached(count, 0);
  std::vector<int> to_visit;
  for (const int k : data.generator_range()) {
    const int b = buses.find(data.from_name[k]);
    if (b >= 0 && !is_zero(source_z[k]) && reached[b] == 0) {
      reached[b] = 1;
      to_visit.push_back(b);
    }
  }
  // The branches of every bus, then a walk from the sources along them.
  std::vector<int> first_at(count + 1, 0);
  std::vector<std::pair<int, int>> ends;
  for (const int k : data.branch_range()) {
    const int d = buses.find(data.from_name[k]);
    const int e = buses.find(data.to_name[k]);
    if (d < 0 || e < 0) continue;
    ends.emplace_back(d, e);
    ++first_at[d + 1];
    ++first_at[e + 1];
  }
  for (std::size_t b = 1; b <= count; ++b) first_at[b] += first_at[b - 1];
  std::vector<int> fill(first_at.begin(), first_at.end() - 1);
  std::vector<int> neighbour(static_cast<std::size_t>(first_at[count]));
  for (const auto& [d, e] : ends) {
    neighbour[fill[d]++] = e;
    neighbour[fill[e]++] = d;
  }
  while (!to_visit.empty()) {
    const int b = to_visit.back();
    to_visit.pop_back();
    for (int i = first_at[b]; i < first_at[b + 1]; ++i) {
      if (reached[neighbour[i]] == 0) {
        reached[neighbour[i]] = 1;
        to_visit.push_back(neighbour[i]);
      }
    }
  }
  for (int b = 0; b < buses.count; ++b) {
    if (reached[b] == 0) return b;
  }
  return -1;
}

// Why a case cannot be computed: the detail line of the message and, when
// one line of the screen cannot say it all, the line that follows it.
struct CaseFault {
  std::string detail;
  std::string more;  // "" when the detail says everything
};

// A name beyond the first bus_count that the numbering meets is no bus of
// the case: it is refused naming the element and the line of the file
// where the numbering meets it first, which is where a misspelt name
// stands.  The walk is that of the numbering (the first generator's bus,
// then the first ends, then the second ends); bus_count is at least 1.
CaseFault stray_bus_fault(const CaseData& data) {
  std::unordered_set<std::uint64_t> taken;
  int count = 0;
  // Whether `name` is the first name beyond the buses of the case.
  const auto beyond_the_buses = [&](const BusName& name) {
    if (name == NEUTRAL_NAME) return false;
    if (taken.contains(bus_key(name))) return false;
    if (count >= data.bus_count || count >= MAX_BUSES) return true;
    taken.insert(bus_key(name));
    ++count;
    return false;
  };
  const auto fault = [&](int k, const BusName& name) {
    const std::string element =
        data.is_winding(k) ? "DEL DEVANADO " + std::to_string(data.winding_of(k)) +
                                 " DEL TRAFO DE TRES DEVANADOS " +
                                 std::to_string(data.unit_of_winding(k))
                           : kind_names(data, k).after_of + std::string(" ") +
                                 std::to_string(number_in_section(data, k));
    return CaseFault{"LA BARRA '" + shown(name) + "' " + element + " (LINEA " +
                         std::to_string(data.record_line(k)) + " DEL ARCHIVO) NO EXISTE",
                     "UNA BARRA DEBE ESTAR ENTRE LOS PRIMEROS NB = " +
                         std::to_string(data.bus_count) + " NOMBRES DEL CASO"};
  };
  const int first_generator = data.generator_range().first;
  if (beyond_the_buses(data.from_name[first_generator])) {
    return fault(first_generator, data.from_name[first_generator]);
  }
  for (int k = 1; k <= data.element_rows(); ++k) {
    if (beyond_the_buses(data.from_name[k])) return fault(k, data.from_name[k]);
  }
  for (int k = 1; k <= data.element_rows(); ++k) {
    if (beyond_the_buses(data.to_name[k])) return fault(k, data.to_name[k]);
  }
  return {};
}

// Around every loop of the network the phase shifts of its elements must
// add up to a whole turn: otherwise a bus would have one angle along one
// path from the faulted bus and another along the other, and the results
// would show a step that no element makes.  A loop that does not close is
// always a wrong winding code in the case.
//
// The buses are gathered into trees, element by element in the order of
// the file, each bus holding its angle relative to the one it was joined
// to; an element whose two ends already share a tree closes a loop, and
// its own shift must equal the difference of the angles its ends already
// have.  Each element brings its own shift (shift_degrees).  Every element
// between two buses joins them, a generator with a second end other than
// NEUTRO too (with no shift), as the walk that turns the buses for a fault
// follows them.
CaseFault loop_shift_fault(const CaseData& data, const BusList& buses) {
  const auto count = static_cast<std::size_t>(buses.count);
  std::vector<int> joined_to(count);
  std::vector<int> angle_there(count, 0);  // degrees, relative to the bus joined to
  for (int b = 0; b < buses.count; ++b) joined_to[b] = b;
  // The root of bus b's tree, and b's angle relative to it.  Every bus met
  // on the way is joined to the root directly, with its angle relative to
  // it, so that long chains are walked once.
  const auto root_of = [&](int b, int& angle) {
    int root = b;
    long long sum = 0;
    while (joined_to[root] != root) {
      sum += angle_there[root];
      root = joined_to[root];
    }
    angle = reduced_degrees(sum);
    long long left = sum;
    while (joined_to[b] != b) {
      const int next = joined_to[b];
      const int step = angle_there[b];
      angle_there[b] = reduced_degrees(left);
      joined_to[b] = root;
      left -= step;
      b = next;
    }
    return root;
  };
  for (int k = 1; k <= data.element_rows(); ++k) {
    const int d = buses.find(data.from_name[k]);
    const int e = buses.find(data.to_name[k]);
    if (d < 0 || e < 0 || d == e) continue;
    const int shift = shift_degrees(data, k);
    int at_d = 0;
    int at_e = 0;
    const int root_d = root_of(d, at_d);
    const int root_e = root_of(e, at_e);
    if (root_d != root_e) {
      joined_to[root_e] = root_d;
      angle_there[root_e] = reduced_degrees(static_cast<long long>(at_d) + shift - at_e);
      continue;
    }
    const int around = reduced_degrees(static_cast<long long>(at_e) - at_d);
    if (around == shift) continue;
    return CaseFault{element_label(data, k) + " CIERRA UN LAZO QUE NO SUMA CERO GRADOS",
                     "DE " + shown(data.from_name[k]) + " A " + shown(data.to_name[k]) +
                         " DESFASA " + std::to_string(shift) + " GRADOS Y EL RESTO DEL LAZO " +
                         std::to_string(around)};
  }
  return {};
}

// An earthing transformer stands at a bus of the network (one that a line,
// transformer or generator names), with a zero-sequence impedance the
// matrices can take.
CaseFault earthing_fault(const CaseData& data, const BusList& buses) {
  for (int i = 1; i <= data.earthing_rows(); ++i) {
    const std::string label =
        "EL TRAFO DE PUESTA A TIERRA " + std::to_string(i) + " (" + shown(data.earthing_name[i]) + ")";
    if (data.earthing_name[i] == NEUTRAL_NAME) return {label + kAtNeutral, {}};
    if (buses.find(data.earthing_name[i]) < 0) {
      return {"LA BARRA '" + shown(data.earthing_name[i]) + "' DEL TRAFO DE PUESTA A TIERRA " +
                  std::to_string(i) + " (LINEA " + std::to_string(data.earthing_line(i)) +
                  " DEL ARCHIVO) NO EXISTE",
              "UNA BARRA DEBE SER LA DE UNA LINEA, UN TRANSFORMADOR O UN GENERADOR DEL CASO"};
    }
    if (const char* fault = impedance_fault(data.earthing_z0[i], true, kZero)) {
      return {label + fault, {}};
    }
  }
  return {};
}

CaseFault network_fault(const CaseData& data) {
  if (data.generator_count < 1) return {"EL CASO NO TIENE GENERADORES", {}};
  std::string fault = element_fault(data);
  if (!fault.empty()) return {fault, {}};
  const BusList buses = bus_list(data);
  if (buses.count > data.bus_count && data.bus_count > 0) return stray_bus_fault(data);
  if (buses.count != data.bus_count) {
    return {"EL CASO TIENE " + std::to_string(buses.count) +
                " BARRAS DISTINTAS Y EL ENCABEZADO DECLARA " + std::to_string(data.bus_count),
            {}};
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
      return {"LA BARRA " + shown(buses.names[b]) +
                  " NO TIENE CAMINO A UN GENERADOR EN SECUENCIA " + s.sequence,
              {}};
    }
  }
  if (CaseFault earthing = earthing_fault(data, buses); !earthing.detail.empty()) return earthing;
  return loop_shift_fault(data, buses);
}

const Layout kMoreDetail("(5X,A)");

}  // namespace

std::optional<Refusal> check_network(RecordIo& io, const CaseData& data) {
  const CaseFault fault = network_fault(data);
  if (fault.detail.empty()) return std::nullopt;
  write_data_error(io, fault.detail);
  if (fault.more.empty()) return Refusal{Refusal::Reason::kCaseData, fault.detail};
  io.write(UNIT_SCREEN, kMoreDetail, {out(fault.more)});
  io.write(UNIT_REPORT, kMoreDetail, {out(fault.more)});
  return Refusal{Refusal::Reason::kCaseData, fault.detail + ": " + fault.more};
}

std::optional<Refusal> network_refusal(const CaseData& data) {
  const CaseFault fault = network_fault(data);
  if (fault.detail.empty()) return std::nullopt;
  if (fault.more.empty()) return Refusal{Refusal::Reason::kCaseData, fault.detail};
  return Refusal{Refusal::Reason::kCaseData, fault.detail + ": " + fault.more};
}

}  // namespace kestro
