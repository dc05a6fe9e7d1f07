#include "dialogue/fault_dialogue.h"

#include <cmath>
#include <string>
#include <string_view>

#include "dialogue/closest_buses.h"
#include "fault/fault_computation.h"
#include "io/code_page.h"
#include "io/fields.h"
#include "io/io_messages.h"
#include "io/layout.h"
#include "model/no_solution.h"
#include "model/units.h"
#include "study/fault_impedance.h"

namespace kestro {

namespace {

const Layout kBusPrompt("(T20,'Ingrese el NOMBRE de la barra a fallar: ',$)");
const Layout kNoSuchBus(
    "(/,T25,'LA BARRA SELECCIONADA NO EXISTE',/,T20,'PRESIONES CUALQUIER TECLA PARA CONTINUAR')");
const Layout kA1("(A1)");
// The slips of the bus answer, shown above the question asked again.
const Layout kBusNameTooLong("(/,T25,'EL NOMBRE DE LA BARRA SUPERA LOS 6 CARACTERES',/)");
const Layout kBusNameTooLongByBlanks(
    "(/,T25,'EL NOMBRE DE LA BARRA SUPERA LOS 6 CARACTERES',/,"
    "T25,'CUENTAN LOS BLANCOS DEL COMIENZO',/)");
const Layout kClosestBuses(
    "(/,T25,'BARRAS DEL CASO MAS PARECIDAS A ',A,':',/,T25,A,/,"
    "T25,'CUENTAN LAS MAYUSCULAS Y LOS BLANCOS DEL COMIENZO',/)");
const Layout kResistancePrompt("(/,/,T20,'Ingrese la resistencia de la falla : ',$)");
const Layout kReactancePrompt("(/,/,T20,'Ingrese la reactancia de la falla  : ',$)");
// A slip in an answer: the message, then the same question again.
const Layout kNotResistance("(/,T25,'LA RESISTENCIA DEBE SER UN NUMERO (EJ.: 0.05)')");
const Layout kNotReactance("(/,T25,'LA REACTANCIA DEBE SER UN NUMERO (EJ.: 0.05)')");
const Layout kNegativeResistance("(/,T25,'LA RESISTENCIA NO PUEDE SER NEGATIVA (EJ.: 0.05)')");
const Layout kNotType("(/,T25,'EL TIPO DE FALLA DEBE SER 1, 2, 3 O 4')");
const Layout kAnswerTooLong("(/,T25,'LA RESPUESTA SUPERA LOS 80 CARACTERES')");
const Layout kTypeQuestion("(/,/,T20,'Ingrese el tipo de falla a calcular:',/,/)");
const Layout kTypeMenu(
    "(T32,'1. Falla Trifasica',/,T32,'2. Falla Bifasica',/,T32,'3. Falla Bifasica',/,"
    "T35,'a tierra.',/,T32,'4. Falla Monofasica',/,/,T20,'Falla tipo: ',$)");
const Layout kWorking("(/,/,T10,'Aguarde, se estan efectuando los calculos',' solicitados')");

enum class Reading { kRead, kNotNumber, kTooLong };

// A resistance or reactance as typed; a number beyond the range of float
// (1E99) is no impedance either.
Reading read_value(std::string_view answer, float& value) {
  switch (read_fault_impedance(answer, value)) {
    case ImpedanceReading::kRead:
      return Reading::kRead;
    case ImpedanceReading::kTooLong:
      return Reading::kTooLong;
    case ImpedanceReading::kNotNumber:
    case ImpedanceReading::kOutOfRange:
      break;
  }
  return Reading::kNotNumber;
}

// The answer without the blanks (and tabs) around it.
std::string_view trimmed(std::string_view answer) {
  const std::size_t first = answer.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = answer.find_last_not_of(" \t");
  return answer.substr(first, last - first + 1);
}

// A fault type as typed: one of the digits the menu offers, blanks around
// it aside.
Reading read_type(std::string_view answer, std::int32_t& type) {
  if (answer.size() > ANSWER_COLUMNS) return Reading::kTooLong;
  const std::string_view text = trimmed(answer);
  FieldFault fault;
  std::int32_t t = 0;
  if (text.empty() || !read_i(text, t, fault) || !is_menu_digit(t)) return Reading::kNotNumber;
  type = t;
  return Reading::kRead;
}

// What the screen says of an answer that could not be taken: `slip` for
// one that is no number of the kind asked, the length for one too long.
void show_slip(RecordIo& io, Reading reading, const Layout& slip) {
  io.write(UNIT_SCREEN, reading == Reading::kTooLong ? kAnswerTooLong : slip);
}

// Asks `prompt` until the answer is a number; `slip` says what a number
// looks like when it is not one.
float ask_value(RecordIo& io, const Layout& prompt, const Layout& slip) {
  for (;;) {
    io.write(UNIT_SCREEN, prompt);
    float value = 0.0f;
    const Reading reading = read_value(io.read_line(UNIT_KEYBOARD), value);
    if (reading == Reading::kRead) return value;
    show_slip(io, reading, slip);
  }
}

// Asks for the fault resistance until it is a number of at least 0.
float ask_resistance(RecordIo& io) {
  for (;;) {
    const float r = ask_value(io, kResistancePrompt, kNotResistance);
    if (is_fault_resistance(r)) return r;
    io.write(UNIT_SCREEN, kNegativeResistance);
  }
}

// Asks for the fault type until it is 1 to 4; the menu is shown again
// after a slip.
std::int32_t ask_fault_type(RecordIo& io) {
  io.write(UNIT_SCREEN, kTypeQuestion);
  for (;;) {
    io.write(UNIT_SCREEN, kTypeMenu);
    std::int32_t type = 0;
    const Reading reading = read_type(io.read_line(UNIT_KEYBOARD), type);
    if (reading == Reading::kRead) return type;
    show_slip(io, reading, kNotType);
    io.write_list(UNIT_SCREEN);
  }
}

// The bus name typed, in the code of the names read from the case: at a
// terminal that sends UTF-8 the answer is turned into code page 850 first,
// so that a name with accents typed there matches.  Trailing blanks are
// no part of it.
std::string typed_bus_name(RecordIo& io, std::string answer) {
  if (io.console_utf8()) utf8_line_to_cp850(answer);
  answer.erase(answer.find_last_not_of(' ') + 1);
  return answer;
}

// A name in single quotes, so that a leading blank shows; control bytes as '?'.
std::string quoted(std::string_view name) {
  std::string text(1, '\'');
  text += shown_text(name);
  text += '\'';
  return text;
}

// How many names of the case an unknown name is shown beside.
constexpr std::size_t kClosestCount = 5;

// The names of the case nearest to `typed`, each in quotes so that a
// leading blank shows, two blanks apart.
std::string closest_bus_names(const CaseData& data, std::string_view typed) {
  std::string names;
  for (const int bus : closest_buses(data, typed, kClosestCount)) {
    if (!names.empty()) names += "  ";
    names += quoted(data.bus_name[bus].trimmed());
  }
  return names;
}

// What was wrong with the last bus answer, shown when the question comes again.
struct BusSlip {
  enum class Kind { kNone, kTooLong, kUnknown } kind = Kind::kNone;
  std::string typed;  // the name typed
};

void show_bus_slip(RecordIo& io, const CaseData& data, const BusSlip& slip) {
  switch (slip.kind) {
    case BusSlip::Kind::kNone:
      return;
    case BusSlip::Kind::kTooLong:
      // A blank typed before the name is easily overlooked.
      io.write(UNIT_SCREEN,
               slip.typed.starts_with(' ') ? kBusNameTooLongByBlanks : kBusNameTooLong);
      return;
    case BusSlip::Kind::kUnknown: {
      const std::string typed = quoted(slip.typed);
      const std::string names = closest_bus_names(data, slip.typed);
      io.write(UNIT_SCREEN, kClosestBuses, {out(typed), out(names)});
      return;
    }
  }
}

// Asks for the faulted bus until a name matches.  A name longer than a bus
// name is said so and asked again; a name that is no bus of the case is
// said so, waits for a key, and is asked again with the names of the case
// nearest to it.  There is no way out but a valid name: at the end of the
// keyboard input the READ itself ends the run, so piped input cannot keep
// the question going.
int ask_fault_bus(RecordIo& io, const CaseData& data) {
  BusSlip slip;
  for (;;) {
    io.clear_screen();
    show_bus_slip(io, data, slip);
    io.write(UNIT_SCREEN, kBusPrompt);
    const std::string typed = typed_bus_name(io, io.read_line(UNIT_KEYBOARD));
    if (typed.size() > BUS_NAME_LENGTH) {
      slip = {BusSlip::Kind::kTooLong, typed};
      continue;
    }
    const int bus = data.bus_named(BusName::from(typed));
    if (bus != 0) return bus;
    io.write(UNIT_SCREEN, kNoSuchBus);
    Chars<1> key{};
    io.read(UNIT_KEYBOARD, kA1, {in(key)});
    slip = {BusSlip::Kind::kUnknown, typed};
  }
}

// The fault dialogue.  Each answer is read whole; an answer that is not a
// number, a negative resistance or a type other than 1 to 4 is reported
// and asked for again.
void ask_fault(RecordIo& io, const CaseData& data, FaultSpec& fault_spec) {
  fault_spec.fault_bus = ask_fault_bus(io, data);
  fault_spec.fault_r = ask_resistance(io);
  fault_spec.fault_x = ask_value(io, kReactancePrompt, kNotReactance);
  fault_spec.fault_type = ask_fault_type(io);
  io.write(UNIT_SCREEN, kWorking);
}

}  // namespace

void analyse_fault(RecordIo& io, const CaseData& data, FaultSpec& fault_spec, FaultResults& results) {
  ask_fault(io, data, fault_spec);
  compute_fault(data, fault_spec, results);
  if (!results.results_finite) write_no_solution(io, UNIT_SCREEN, data, fault_spec, results);
}

}  // namespace kestro
