#include "batch/faults_file.h"

#include <utility>

#include "batch/line_fields.h"
#include "model/case_data.h"
#include "study/fault_impedance.h"

namespace kestro {

FaultsFile parse_faults(std::string_view text) {
  FaultsFile file;
  for_each_line_of_fields(text, 4, "barra, R, X, tipo", file.mistakes,
                          [&](int number, const std::string& at, const LineFields& s) {
    FaultLine f;
    f.line = number;
    f.bus = bus_name_of_field(s.fields[0]);
    f.r_text = s.fields[1];
    f.x_text = s.fields[2];
    std::vector<std::string> mistakes;
    if (f.bus.size() > BUS_NAME_LENGTH) {
      mistakes.push_back("el nombre de barra " + quoted_field(f.bus) +
                         " tiene más de 6 caracteres");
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
  });
  return file;
}

}  // namespace kestro
