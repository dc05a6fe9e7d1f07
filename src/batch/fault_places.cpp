/*
 * Turns the names written in a parsed faults file into element and bus numbers of the case, and
 * records the network change that goes with each fault. place_faults and place_outage run a shared
 * Placer, which resolves outage sets first, then fault lines, and appends a message for what it
 * can't resolve instead of stopping at the first. Functions that return false or 0 have already
 * added their message, so callers just skip the item. fault_at_bus and fault_along_line build the
 * same result from numbers already known, without those checks.
 */
#include "batch/fault_places.h"

#include <algorithm>
#include <map>

#include "batch/line_fields.h"
#include "study/fault_impedance.h"

namespace kestro {

namespace {

// Indexed by the numeric value of ElementKind, so the rows must stay in the order line,
// transformer, generator.
const struct {
  const char* one;
  const char* many;
} kKindWords[] = {{"línea", "líneas"}, {"transformador", "transformadores"},
                  {"generador", "generadores"}};

// The faults-file words of the elements out of service.
std::string out_words(const CaseData& data, const std::vector<int>& out) {
  std::string words;
  for (const int k : out) {
    // The separator goes before each element but the first, so an empty list gives an empty
    // string.
    if (!words.empty()) words += "; ";
    words += element_words(data, k, false);
  }
  return words;
}

// Keeps references to the case and to the caller's list of mistakes, so both must outlive it. One
// Placer serves a whole file, because the outage elements it remembers are keyed by line number.
class Placer {
 public:
  Placer(const CaseData& data, std::vector<std::string>& mistakes)
      : data_(data), mistakes_(mistakes) {}

  void mistake(int line, const std::string& text) {
    std::string m = "línea ";
    m += std::to_string(line);
    m += ": ";
    m += text;
    mistakes_.push_back(m);
  }

  // Whether the case has the bus `name`; a mistake at `line` when not.
  bool known_bus(int line, const std::string& name) {
    // Number 0 means that no bus has the name.
    if (data_.bus_named(BusName::from(name)) != 0) return true;
    mistake(line, "la barra " + quoted_field(name) + " no existe en el caso");
    return false;
  }

  // The element a line of the file names, 0 after a mistake.
  int element(int line, ElementKind kind, const std::string& from, const std::string& to,
              int circuit, const std::vector<int>& out = {}) {
    const bool generator = kind == ElementKind::generator;
    bool known = known_bus(line, from);
    // known_bus is called before `known` is tested, so when both ends are missing both are
    // reported.
    if (!generator) known = known_bus(line, to) && known;
    if (!known) return 0;
    const ElementRange range = kind == ElementKind::line          ? data_.line_range()
                               : kind == ElementKind::transformer ? data_.transformer_range()
                                                                  : data_.generator_range();
    // A generator is looked up as an element between its bus and the neutral.
    const BusName second = BusName::from(generator ? std::string(NEUTRAL_NAME) : to);
    const std::vector<int> found = elements_between(data_, range, BusName::from(from), second);
    const auto& words = kKindWords[static_cast<int>(kind)];
    const std::string where = generator ? "en la barra " + quoted_field(from)
                                        : "entre " + quoted_field(from) + " y " + quoted_field(to);
    const std::string count = std::to_string(found.size());
    if (found.empty()) {
      mistake(line, std::string("no hay ningún ") + words.one + " " + where + " en el caso");
      return 0;
    }
    // A sole match is returned even when it is in `out`; place() tests for that afterwards.
    if (circuit == 0 && found.size() == 1) return found[0];
    // Of several circuits, the one left in service needs no number.
    std::vector<int> in_service;
    for (const int k : found) {
      if (std::find(out.begin(), out.end(), k) == out.end()) in_service.push_back(k);
    }
    // With two circuits and the first out of service, a fault line without a number means the
    // second. With three circuits and one out, two remain and the number must be written.
    if (circuit == 0 && in_service.size() == 1) return in_service[0];
    if (circuit == 0) {
      mistake(line, "hay " + count + " " + words.many + " " + where + ": diga cuál con " +
                        (generator ? "su número (1 a " + count + ") tras la barra"
                                   : "circuito N (1 a " + count + ")"));
      return 0;
    }
    // The number counts the matches in or out of service, so circuit 2 stays circuit 2 when
    // circuit 1 is out.
    if (static_cast<std::size_t>(circuit) > found.size()) {
      mistake(line, "no hay " + std::string(generator ? "generador " : "circuito ") +
                        std::to_string(circuit) + " " + where + ": hay " + count);
      return 0;
    }
    return found[static_cast<std::size_t>(circuit - 1)];
  }

  // The element of an outage line, found once whatever the number of sets
  // that hold it.
  int outage_element(const ElementLine& e) {
    // Sets are cumulative: two outage lines A and B give the sets {A} and {A, B}, and faults carry
    // copies too. Remembering the answer, 0 included, keeps a mistake in A from being reported
    // again for each of them.
    const auto known = elements_.find(e.line);
    if (known != elements_.end()) return known->second;
    int k = element(e.line, e.kind, e.from, e.to, e.circuit);
    if (k != 0 && data_.is_winding(k)) {
      // The three windings of a unit stand or fall together.
      mistake(e.line, "un devanado de un trafo de tres devanados no puede quedar fuera de servicio "
                      "solo");
      k = 0;
    }
    elements_[e.line] = k;
    return k;
  }

  // The elements of an outage set, each once and in the case's order;
  // false when some line of it names no element.
  bool outage(const std::vector<ElementLine>& set, std::vector<int>& out) {
    bool found = true;
    for (const ElementLine& e : set) {
      const int k = outage_element(e);
      // The loop goes on after a line that fails, so the mistakes of the remaining lines are
      // reported as well.
      found = found && k != 0;
      if (k != 0 && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    }
    std::sort(out.begin(), out.end());
    return found;
  }

  // Whether every bus keeps a source with `change`; a mistake at `line`
  // that says why not, `cause` being what the line did.
  bool keeps_sources(int line, const NetworkChange& change, const std::string& cause) {
    const std::vector<BusName> cut = buses_cut_off(data_, change);
    if (cut.empty()) return true;
    // With no generator in service, naming one cut-off bus would mislead, so that case gets its
    // own message.
    bool generator_left = false;
    for (const int k : data_.generator_range()) {
      generator_left = generator_left ||
                       std::find(change.out.begin(), change.out.end(), k) == change.out.end();
    }
    if (!generator_left) {
      mistake(line, cause + " deja el caso sin ningún generador en servicio: no se calcula nada");
      return false;
    }
    std::string text = cause + " deja la barra " + quoted_field(cut.front().trimmed());
    // Three buses cut off read as the first one's name and "(y 2 más)".
    if (cut.size() > 1) text += " (y " + std::to_string(cut.size() - 1) + " más)";
    text += " sin camino a un generador: no se calcula nada";
    mistake(line, text);
    return false;
  }

  // Whether the case has room for the fault point's bus (and, for a split
  // line, its second part).
  bool room_for_point(int line, bool split) {
    if (data_.bus_rows() >= MAX_BUSES) {
      mistake(line, "el punto de falla sería la barra " + std::to_string(MAX_BUSES + 1) +
                        " y el caso ya tiene el máximo de " + std::to_string(MAX_BUSES) +
                        " barras");
      return false;
    }
    // A split line needs a row for its second part; a line opened at one end needs just the new
    // bus.
    if (split && data_.element_rows() >= MAX_ELEMENTS) {
      mistake(line, "la línea partida sería el elemento " + std::to_string(MAX_ELEMENTS + 1) +
                        " y el caso ya tiene el máximo de " + std::to_string(MAX_ELEMENTS));
      return false;
    }
    return true;
  }

  // A fault of the file placed, false after its mistakes.
  bool place(const FaultLine& f, PlacedFault& p) {
    p.line = f.line;
    float r = 0.0f;
    float x = 0.0f;
    read_fault_impedance(f.r_text, r);
    read_fault_impedance(f.x_text, x);
    // The bus stays 0 unless the fault is at a bus with nothing out of service; otherwise it is
    // found by `point` in the derived network.
    p.fault_spec = FaultSpec{.fault_type = f.type, .fault_bus = 0, .fault_r = r, .fault_x = x};
    if (!outage(f.out, p.change.out)) return false;
    p.out = out_words(data_, p.change.out);
    if (f.place == FaultPlace::bus) {
      if (!known_bus(f.line, f.bus)) return false;
      p.point = BusName::from(f.bus);
      if (p.change.out.empty()) p.fault_spec.fault_bus = data_.bus_named(p.point);
      return true;
    }
    const int k = element(f.line, ElementKind::line, f.bus, f.to, f.circuit, p.change.out);
    if (k == 0) return false;
    // Reached when the line is the sole one between its buses, or when its circuit number was
    // written out.
    if (std::find(p.change.out.begin(), p.change.out.end(), k) != p.change.out.end()) {
      mistake(f.line, quoted_field(element_words(data_, k, false)) + " está fuera de servicio");
      return false;
    }
    const bool split = f.place == FaultPlace::along_line;
    if (!room_for_point(f.line, split)) return false;
    p.place = split ? "linea " : "extremo ";
    p.place += f.bus;
    p.place += ' ';
    p.place += f.to;
    if (f.circuit != 0) p.place += " circuito " + std::to_string(f.circuit);
    const BusName to = BusName::from(f.to);
    if (split) {
      p.change.split_line = k;
      // The distance counts from the bus written first, which may be the line's second end in the
      // case. For a case line AT1-AT2, "linea AT2 AT1 25%" sets this to true with fraction 0.25, a
      // quarter of the way from AT2.
      p.change.from_second_end = data_.to_name[k] == BusName::from(f.bus);
      p.change.fraction = static_cast<long double>(f.percent) / 100.0L;
      p.percent_text = f.percent_text;
      p.place += ' ' + f.percent_text + '%';
      p.point = fault_point_name(data_, p.change, static_cast<long double>(f.percent));
      return true;
    }
    p.change.opened_line = k;
    // The open end is the bus written second, whichever way round the case holds the line.
    p.change.open_at_second_end = data_.to_name[k] == to;
    p.point = fault_point_name(data_, p.change, 0.0L);
    // Opening the line can cut off a bus that the outage set alone left fed, so sources are
    // checked again with both changes together.
    return keeps_sources(f.line, p.change, quoted_field("extremo " + f.bus + " " + f.to));
  }

 private:
  const CaseData& data_;
  std::vector<std::string>& mistakes_;
  std::map<int, int> elements_;  // by line of the file
};

}  // namespace

PlacedFaults place_faults(const CaseData& data, const FaultsFile& file) {
  PlacedFaults placed;
  Placer placer(data, placed.mistakes);
  for (const std::vector<ElementLine>& set : file.outage_sets) {
    NetworkChange change;
    if (!placer.outage(set, change.out)) continue;
    const ElementLine& last = set.back();
    // The result can be ignored because a failure has added its mistake, which makes `sets_good`
    // false. The message names the set's last line, the one that was added to the set before it.
    placer.keeps_sources(
        last.line, change,
        quoted_field("fuera " + element_words(data, placer.outage_element(last), false)));
  }
  // An outage set that names no element or leaves no source is said once,
  // at its own line; the faults under it are not placed.
  const bool sets_good = placed.mistakes.empty();
  for (const FaultLine& f : file.faults) {
    PlacedFault p;
    // place() comes first in the condition so that mistakes in fault lines are reported even when
    // an outage set is bad. A mistake in one fault doesn't remove the others from the list, so the
    // caller must look at `mistakes` before computing.
    if (placer.place(f, p) && sets_good) placed.faults.push_back(std::move(p));
  }
  return placed;
}

PlacedOutage place_outage(const CaseData& data, const FaultsFile& file) {
  PlacedOutage placed;
  if (file.outage_sets.empty()) return placed;
  Placer placer(data, placed.mistakes);
  // The last set already holds the earlier lines still in force, so it alone is checked.
  const std::vector<ElementLine>& set = file.outage_sets.back();
  NetworkChange change;
  if (!placer.outage(set, change.out)) return placed;
  // `out` is empty both after a mistake and when nothing was asked for; `mistakes` tells the two
  // apart.
  if (placer.keeps_sources(set.back().line, change, "--out")) placed.out = change.out;
  return placed;
}

PlacedFault fault_along_line(const CaseData& data, int k, const std::string& percent_text,
                             double percent, const FaultSpec& fault_spec,
                             const std::vector<int>& out) {
  PlacedFault p;
  p.fault_spec = fault_spec;
  p.fault_spec.fault_bus = 0;
  p.change.out = out;
  p.change.split_line = k;
  // The distance is from the line's first end, so `from_second_end` keeps its default; 25 per cent
  // becomes 0.25.
  p.change.fraction = static_cast<long double>(percent) / 100.0L;
  p.percent_text = percent_text;
  p.point = fault_point_name(data, p.change, static_cast<long double>(percent));
  p.place = element_words(data, k, false) + " " + percent_text + "%";
  p.out = out_words(data, out);
  return p;
}

PlacedFault fault_at_bus(const CaseData& data, int bus, const FaultSpec& fault_spec,
                         const std::vector<int>& out) {
  PlacedFault p;
  p.fault_spec = fault_spec;
  // The case's bus number is kept just for the unchanged network; with elements out, 0 leaves the
  // bus to be found by name.
  p.fault_spec.fault_bus = out.empty() ? bus : 0;
  p.change.out = out;
  p.point = data.bus_name[bus];
  p.out = out_words(data, out);
  return p;
}

}  // namespace kestro
