#include "batch/faults_file.h"

#include <utility>

#include "batch/line_fields.h"
#include "model/case_data.h"
#include "study/fault_impedance.h"

namespace kestro {

namespace {

// What each kind of line holds, for the message of a line with another
// number of fields.
constexpr std::string_view kBusFields = "barra, R, X, tipo";
constexpr std::string_view kLineFaultFields = "linea DE A [circuito N] PCT% R X tipo";
constexpr std::string_view kLineEndFields = "extremo DE A [circuito N] R X tipo";

// The fields of one line and where its mistakes go.
struct FileLine {
  int number;
  const LineFields& s;
  std::vector<std::string>& mistakes;

  const std::string& field(std::size_t i) const { return s.fields[i]; }
  std::size_t size() const { return s.fields.size(); }
  // Whether field i is the word `word`, written without quotes.
  bool is_word(std::size_t i, std::string_view word) const {
    return i < size() && !s.was_quoted[i] && s.fields[i] == word;
  }
  void mistake(const std::string& text) const { mistakes.push_back(text); }
  void wrong_count(std::string_view expected) const {
    mistake("se esperan los datos " + std::string(expected) + " y hay " +
            std::to_string(size()));
  }
};

// A bus name of field i, with its mistake when it is too long.
std::string bus_field(const FileLine& l, std::size_t i) {
  std::string bus = bus_name_of_field(l.field(i));
  if (bus.size() > BUS_NAME_LENGTH) {
    l.mistake("el nombre de barra " + quoted_field(bus) + " tiene más de 6 caracteres");
  }
  return bus;
}

// A circuit number ("circuito N", or the N of "fuera generador BUS N").
int circuit_field(const FileLine& l, std::size_t i) {
  const std::string& text = l.field(i);
  int n = 0;
  bool digits = !text.empty() && text.size() <= 3 && !l.s.was_quoted[i];
  for (const char c : text) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) n = 10 * n + (c - '0');
  }
  if (!digits || n < 1) {
    l.mistake("el número de circuito '" + text + "' debe ser un entero de 1 a 999");
    return 0;
  }
  return n;
}

// The fault impedance and type in fields first..first+2, as a bus fault
// holds them.
void read_impedance_and_type(const FileLine& l, std::size_t first, FaultLine& f) {
  f.r_text = l.field(first);
  f.x_text = l.field(first + 1);
  // A reactance may be negative (a capacitive fault); a resistance may not.
  const struct {
    const char* what;
    const std::string& text;
    std::string (*mistake)(std::string_view);
  } values[] = {{"R", f.r_text, resistance_mistake}, {"X", f.x_text, impedance_mistake}};
  for (const auto& v : values) {
    const std::string why = v.mistake(v.text);
    if (!why.empty()) l.mistake(std::string(v.what) + " " + why);
  }
  const std::string& type = l.field(first + 2);
  if (type.size() == 1 && is_menu_digit(type[0] - '0')) {
    f.type = type[0] - '0';
  } else {
    l.mistake("el tipo de falla '" + type + "' no es 1, 2, 3 ni 4");
  }
  for (std::size_t i = first; i < first + 3; ++i) {
    if (l.s.was_quoted[i]) {
      l.mistake("solo el nombre de la barra va entre comillas");
      break;
    }
  }
}

// The two ends of a line (fields 1 and 2) and its circuit when "circuito
// N" follows them; the index of the field after them.
std::size_t read_line_ends(const FileLine& l, std::string& from, std::string& to, int& circuit) {
  from = bus_field(l, 1);
  to = bus_field(l, 2);
  if (!l.is_word(3, "circuito")) return 3;
  circuit = circuit_field(l, 4);
  return 5;
}

// The distance along the line, "25%": above 0 and below 100 per cent.
void read_percent(const FileLine& l, std::size_t i, FaultLine& f) {
  std::string text = l.field(i);
  const bool sign = !text.empty() && text.back() == '%' && !l.s.was_quoted[i];
  if (sign) text.pop_back();
  double value = 0.0;
  if (!sign || !read_decimal(text, value) || !(value > 0.0 && value < 100.0)) {
    l.mistake("la distancia '" + l.field(i) +
              "' debe ser un porcentaje mayor que 0 y menor que 100, como 25%");
    return;
  }
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  f.percent_text = text;
  f.percent = value;
}

// "linea DE A [circuito N] PCT% R X tipo".
bool read_line_fault(const FileLine& l, FaultLine& f) {
  const bool with_circuit = l.is_word(3, "circuito");
  if (l.size() != (with_circuit ? 9u : 7u)) {
    l.wrong_count(kLineFaultFields);
    return false;
  }
  f.place = FaultPlace::along_line;
  const std::size_t next = read_line_ends(l, f.bus, f.to, f.circuit);
  read_percent(l, next, f);
  read_impedance_and_type(l, next + 1, f);
  return true;
}

// "extremo DE A [circuito N] R X tipo".
bool read_line_end_fault(const FileLine& l, FaultLine& f) {
  const bool with_circuit = l.is_word(3, "circuito");
  if (l.size() != (with_circuit ? 8u : 6u)) {
    l.wrong_count(kLineEndFields);
    return false;
  }
  f.place = FaultPlace::line_end;
  const std::size_t next = read_line_ends(l, f.bus, f.to, f.circuit);
  read_impedance_and_type(l, next, f);
  return true;
}

// "fuera linea DE A [circuito N]", "fuera transformador DE A [circuito N]",
// "fuera generador BARRA [N]".
bool read_outage(const FileLine& l, ElementLine& e) {
  e.line = l.number;
  if (l.is_word(1, "generador")) {
    if (l.size() != 3 && l.size() != 4) {
      l.wrong_count("fuera generador BARRA [N]");
      return false;
    }
    e.kind = ElementKind::generator;
    e.from = bus_field(l, 2);
    if (l.size() == 4) e.circuit = circuit_field(l, 3);
    return true;
  }
  const bool line = l.is_word(1, "linea");
  if (!line && !l.is_word(1, "transformador")) {
    l.mistake("después de 'fuera' va linea, transformador o generador");
    return false;
  }
  const bool with_circuit = l.is_word(4, "circuito");
  if (l.size() != (with_circuit ? 6u : 4u)) {
    l.wrong_count(line ? "fuera linea DE A [circuito N]" : "fuera transformador DE A [circuito N]");
    return false;
  }
  e.kind = line ? ElementKind::line : ElementKind::transformer;
  e.from = bus_field(l, 2);
  e.to = bus_field(l, 3);
  if (with_circuit) e.circuit = circuit_field(l, 5);
  return true;
}

// A bus fault: "barra R X tipo".
bool read_bus_fault(const FileLine& l, FaultLine& f) {
  if (l.size() != 4) {
    l.mistake("se esperan 4 datos (" + std::string(kBusFields) + ") y hay " +
              std::to_string(l.size()));
    return false;
  }
  f.bus = bus_field(l, 0);
  read_impedance_and_type(l, 1, f);
  return true;
}

}  // namespace

FaultsFile parse_faults(std::string_view text) {
  FaultsFile file;
  std::vector<ElementLine> out;  // in force
  int number = 0;
  for (const std::string_view text_line : text_lines(text)) {
    ++number;
    const std::string at = "línea " + std::to_string(number) + ": ";
    const LineFields s = split_line_fields(text_line);
    if (!s.mistake.empty()) {
      file.mistakes.push_back(at + s.mistake);
      continue;
    }
    if (s.fields.empty()) continue;
    std::vector<std::string> mistakes;
    const FileLine l{number, s, mistakes};
    if (l.is_word(0, "fuera")) {
      ElementLine e;
      if (read_outage(l, e) && mistakes.empty()) {
        out.push_back(e);
        file.outage_sets.push_back(out);
      }
    } else if (l.is_word(0, "en") && l.is_word(1, "servicio")) {
      if (l.size() == 2) {
        out.clear();
      } else {
        l.mistake("'en servicio' va solo en su línea");
      }
    } else {
      FaultLine f;
      f.line = number;
      const bool read = l.is_word(0, "linea")     ? read_line_fault(l, f)
                        : l.is_word(0, "extremo") ? read_line_end_fault(l, f)
                                                  : read_bus_fault(l, f);
      if (read && mistakes.empty()) {
        f.out = out;
        file.faults.push_back(std::move(f));
      }
    }
    for (const std::string& m : mistakes) file.mistakes.push_back(at + m);
  }
  return file;
}

}  // namespace kestro
