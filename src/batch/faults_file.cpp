#include "batch/faults_file.h"

#include <utility>

#include "io/utf8_text.h"
#include "model/case_data.h"
#include "study/fault_impedance.h"

namespace kestro {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

// A value shown inside a message, with its bytes made readable.
std::string quoted(std::string_view text) { return "'" + utf8_from_cp850(text) + "'"; }

// The fields of one line, comment removed; a field opened with a double
// quote runs to the next double quote.  Empty `mistake` when the line
// splits cleanly.
struct Split {
  std::vector<std::string> fields;
  std::vector<bool> was_quoted;
  std::string mistake;
};

Split split_line(std::string_view line) {
  Split s;
  std::size_t i = 0;
  while (i < line.size()) {
    if (is_space(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        s.mistake = "falta la comilla que cierra el nombre";
        return s;
      }
      const std::size_t after = close + 1;
      if (after < line.size() && !is_space(line[after]) && line[after] != '#') {
        s.mistake = "falta un blanco después de la comilla que cierra el nombre";
        return s;
      }
      s.fields.emplace_back(line.substr(i + 1, close - i - 1));
      s.was_quoted.push_back(true);
      i = after;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && !is_space(line[end]) && line[end] != '#') ++end;
    s.fields.emplace_back(line.substr(i, end - i));
    s.was_quoted.push_back(false);
    i = end;
  }
  return s;
}

// The bus name in code page 850: a name written in UTF-8 (as editors save
// it) is converted, so that it compares equal to the name in the case file.
std::string bus_name_of(const std::string& field) {
  std::string cp850;
  cp850_from_utf8(field, cp850);
  return cp850;
}

}  // namespace

FaultsFile parse_faults(std::string_view text) {
  FaultsFile file;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::string at = "línea " + std::to_string(number) + ": ";
    const Split s = split_line(line);
    if (!s.mistake.empty()) {
      file.mistakes.push_back(at + s.mistake);
      continue;
    }
    if (s.fields.empty()) continue;
    if (s.fields.size() != 4) {
      file.mistakes.push_back(at + "se esperan 4 datos (barra, R, X, tipo) y hay " +
                              std::to_string(s.fields.size()));
      continue;
    }
    FaultLine f;
    f.line = number;
    f.bus = bus_name_of(s.fields[0]);
    f.r_text = s.fields[1];
    f.x_text = s.fields[2];
    std::vector<std::string> mistakes;
    if (f.bus.size() > BUS_NAME_LENGTH) {
      mistakes.push_back("el nombre de barra " + quoted(f.bus) + " tiene más de 6 caracteres");
    }
    // A reactance may be negative (a capacitive fault); a resistance may not.
    const struct {
      const char* what;
      const std::string& text;
      std::string (*mistake)(std::string_view);
    } values[] = {{"R", f.r_text, resistance_mistake}, {"X", f.x_text, impedance_mistake}};
    for (const auto& v : values) {
      const std::string why = v.mistake(v.text);
      if (!why.empty()) mistakes.push_back(std::string(v.what) + " " + why);
    }
    const std::string& type = s.fields[3];
    if (type.size() == 1 && is_menu_digit(type[0] - '0')) {
      f.type = type[0] - '0';
    } else {
      mistakes.push_back("el tipo de falla '" + type + "' no es 1, 2, 3 ni 4");
    }
    if (s.was_quoted[1] || s.was_quoted[2] || s.was_quoted[3]) {
      mistakes.push_back("solo el nombre de la barra va entre comillas");
    }
    if (mistakes.empty()) {
      file.faults.push_back(f);
    } else {
      for (const std::string& m : mistakes) file.mistakes.push_back(at + m);
    }
  }
  return file;
}

}  // namespace kestro
