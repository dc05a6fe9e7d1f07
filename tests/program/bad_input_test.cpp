// Bad input of every kind, through the built program: case files that are
// truncated, mistyped, inconsistent or not files at all, keyboard input that
// ends at any prompt, case names of any length, report files that cannot be
// written.  Whatever the input, the run ends in one of three ways only: an
// orderly end (status 0), a case that cannot be computed (status 3, the
// data checks' message on the screen), or one diagnostic line "kestro: ..."
// on standard error and status 1.
//
// Every row runs in a fresh directory that already holds an older, longer
// report of the same name.  The report left behind must hold exactly what
// this run wrote: the report of a reference run (the same network with
// answers that let it through, or that stop it at the step where the row's
// run stops, or an equivalent network or input) cut where the row's run
// failed, followed by the rejection message where there is one.  A run
// that never opens the report leaves the older one as it was.  The odd
// networks that run to their end are checked fault by fault against
// networks that must give the same fault: the same network without an
// island, with parallel elements merged, without a line that joins a bus
// to itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "model/case_data.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

// ---------------------------------------------------------------------------
// Fixtures

// The three-bus example network: one line, one D-YN transformer, one
// generator; ten lines in all.
const std::vector<std::string> kExampleLines = {
    "EJEMPLO DE RED CON TRES BARRAS",
    "TRANSFORMADOR D-YN Y UNA LINEA",
    "    NB    NL    NT    NG    IH  V(PU)",
    "     3     1     1     1     1  0.0000",
    "LINEAS",
    "BARRA2BARRA3             0.0600 0.4500 0.0200 0.1500",
    "TRANSFORMADORES",
    "BARRA1BARRA2 D  YN  0.0000 0.0800 0.0000 0.0800 0.0000 0.0000 0.0000 0.0100",
    "GENERADORES",
    "BARRA1       YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200",
};
constexpr int kHeaderLine = 4;
constexpr int kLineRecord = 6;
constexpr int kTransformerRecord = 8;
constexpr int kGeneratorRecord = 10;

std::string join(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

const std::string kExample = join(kExampleLines, kExampleLines.size());

// The example with line `line` (from 1) changed: `text` written over it
// from column `column` (from 1).
std::string example_with(int line, std::size_t column, std::string_view text) {
  std::vector<std::string> lines = kExampleLines;
  std::string& l = lines[static_cast<std::size_t>(line - 1)];
  if (l.size() < column - 1 + text.size()) l.resize(column - 1 + text.size(), ' ');
  l.replace(column - 1, text.size(), text);
  return join(lines, lines.size());
}

// The example with whole lines replaced (line number from 1, new text).
std::string example_lines(std::initializer_list<std::pair<int, std::string>> changes) {
  std::vector<std::string> lines = kExampleLines;
  for (const auto& [line, text] : changes) lines[static_cast<std::size_t>(line - 1)] = text;
  return join(lines, lines.size());
}

std::string header(int buses, int lines, int transformers, int generators) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%6d%6d%6d%6d     1  0.0000", buses, lines, transformers,
                generators);
  return buf;
}

// Answers that take the example through the whole run, one fault, no more.
const std::string kGood = "CASO\ns\ns\ns\ns\nBARRA3\n0\n0\n4\nn\n";
// The same answers up to the fault dialogue.
const std::string kAccept = "CASO\ns\ns\ns\ns\n";
// Answers that stop the case stage at each of its confirmations.
const std::string kRejectHeader = "CASO\nn\n";
const std::string kRejectGenerators = "CASO\ns\ns\ns\nn\n";

// What the rejection message of the data checks adds to the report.
std::string data_error(std::string_view detail) {
  return "\n     *** ERROR EN LOS DATOS DEL CASO ***\n     " + std::string(detail) + "\n";
}

// ---------------------------------------------------------------------------
// The table

// Where, in the report of the reference run, the row's report stops.
enum class Cut {
  kUntouched,            // the report is never opened: the older one stays as it was
  kBanner,               // the banner only
  kLinesHeading,         // through the headings of the line section
  kTransformersHeading,  // through the headings of the transformer section
  kGeneratorsHeading,    // through the headings of the generator section
  kMatrices,             // through the impedance matrices, before the first fault
  kFirstFault,           // through the results of the first fault
  kWhole,                // the whole reference report
};

// What the directory holds besides the case file.
enum class Setup {
  kPlain,
  kNoCaseFile,
  kCaseIsDirectory,
  kReportIsDirectory,
  kReportReadOnly,     // needs a user whom permissions stop (not root)
  kDirectoryReadOnly,  // the same
  kReportOnFullDisk,   // the report a link to /dev/full (Linux)
};

// A fault of the row's run whose summary (the fault, the Thevenin
// impedances and the fault currents) must be that of a fault of another
// run: of a network that is electrically the same at the faulted bus.
struct SameSummary {
  int fault;  // of the row's run, from 1
  std::string case_text;
  std::string answers;
  int other_fault;  // of the other run, from 1
  std::string bus_name = {};  // the faulted bus as the other run names it, when it differs
};

struct Row {
  std::string label;
  std::string case_text;
  std::string answers;
  int status;
  std::string message;  // in the diagnostic (status 1) or on the screen (status 0 or 3)
  Cut cut;
  // The reference run: the row's network (or the example, for a row whose
  // case file cannot be read through) with these answers.
  std::string reference_answers = kGood;
  bool reference_is_example = false;
  std::string reference_case = {};  // when set, the reference run's network
  // Texts of the reference report replaced in the expected one (a file name).
  std::vector<std::pair<std::string, std::string>> replaced = {};
  std::string then = {};  // what follows the cut reference report
  // When set, the run writes sections between the cut reference report and
  // `then` that no reference run can stop before; they must hold this text.
  std::string gap = {};
  Setup setup = Setup::kPlain;
  // When set, the report is checked by its fault summaries instead of
  // against a reference run.
  std::vector<SameSummary> summaries = {};
  // A fault of the network stage that makes the summaries differ, to be
  // mended there: the row is skipped while they differ, and fails once they
  // agree, so that this note goes with the fault.
  std::string known_fault = {};
  // A run ended by an error (status 1) that has written a report: the
  // reason its closing line gives.
  std::string stop = {};
  // A run that ends in order but explains on the error stream (a missing
  // case file): text that note must hold.
  std::string note = {};
};

// Why a report stops, as its closing line says.
const char* const kCaseIncomplete = "EL ARCHIVO DE DATOS ESTA INCOMPLETO";
const char* const kCaseUnreadable = "DATO ILEGIBLE EN EL ARCHIVO DE DATOS";
const char* const kAnswersEnded = "SE TERMINARON LAS RESPUESTAS DEL TECLADO";

std::string cut_line(std::string_view reason) {
  return "\n     *** CORRIDA INTERRUMPIDA: " + std::string(reason) + " ***\n";
}

void PrintTo(const Row& r, std::ostream* os) { *os << r.label; }


void add_truncations(std::vector<Row>& rows) {
  // The case stage reads line by line, listing as it goes: a file that ends
  // early stops the run at the first READ past its end, the report holding
  // the sections written until then.
  const Cut cut_after[] = {Cut::kBanner,
                           Cut::kBanner,
                           Cut::kBanner,
                           Cut::kBanner,
                           Cut::kLinesHeading,
                           Cut::kLinesHeading,
                           Cut::kTransformersHeading,
                           Cut::kTransformersHeading,
                           Cut::kGeneratorsHeading,
                           Cut::kGeneratorsHeading};
  // What the missing line holds, as the diagnostic says.
  const char* const wanted[] = {"primera linea del titulo",
                                "segunda linea del titulo",
                                "leyenda de la cabecera",
                                "cabecera",
                                "leyenda de una seccion",
                                "datos de una linea",
                                "leyenda de una seccion",
                                "datos de un transformador",
                                "leyenda de una seccion",
                                "datos de un generador"};
  for (std::size_t n = 0; n < kExampleLines.size(); ++n) {
    Row r{"truncated_after_line_" + std::to_string(n),
          join(kExampleLines, n),
          kGood,
          1,
          std::string(n == 0 ? "CASO.CCC: el archivo esta vacio"
                             : "CASO.CCC: el archivo termina en la linea " + std::to_string(n)) +
              "; falta la linea " + std::to_string(n + 1) + " (" + wanted[n],
          cut_after[n]};
    r.reference_is_example = true;
    r.stop = kCaseIncomplete;
    rows.push_back(r);
  }
}

void add_bad_case_fields(std::vector<Row>& rows) {
  // Each field is named as the data listing heads its column.
  struct Field {
    const char* name;
    int line;
    std::size_t column;  // first column of the field
    std::size_t width;
    Cut cut;
    const char* heading;
  };
  const Field fields[] = {
      {"header_count_I6", kHeaderLine, 7, 6, Cut::kBanner, "Numero de Lineas"},
      {"header_voltage_F8_4", kHeaderLine, 31, 8, Cut::kBanner, "Tension de prefalla (PU)"},
      {"line_F7_4", kLineRecord, 25, 7, Cut::kLinesHeading, "Ro"},
      {"transformer_F7_4", kTransformerRecord, 20, 7, Cut::kTransformersHeading, "Ro"},
      {"generator_F7_4", kGeneratorRecord, 20, 7, Cut::kGeneratorsHeading, "Ro"},
  };
  // The value is quoted without the blanks around it, a tab shown as '?'.
  struct Fault {
    const char* name;
    const char* text;  // right-justified in the field
    const char* shown;
  };
  const Fault real_faults[] = {
      {"letter", "0.06X0", "'0.06X0' no es un numero"},  // an X typed for a 0
      {"tab", "\t0.060", "'?0.060' no es un numero"},
      {"second_point", "0.0.60", "'0.0.60' no es un numero"},
      // A number past the single-precision range would be listed as "inf".
      {"beyond_range", "1.0E39", "numero demasiado grande (el mayor es 3.4E+38)"},
  };
  const Fault integer_faults[] = {
      {"letter", "X1", "'X1' no es un numero entero"},
      {"tab", "\t1", "'?1' no es un numero entero"},
      {"point", "1.0", "'1.0' no es un numero entero"},
  };
  for (const Field& f : fields) {
    const bool integer = f.width == 6;
    const std::span<const Fault> faults =
        integer ? std::span<const Fault>(integer_faults) : std::span<const Fault>(real_faults);
    for (const Fault& x : faults) {
      std::string text(f.width, ' ');
      const std::string_view t = x.text;
      text.replace(f.width - t.size(), t.size(), t);
      Row r{std::string(f.name) + "_" + x.name,
            example_with(f.line, f.column, text),
            kGood,
            1,
            "CASO.CCC, linea " + std::to_string(f.line) + ", columnas " +
                std::to_string(f.column) + "-" + std::to_string(f.column + f.width - 1) + " (" +
                f.heading + "): " + x.shown,
            f.cut};
      r.reference_is_example = true;
      r.stop = kCaseUnreadable;
      rows.push_back(r);
    }
  }
}

void add_bad_answers(std::vector<Row>& rows) {
  // A slip in the fault dialogue (a letter, a tab, a second point, a type
  // outside 1 to 4) is reported on the screen and the question asked again:
  // with the right answer on the next line the run is the good one.
  // The answers before it are the name, four confirmations and the bus.
  struct Answer {
    const char* name;
    std::string answers;
    const char* message;
  };
  const char* const resistance = "LA RESISTENCIA DEBE SER UN NUMERO";
  const char* const reactance = "LA REACTANCIA DEBE SER UN NUMERO";
  const char* const type = "EL TIPO DE FALLA DEBE SER 1, 2, 3 O 4";
  const Answer answers[] = {
      {"resistance_letter", kAccept + "BARRA3\nX\n0\n0\n4\nn\n", resistance},
      {"resistance_tab_inside", kAccept + "BARRA3\n0\t1\n0\n0\n4\nn\n", resistance},
      {"resistance_second_point", kAccept + "BARRA3\n0.0.1\n0\n0\n4\nn\n", resistance},
      {"reactance_letter", kAccept + "BARRA3\n0\n0.0X\n0\n4\nn\n", reactance},
      {"reactance_second_point", kAccept + "BARRA3\n0\n1..\n0\n4\nn\n", reactance},
      {"type_letter", kAccept + "BARRA3\n0\n0\nX\n4\nn\n", type},
      {"type_point", kAccept + "BARRA3\n0\n0\n.4\n4\nn\n", type},
      {"type_zero", kAccept + "BARRA3\n0\n0\n0\n4\nn\n", type},
      {"type_fourteen", kAccept + "BARRA3\n0\n0\n14\n4\nn\n", type},
      {"type_empty", kAccept + "BARRA3\n0\n0\n\n4\nn\n", type},
  };
  for (const Answer& a : answers) {
    rows.push_back(Row{a.name, kExample, a.answers, 0, a.message, Cut::kWhole});
  }
}

void add_end_of_keyboard(std::vector<Row>& rows) {
  // The end of the keyboard input at each prompt of the run.  A section is
  // in the report before its confirmation is asked for, so at a
  // confirmation the report is the one that a rejection there leaves.
  struct Prompt {
    const char* name;
    std::string answers;
    std::string diagnostic;  // after "teclado: "
    Cut cut;
    std::string reference_answers;
  };
  const std::string confirm = "; falta la respuesta a \"Los datos estan correctos (s/n)?\"";
  const std::string bus = "; falta la respuesta a \"Ingrese el NOMBRE de la barra a fallar:\"";
  const std::string ended = "las respuestas terminan en la linea ";
  const Prompt prompts[] = {
      {"name", "",
       "no hay ninguna respuesta; falta la respuesta a \"INTRODUZCA EL NOMBRE DEL ARCHIVO "
       "FUENTE [.CCC] ...\"",
       Cut::kUntouched, kGood},
      {"header_confirmation", "CASO\n", ended + "1" + confirm, Cut::kWhole, kRejectHeader},
      {"lines_confirmation", "CASO\ns\n", ended + "2" + confirm, Cut::kWhole, "CASO\ns\nn\n"},
      {"transformers_confirmation", "CASO\ns\ns\n", ended + "3" + confirm, Cut::kWhole,
       "CASO\ns\ns\nn\n"},
      {"generators_confirmation", "CASO\ns\ns\ns\n", ended + "4" + confirm, Cut::kWhole,
       kRejectGenerators},
      {"bus", kAccept, ended + "5" + bus, Cut::kMatrices, kGood},
      {"unknown_bus_pause", kAccept + "BARRA9\n",
       ended + "6; falta la respuesta a \"PRESIONES CUALQUIER TECLA PARA CONTINUAR\"",
       Cut::kMatrices, kGood},
      {"bus_again", kAccept + "BARRA9\n\n", ended + "7" + bus, Cut::kMatrices, kGood},
      {"resistance", kAccept + "BARRA3\n",
       ended + "6; falta la respuesta a \"Ingrese la resistencia de la falla :\"", Cut::kMatrices,
       kGood},
      {"reactance", kAccept + "BARRA3\n0\n",
       ended + "7; falta la respuesta a \"Ingrese la reactancia de la falla  :\"", Cut::kMatrices,
       kGood},
      {"type", kAccept + "BARRA3\n0\n0\n", ended + "8; falta la respuesta a \"Falla tipo:\"",
       Cut::kMatrices, kGood},
      {"type_asked_again", kAccept + "BARRA3\n0\n0\n7\n",
       ended + "9; falta la respuesta a \"Falla tipo:\"", Cut::kMatrices, kGood},
      {"second_fault_bus", kAccept + "BARRA3\n0\n0\n4\ns\n", ended + "10" + bus,
       Cut::kFirstFault, kGood},
  };
  for (const Prompt& p : prompts) {
    Row r{std::string("end_of_keyboard_at_") + p.name,
          kExample,
          p.answers,
          1,
          "teclado: " + p.diagnostic,
          p.cut};
    r.reference_answers = p.reference_answers;
    r.stop = kAnswersEnded;
    rows.push_back(r);
  }
  // At the question for another fault every result is written: the end of
  // the answers there is a "no".
  Row continuation{"end_of_keyboard_at_continuation",
                   kExample,
                   kAccept + "BARRA3\n0\n0\n4\n",
                   0,
                   "Observe los resultados en el archivo CASO.SAL",
                   Cut::kWhole};
  rows.push_back(continuation);
  // A missing case file: the name is asked again, and the end of the
  // answers there ends the run as a case not computed.
  Row again{"end_of_keyboard_when_the_name_is_asked_again",
            "",
            "CASO\n",
            3,
            "*** EL ARCHIVO DE DATOS NO EXISTE ***",
            Cut::kUntouched};
  again.setup = Setup::kNoCaseFile;
  again.note = "no se encontro el archivo de datos \"CASO.CCC\"";
  rows.push_back(again);
}

// A network with several buses, from its element records.
std::string network(int buses, const std::vector<std::string>& lines,
                    const std::vector<std::string>& transformers,
                    const std::vector<std::string>& generators) {
  std::string text =
      "RED DE PRUEBA\nCASO CON DATOS RAROS\n    NB    NL    NT    NG    IH  V(PU)\n" +
      header(buses, static_cast<int>(lines.size()), static_cast<int>(transformers.size()),
             static_cast<int>(generators.size())) +
      "\nLINEAS\n";
  for (const std::string& l : lines) text += l + "\n";
  text += "TRANSFORMADORES\n";
  for (const std::string& t : transformers) text += t + "\n";
  text += "GENERADORES\n";
  for (const std::string& g : generators) text += g + "\n";
  return text;
}

const std::string kGenerator1 =
    "BARRA1       YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200";
const std::string kGenerator3 =
    "BARRA3       YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200";
const std::string kLine12 = "BARRA1BARRA2             0.0600 0.4500 0.0200 0.1500";

void add_headers(std::vector<Row>& rows) {
  // Headers the tables cannot hold are rejected as soon as they are listed,
  // before the confirmation; the report keeps the titles.
  struct Header {
    const char* name;
    std::string line;
    std::string detail;
  };
  const Header headers[] = {
      {"negative_bus_count", header(-3, 1, 1, 1), "EL NUMERO DE BARRAS (-3) NO PUEDE SER NEGATIVO"},
      {"negative_line_count", header(3, -1, 1, 1),
       "EL NUMERO DE LINEAS (-1) NO PUEDE SER NEGATIVO"},
      {"negative_generator_count", header(3, 1, 1, -999),
       "EL NUMERO DE GENERADORES (-999) NO PUEDE SER NEGATIVO"},
      {"buses_over_capacity", header(100, 1, 1, 1),
       "EL NUMERO DE BARRAS (100) SUPERA EL MAXIMO DE 99"},
      {"elements_over_capacity", header(3, 998, 1, 1),
       "LINEAS + TRANSFORMADORES + GENERADORES (1000) SUPERA EL MAXIMO DE 999 ELEMENTOS"},
      {"huge_counts", header(3, 999999, 999999, 999999),
       "LINEAS + TRANSFORMADORES + GENERADORES (2999997) SUPERA EL MAXIMO DE 999 ELEMENTOS"},
  };
  for (const Header& h : headers) {
    Row r{h.name, example_lines({{kHeaderLine, h.line}}), kGood, 3, h.detail, Cut::kWhole};
    r.reference_answers = kRejectHeader;
    r.reference_is_example = true;
    r.then = data_error(h.detail);
    rows.push_back(r);
  }
  // Counts that fit the tables but not the network are found once the whole
  // case has been listed and confirmed.
  struct Network {
    const char* name;
    std::string case_text;
    std::string detail;
  };
  const Network networks[] = {
      {"all_blank_header", example_lines({{kHeaderLine, std::string(38, ' ')}}),
       "EL CASO NO TIENE GENERADORES"},
      {"zero_buses", example_lines({{kHeaderLine, header(0, 1, 1, 1)}}),
       "EL CASO TIENE 3 BARRAS DISTINTAS Y EL ENCABEZADO DECLARA 0"},
      {"no_generator", example_lines({{kHeaderLine, header(3, 1, 1, 0)}}),
       "EL CASO NO TIENE GENERADORES"},
      // Names beyond the first NB that the numbering meets are no buses:
      // the first of them is named, with its element and line.
      {"fewer_buses_than_names", example_lines({{kHeaderLine, header(2, 1, 1, 1)}}),
       "LA BARRA 'BARRA3' DE LA LINEA 1 (LINEA 6 DEL ARCHIVO) NO EXISTE\n"
       "     UNA BARRA DEBE ESTAR ENTRE LOS PRIMEROS NB = 2 NOMBRES DEL CASO"},
      {"more_buses_than_names", example_lines({{kHeaderLine, header(4, 1, 1, 1)}}),
       "EL CASO TIENE 3 BARRAS DISTINTAS Y EL ENCABEZADO DECLARA 4"},
      {"neutral_at_line_end",
       example_lines({{kLineRecord, "BARRA2NEUTRO             0.0600 0.4500 0.0200 0.1500"}}),
       "LA LINEA 1 (BARRA2-NEUTRO): NO PUEDE CONECTARSE A NEUTRO"},
      {"neutral_at_transformer_end",
       example_lines(
           {{kTransformerRecord,
             "NEUTROBARRA2 D  YN  0.0000 0.0800 0.0000 0.0800 0.0000 0.0000 0.0000 0.0100"}}),
       "EL TRANSFORMADOR 1 (NEUTRO-BARRA2): NO PUEDE CONECTARSE A NEUTRO"},
      {"generator_at_neutral",
       example_lines(
           {{kGeneratorRecord,
             "NEUTRO       YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200"}}),
       "EL GENERADOR 1 (NEUTRO): NO PUEDE CONECTARSE A NEUTRO"},
      {"zero_line_impedance",
       example_lines({{kLineRecord, "BARRA2BARRA3             0.0600 0.4500 0.0000 0.0000"}}),
       "LA LINEA 1 (BARRA2-BARRA3): IMPEDANCIA DE SECUENCIA POSITIVA NULA"},
      {"zero_line_zero_sequence",
       example_lines({{kLineRecord, "BARRA2BARRA3             0.0000 0.0000 0.0200 0.1500"}}),
       "LA LINEA 1 (BARRA2-BARRA3): IMPEDANCIA DE SECUENCIA HOMOPOLAR NULA"},
      {"zero_transformer_impedance",
       example_lines(
           {{kTransformerRecord,
             "BARRA1BARRA2 D  YN  0.0000 0.0800 0.0000 0.0000 0.0000 0.0000 0.0000 0.0100"}}),
       "EL TRANSFORMADOR 1 (BARRA1-BARRA2): IMPEDANCIA DE SECUENCIA POSITIVA NULA"},
      {"zero_generator_impedances", example_lines({{kGeneratorRecord, "BARRA1       YN"}}),
       "EL GENERADOR 1 (BARRA1): IMPEDANCIA DE SECUENCIA HOMOPOLAR NULA"},
      {"generator_without_positive_impedance",
       example_lines(
           {{kGeneratorRecord,
             "BARRA1       YN     0.0000 0.0500 0.0000 0.0000 0.0000 0.1500 0.0000 0.0200"}}),
       "LA BARRA BARRA2 NO TIENE CAMINO A UN GENERADOR EN SECUENCIA POSITIVA"},
      {"names_differing_by_case",
       example_lines(
           {{kTransformerRecord,
             "BARRA1barra2 D  YN  0.0000 0.0800 0.0000 0.0800 0.0000 0.0000 0.0000 0.0100"}}),
       "LA BARRA 'barra2' DEL TRANSFORMADOR 1 (LINEA 8 DEL ARCHIVO) NO EXISTE\n"
       "     UNA BARRA DEBE ESTAR ENTRE LOS PRIMEROS NB = 3 NOMBRES DEL CASO"},
      {"names_differing_by_leading_blank",
       network(2,
               {"BARRA1BARR2              0.0600 0.4500 0.0200 0.1500",
                "BARRA1 BARR2             0.0600 0.4500 0.0200 0.1500"},
               {}, {kGenerator1}),
       "LA BARRA ' BARR2' DE LA LINEA 2 (LINEA 7 DEL ARCHIVO) NO EXISTE\n"
       "     UNA BARRA DEBE ESTAR ENTRE LOS PRIMEROS NB = 2 NOMBRES DEL CASO"},
      // Slips the listing shows but the network cannot take: the codes of
      // the windings written one column to the left, impedances whose
      // admittance is beyond the single-precision range, or whose sum with
      // the neutral's is.
      {"transformer_codes_one_column_left",
       example_lines(
           {{kTransformerRecord,
             "BARRA1BARRA2 D YN   0.0000 0.0800 0.0000 0.0800 0.0000 0.0000 0.0000 0.0100"}}),
       "EL TRANSFORMADOR 1 (BARRA1-BARRA2): CONEXION 'N ' INVALIDA, COLUMNAS 17-18"},
      {"line_impedance_whose_admittance_overflows",
       example_lines({{kLineRecord, "BARRA2BARRA3             0.0600 0.45001.0E-39 0.0000"}}),
       "LA LINEA 1 (BARRA2-BARRA3): IMPEDANCIA POSITIVA FUERA DE RANGO"},
      {"neutral_impedance_tripled_beyond_range",
       example_lines(
           {{kTransformerRecord,
             "BARRA1BARRA2 D  YN  0.0000 0.0800 0.0000 0.0800 0.0000 0.0000 0.00002.0E38 "}}),
       "EL TRANSFORMADOR 1 (BARRA1-BARRA2): IMPEDANCIA HOMOPOLAR FUERA DE RANGO"},
      {"line_to_itself",
       network(2, {kLine12, "BARRA2BARRA2             0.0600 0.4500 0.0200 0.1500"}, {},
               {kGenerator1}),
       "LA LINEA 2 (BARRA2-BARRA2): SUS DOS EXTREMOS SON LA MISMA BARRA"},
  };
  for (const Network& n : networks) {
    Row r{n.name, n.case_text, kGood, 3, n.detail, Cut::kWhole};
    r.reference_answers = kRejectGenerators;
    r.then = data_error(n.detail);
    rows.push_back(r);
  }
}

void add_networks(std::vector<Row>& rows) {
  // Networks that are odd but computable run to their orderly end.
  struct Odd {
    const char* name;
    std::string case_text;
    std::string answers;
    std::vector<SameSummary> summaries;
    std::string known_fault = {};
  };
  const std::string line12_half = "BARRA1BARRA2             0.0300 0.2250 0.0100 0.0750";
  const std::string generator1_half =
      "BARRA1       YN     0.0000 0.0250 0.0000 0.1000 0.0000 0.0750 0.0000 0.0100";
  const std::string transformer34 =
      "BARRA3BARRA4 D  YN  0.0000 0.0800 0.0000 0.0800 0.0000 0.0000 0.0000 0.0100";
  const std::string main_part = network(2, {kLine12}, {}, {kGenerator1});
  const std::string ungrounded_wye =
      network(2, {"BARRA1BARRA2             0.0000 0.5000 0.0000 0.2500"}, {},
              {"BARRA1       Y      0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200"});
  const auto one_fault = [](const std::string& bus, const std::string& r, const std::string& x,
                            int type) {
    return kAccept + bus + "\n" + r + "\n" + x + "\n" + std::to_string(type) + "\nn\n";
  };
  const Odd odd[] = {
      // BARRA3 hangs from the reference node through its own generator only:
      // the walk that refers the phase shifts to the faulted bus never
      // reaches it, from either side.  Each fault is that of its own part
      // of the network alone.
      {"island",
       network(3, {kLine12}, {}, {kGenerator1, kGenerator3}),
       kAccept + "BARRA1\n0\n0\n4\ns\nBARRA3\n0\n0\n4\nn\n",
       {{1, main_part, one_fault("BARRA1", "0", "0", 4), 1},
        {2, network(1, {}, {}, {kGenerator3}), one_fault("BARRA3", "0", "0", 4), 1}}},
      {"island_behind_transformer",
       network(4, {kLine12}, {transformer34}, {kGenerator1, kGenerator3}),
       kAccept + "BARRA4\n0\n0\n4\ns\nBARRA2\n0.1\n0.1\n3\nn\n",
       {{1, network(2, {}, {transformer34}, {kGenerator3}), one_fault("BARRA4", "0", "0", 4), 1},
        {2, main_part, one_fault("BARRA2", "0.1", "0.1", 3), 1}}},
      // Two elements with the same names: parallel lines, doubled machines,
      // the same as one of each with half the impedances (halving is exact
      // in binary, so the admittances are the same to the last bit).
      {"duplicate_elements",
       network(2, {kLine12, kLine12}, {}, {kGenerator1, kGenerator1}),
       kAccept + "BARRA2\n0\n0\n4\ns\nBARRA1\n0\n0\n2\nn\n",
       {{1, network(2, {line12_half}, {}, {generator1_half}), kAccept + "BARRA2\n0\n0\n4\ns\nBARRA1\n0\n0\n2\nn\n", 1},
        {2, network(2, {line12_half}, {}, {generator1_half}), kAccept + "BARRA2\n0\n0\n4\ns\nBARRA1\n0\n0\n2\nn\n", 2}}},
      // Two buses joined by a line with no zero-sequence path to ground (a
      // delta generator): an ungrounded section, left out of the
      // zero-sequence inversion.  An isolated-wye machine gives the zero
      // sequence no path either, so it is the same network.
      {"ungrounded_section",
       network(2, {"BARRA1BARRA2             0.0000 0.5000 0.0000 0.2500"}, {},
               {"BARRA1       D      0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200"}),
       kAccept + "BARRA2\n0\n0\n4\ns\nBARRA1\n0\n0\n3\nn\n",
       {{1, ungrounded_wye, kAccept + "BARRA2\n0\n0\n4\ns\nBARRA1\n0\n0\n3\nn\n", 1},
        {2, ungrounded_wye, kAccept + "BARRA2\n0\n0\n4\ns\nBARRA1\n0\n0\n3\nn\n", 2}}},
      // Names that differ only in letter case or by a leading blank are
      // different buses, and the dialogue matches them exactly: three
      // buses, each at the end of its own line from BARRA1, each faulted
      // as the one bus of a network with that line alone.
      {"names_differing_only_by_case_and_blank",
       network(4,
               {"BARRA1BARR2              0.0600 0.4500 0.0200 0.1500",
                "BARRA1barr2              0.0600 0.4500 0.0200 0.1500",
                "BARRA1 BARR2             0.0600 0.4500 0.0200 0.1500"},
               {}, {kGenerator1}),
       kAccept + "BARR2\n0\n0\n4\ns\nbarr2\n0\n0\n4\ns\n BARR2\n0\n0\n4\nn\n",
       {{1, network(2, {"BARRA1BARR2              0.0600 0.4500 0.0200 0.1500"}, {}, {kGenerator1}),
         one_fault("BARR2", "0", "0", 4), 1},
        {2, network(2, {"BARRA1BARR2              0.0600 0.4500 0.0200 0.1500"}, {}, {kGenerator1}),
         one_fault("BARR2", "0", "0", 4), 1, "BARR2 "},
        {3, network(2, {"BARRA1BARR2              0.0600 0.4500 0.0200 0.1500"}, {}, {kGenerator1}),
         one_fault("BARR2", "0", "0", 4), 1, "BARR2 "}}},
  };
  for (const Odd& o : odd) {
    Row r{o.name,     o.case_text, o.answers, 0, "Observe los resultados en el archivo CASO.SAL",
          Cut::kWhole};
    r.summaries = o.summaries;
    r.known_fault = o.known_fault;
    rows.push_back(r);
  }
  // Names that match no bus are asked for again, as often as typed, and
  // leave no trace in the report.
  Row unknown{"unknown_buses_then_a_known_one", main_part,
              kAccept + "\nx\nNEUTRO\n\nbarra2\n\nBARRA2\n0\n0\n4\nn\n", 0,
              "Observe los resultados en el archivo CASO.SAL", Cut::kWhole};
  unknown.reference_answers = one_fault("BARRA2", "0", "0", 4);
  rows.push_back(unknown);

  // Both tables full, at the capacities of old (25 buses, 50 elements) and
  // at today's (99 buses, 999 elements): a chain of lines closed into a ring
  // by a transformer, a generator at every bus, and further lines across the
  // ring up to the element count.
  const auto bus = [](int n) {
    char b[16];
    std::snprintf(b, sizeof b, "BUS%02d ", n);
    return std::string(b);
  };
  const auto full_network = [&bus](int buses, int elements) {
    std::vector<std::string> lines, machines;
    for (int n = 1; n < buses; ++n) {
      lines.push_back(bus(n) + bus(n + 1) + "             0.0600 0.4500 0.0200 0.1500");
    }
    for (int n = 1; n <= buses; ++n) {
      machines.push_back(bus(n) +
                         "       YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200");
    }
    const int chords = elements - static_cast<int>(lines.size()) - 1 - buses;
    for (int c = 0; c < chords; ++c) {
      const int from = 1 + c % buses;
      const int to = 1 + (from - 1 + 2 + c / buses) % buses;
      lines.push_back(bus(from) + bus(to) + "             0.1800 0.9000 0.0600 0.3000");
    }
    // The transformer closes the chain of lines into a loop: a grounded wye
    // on both sides, whose loop adds no phase shift.
    return network(
        buses, lines,
        {bus(buses) + bus(1) + " YN YN  0.0000 0.0800 0.0000 0.0800 0.0000 0.0000 0.0000 0.0100"},
        machines);
  };
  const struct {
    const char* name;
    int buses, elements;
  } full_tables[] = {{"tables_full_25_buses_50_elements", 25, 50},
                     {"tables_full", MATRIX_ORDER, DENSE_MAX_ELEMENTS}};
  for (const auto& f : full_tables) {
    Row at_capacity{f.name,
                    full_network(f.buses, f.elements),
                    kAccept + "BUS13\n0\n0\n4\nn\n",
                    0,
                    "Observe los resultados en el archivo CASO.SAL",
                    Cut::kWhole};
    // The listing of a run stopped at the generators, then the bus table:
    // the generators' buses are numbered first, in their order, so bus n is
    // BUSnn; the report ends with the trailer of the fault.
    at_capacity.reference_answers = kRejectGenerators;
    for (int n = 1; n <= f.buses; ++n) {
      char row[64];
      std::snprintf(row, sizeof row, "%33s%3d   %s\n", "", n, bus(n).c_str());
      at_capacity.gap += row;
    }
    at_capacity.then = "\n\n\n" + std::string(31, ' ') + std::string(16, '-') + "\n" +
                       std::string(33, ' ') + "FIN DEL CASO\n" + std::string(31, ' ') +
                       std::string(16, '-') + "\n";
    rows.push_back(at_capacity);
  }

  // Two grounded generators joined by a series-compensated line: the
  // zero-sequence loop through both machines and the line adds up to
  // j0.1 - j0.2 + j0.1 = 0, the zero-sequence admittance matrix is singular
  // and its second pivot is exactly zero.
  const std::string singular =
      network(2, {"BARRA1BARRA2             0.0000-0.2000 0.0000 0.2500"}, {},
              {"BARRA1       YN     0.0000 0.1000 0.0000 0.2000 0.0000 0.1500 0.0000 0.0000",
               "BARRA2       YN     0.0000 0.1000 0.0000 0.2000 0.0000 0.1500 0.0000 0.0000"});
  Row pivot{"zero_pivot", singular, kGood, 3, "LA MATRIZ DE ADMITANCIA NODAL HOMOPOLAR ES SINGULAR",
            Cut::kWhole};
  // No answer stops a run between the listing and the network stage, so the
  // reference stops at the generators and the network stage is checked by
  // its last section.
  pivot.reference_answers = kRejectGenerators;
  pivot.gap = "M A T R I Z   I M P E D A N C I A   N O D A L   I N V E R S A";
  pivot.then =
      data_error("LA MATRIZ DE ADMITANCIA NODAL HOMOPOLAR ES SINGULAR: NO SE PUEDE INVERTIR");
  rows.push_back(pivot);
}

void add_line_ends(std::vector<Row>& rows) {
  // Files from other machines: CR LF line ends, and a last line without a
  // line end, shorter or longer than its layout.
  std::string crlf;
  for (const std::string& l : kExampleLines) crlf += l + "\r\n";
  rows.push_back(Row{"crlf_case_file", crlf, kGood, 0, "Observe los resultados", Cut::kWhole});
  rows.back().reference_is_example = true;
  std::string crlf_answers;
  for (char c : kGood) crlf_answers += c == '\n' ? std::string("\r\n") : std::string(1, c);
  rows.push_back(
      Row{"crlf_answers", kExample, crlf_answers, 0, "Observe los resultados", Cut::kWhole});

  // Answers typed into a file whose last line has no line end: "n" fills
  // the one column of its field and is read; the same file ending in the
  // middle of the reactance field is the end of the input inside it.
  const std::string unterminated = kGood.substr(0, kGood.size() - 1);
  Row last_answer{"last_answer_without_line_end", kExample,   unterminated, 0,
                  "Observe los resultados",       Cut::kWhole};
  rows.push_back(last_answer);
  // An answer read whole may end without its line end too; the next
  // question then meets the end of the answers.
  Row short_answer{"answer_without_line_end",
                   kExample,
                   kAccept + "BARRA3\n0\n0.1",
                   1,
                   "teclado: las respuestas terminan en la linea 8; falta la respuesta a \"Falla "
                   "tipo:\"",
                   Cut::kMatrices};
  short_answer.stop = kAnswersEnded;
  rows.push_back(short_answer);

  std::string no_end = kExample;
  no_end.pop_back();
  rows.push_back(Row{"last_line_without_line_end_full", no_end, kGood, 0, "Observe los resultados",
                     Cut::kWhole});
  rows.back().reference_is_example = true;
  Row longer{"last_line_without_line_end_longer",
             no_end + " 0.0000 COMENTARIO",
             kGood,
             0,
             "Observe los resultados",
             Cut::kWhole};
  longer.reference_is_example = true;
  rows.push_back(longer);
  Row shorter{"last_line_without_line_end_shorter",
              no_end.substr(0, no_end.size() - 10),
              kGood,
              1,
              "CASO.CCC, linea 10, columnas 62-68 (Rn): el archivo termina a mitad del campo",
              Cut::kGeneratorsHeading};
  shorter.reference_is_example = true;
  shorter.stop = kCaseIncomplete;
  rows.push_back(shorter);
  // With its line end, the short line reads as padded with blanks: the
  // field it ends in keeps its digits ("0.0" of "0.0000"), the one after
  // it is zero.
  Row short_ended{"last_line_shorter_with_line_end",
                  no_end.substr(0, no_end.size() - 10) + "\n",
                  kGood,
                  0,
                  "Observe los resultados",
                  Cut::kWhole};
  short_ended.reference_case = example_lines(
      {{kGeneratorRecord,
        "BARRA1       YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0000"}});
  rows.push_back(short_ended);
}

void add_names(std::vector<Row>& rows) {
  const std::string name30(30, 'N');
  const std::string name31(31, 'N');
  const std::string name80(85, 'L');
  Row thirty{"name_of_30",
             kExample,
             name30 + "\ns\ns\ns\ns\nBARRA3\n0\n0\n4\nn\n",
             0,
             "Observe los resultados en el archivo " + name30 + ".SAL",
             Cut::kWhole};
  // The report of the same run under a short name, the name excepted.
  thirty.replaced = {{"= CASO.CCC" + std::string(26, ' '), "= " + name30 + ".CCC"}};
  rows.push_back(thirty);
  rows.push_back(Row{"name_of_31", kExample, name31 + "\n", 3,
                     " SUPERA LOS  30 CARACTERES ADMITIDOS", Cut::kUntouched});
  rows.push_back(Row{"name_of_85", kExample, name80 + "\n", 3,
                     " SUPERA LOS  30 CARACTERES ADMITIDOS", Cut::kUntouched});
  const std::string as_typed =
      ": el nombre se usa tal como se escribe, con sus mayusculas y minusculas, y se le agrega .CCC";
  Row empty{"empty_name", "", "\n", 3, "*** EL ARCHIVO DE DATOS NO EXISTE ***", Cut::kUntouched};
  empty.setup = Setup::kNoCaseFile;
  empty.note = "no se encontro el archivo de datos \".CCC\"" + as_typed;
  rows.push_back(empty);
  Row missing{"missing_case_file", "", "CASO\n", 3, "*** EL ARCHIVO DE DATOS NO EXISTE ***",
              Cut::kUntouched};
  missing.setup = Setup::kNoCaseFile;
  missing.note = "no se encontro el archivo de datos \"CASO.CCC\"" + as_typed;
  rows.push_back(missing);
  Row directory{"case_file_is_a_directory",
                "",
                "CASO\n\n",
                3,
                "*** EL ARCHIVO DE DATOS NO EXISTE ***",
                Cut::kUntouched};
  directory.setup = Setup::kCaseIsDirectory;
  directory.note = "el archivo de datos \"CASO.CCC\" no se puede leer";
  rows.push_back(directory);
}

void add_reports(std::vector<Row>& rows) {
  Row dir{"report_is_a_directory",
          kExample,
          kGood,
          1,
          "no se puede crear el archivo de resultados CASO.SAL: es una carpeta",
          Cut::kUntouched};
  dir.setup = Setup::kReportIsDirectory;
  rows.push_back(dir);
  Row read_only{"report_read_only",
                kExample,
                kGood,
                1,
                "no se puede crear el archivo de resultados CASO.SAL: no hay permiso",
                Cut::kUntouched};
  read_only.setup = Setup::kReportReadOnly;
  rows.push_back(read_only);
  Row read_only_dir{"directory_read_only",
                    kExample,
                    kGood,
                    1,
                    "no se puede crear el archivo de resultados CASO.SAL: no hay permiso",
                    Cut::kUntouched};
  read_only_dir.setup = Setup::kDirectoryReadOnly;
  rows.push_back(read_only_dir);
  Row full{"report_on_a_full_disk",
           kExample,
           kGood,
           1,
           "no se puede escribir el archivo de resultados CASO.SAL: no queda espacio en el disco",
           Cut::kUntouched};
  full.setup = Setup::kReportOnFullDisk;
  rows.push_back(full);
}

std::vector<Row> rows() {
  std::vector<Row> r;
  add_truncations(r);
  add_bad_case_fields(r);
  add_bad_answers(r);
  add_end_of_keyboard(r);
  add_headers(r);
  add_networks(r);
  add_line_ends(r);
  add_names(r);
  add_reports(r);
  return r;
}

// ---------------------------------------------------------------------------
// Running a row

const std::string kOldReport = [] {
  std::string s;
  for (int i = 0; i < 4000; ++i) s += "LINEA " + std::to_string(i) + " DE UN INFORME ANTERIOR\n";
  return s;
}();

// The case name as the program takes it from the first answer line.
std::string typed_name(const std::string& answers) {
  std::string line = answers.substr(0, answers.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = line.substr(0, 80);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line.substr(0, line.find('\0'));
}

// The report of a reference run, run once per network and answers.
const std::string& reference_report(const std::string& case_text, const std::string& answers) {
  static std::map<std::pair<std::string, std::string>, std::string> cache;
  const auto key = std::make_pair(case_text, answers);
  const auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  TempDir dir;
  const std::string name = typed_name(answers);
  write_file(dir / (name + ".CCC"), case_text);
  const RunResult run = run_binary(answers, dir.path());
  EXPECT_EQ(run.errors.find("kestro: "), run.errors.find("kestro: teclado: no hay ninguna"))
      << "the reference run must end in order or at the end of its answers: " << run.errors;
  return cache[key] = read_file(dir / (name + ".SAL"));
}

std::size_t end_of(const std::string& text, std::string_view marker, const char* what) {
  const std::size_t at = text.find(marker);
  EXPECT_NE(at, std::string::npos) << "the reference report has no " << what;
  return at == std::string::npos ? text.size() : at + marker.size();
}

// Length of the reference report up to where the row's run stops.
std::size_t cut_at(const std::string& report, Cut cut) {
  const std::string rule = "    " + std::string(70, '-') + "\n";
  switch (cut) {
    case Cut::kUntouched:
      return 0;
    case Cut::kBanner:
      return end_of(report, "ORVELIA NOVA\n\n\n\n\n", "banner");
    case Cut::kLinesHeading:
      return end_of(report, "X1\n" + rule, "line headings");
    case Cut::kTransformersHeading:
      return end_of(report, "XNf\n" + rule, "transformer headings");
    case Cut::kGeneratorsHeading:
      return end_of(report, "Xn\n" + rule, "generator headings");
    case Cut::kMatrices: {
      // The fault summary opens with three empty records, then its rule.
      const std::size_t at = report.find("\n\n\n" + std::string(28, ' ') + "====");
      EXPECT_NE(at, std::string::npos) << "the reference report has no fault";
      return at == std::string::npos ? report.size() : at;
    }
    case Cut::kFirstFault:
      return end_of(report, "FIN DEL CASO\n" + std::string(31, ' ') + std::string(16, '-') + "\n",
                    "end of a fault");
    case Cut::kWhole:
      return report.size();
  }
  return report.size();
}

// Where two reports part, with the records around it.
std::string first_difference(const std::string& report, const std::string& expected) {
  std::size_t at = 0;
  while (at < report.size() && at < expected.size() && report[at] == expected[at]) ++at;
  const std::size_t from = at > 160 ? at - 160 : 0;
  return "the report (" + std::to_string(report.size()) + " bytes, expected " +
         std::to_string(expected.size()) + ") differs from byte " + std::to_string(at) +
         "\n--- report:\n" + report.substr(from, 320) + "\n--- expected:\n" +
         expected.substr(from, 320);
}


// The summary of fault `k` (from 1) of a report: from the heading of its
// results to its sequence tables ("" when the report has no such fault).
std::string fault_summary(const std::string& report, int k) {
  std::size_t at = std::string::npos;
  for (int n = 0; n < k; ++n) {
    at = report.find("RESULTADOS DE LA FALLA", at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return {};
  }
  const std::size_t end = report.find("M A G N I T U D E S   S E C U E N C I A L E S", at);
  return end == std::string::npos ? std::string() : report.substr(at, end - at);
}

void check_summaries(const Row& row, const std::string& report) {
  bool all_same = true;
  for (const SameSummary& same : row.summaries) {
    std::string mine = fault_summary(report, same.fault);
    ASSERT_FALSE(mine.empty()) << "the report has no fault " << same.fault;
    if (!same.bus_name.empty()) {
      // The faulted bus, named as the other run names it.
      const std::string label = "FALLA EN LA BARRA .. ... .. ... : ";
      const std::size_t at = mine.find(label);
      ASSERT_NE(at, std::string::npos);
      mine.replace(at + label.size(), same.bus_name.size(), same.bus_name);
    }
    const std::string theirs =
        fault_summary(reference_report(same.case_text, same.answers), same.other_fault);
    ASSERT_FALSE(theirs.empty()) << "the other run has no fault " << same.other_fault;
    if (row.known_fault.empty()) {
      EXPECT_EQ(mine, theirs) << "fault " << same.fault;
    }
    all_same = all_same && mine == theirs;
  }
  if (!row.known_fault.empty()) {
    if (all_same) FAIL() << "the known fault is mended (" << row.known_fault << "): drop the note";
    GTEST_SKIP() << "known fault: " << row.known_fault;
  }
  const std::string trailer = "FIN DEL CASO\n" + std::string(31, ' ') + std::string(16, '-') + "\n";
  EXPECT_EQ(report.rfind(trailer), report.size() - trailer.size()) << "no trailer at the end";
}

class BadInput : public ::testing::TestWithParam<Row> {};

TEST_P(BadInput, EndsInOrderOrWithOneDiagnostic) {
  const Row& row = GetParam();
  const bool read_only = row.setup == Setup::kReportReadOnly || row.setup == Setup::kDirectoryReadOnly;
  const std::string drop = read_only ? as_unprivileged_user() : std::string();
  if (read_only && running_as_root() && drop.empty()) {
    GTEST_SKIP() << "permissions do not stop the superuser, and there is no setpriv or runuser";
  }
  if (row.setup == Setup::kReportOnFullDisk && !fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full on this system";
  }
  TempDir temp;
  // The program's directory: the temporary one, or for a read-only
  // directory a folder in it (the runner keeps its own files beside it).
  const bool read_only_dir = row.setup == Setup::kDirectoryReadOnly;
  const fs::path dir = read_only_dir ? temp / "solo-lectura" : temp.path();
  if (read_only_dir) fs::create_directory(dir);
  const std::string name = typed_name(row.answers);
  const fs::path case_path = dir / (name + ".CCC");
  const fs::path report_path = dir / (name + ".SAL");
  switch (row.setup) {
    case Setup::kNoCaseFile:
      break;
    case Setup::kCaseIsDirectory:
      fs::create_directory(case_path);
      break;
    default:
      write_file(case_path, row.case_text);
      break;
  }
  switch (row.setup) {
    case Setup::kReportIsDirectory:
      fs::create_directory(report_path);
      break;
    case Setup::kReportOnFullDisk:
      fs::create_symlink("/dev/full", report_path);
      break;
    default:
      write_file(report_path, kOldReport);
      break;
  }
  // Read-only for everyone, so that the unprivileged user may still read.
  const auto read_only_perms = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto exec_perms = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  if (row.setup == Setup::kReportReadOnly) fs::permissions(report_path, read_only_perms);
  if (read_only_dir) {
    fs::remove(report_path);
    fs::permissions(dir, read_only_perms | exec_perms);
  }

  // The built program, in the directory it is given ("cd" there first).
  RunResult run;
  if (read_only) {
    // The runner's own files beside the directory; the program is a copy
    // in the temporary folder, which the unprivileged user can reach
    // wherever the build is.
    const fs::path answers = temp / "answers.in";
    const fs::path screen = temp / "screen.out";
    const fs::path errors = temp / "errors.out";
    const fs::path program = temp / "kestro";
    write_file(answers, row.answers);
    fs::copy_file(KESTRO_BINARY, program);
    fs::permissions(program, fs::perms::owner_all | read_only_perms | exec_perms);
    const std::string cmd = "cd '" + dir.string() + "' && " + drop + "'" + program.string() +
                            "' < '" + answers.string() + "' > '" + screen.string() + "' 2> '" +
                            errors.string() + "'";
    const int raw = std::system(cmd.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.screen = read_file(screen);
    run.errors = read_file(errors);
    if (read_only_dir) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
  } else {
    run = run_binary(row.answers, dir);
  }

  // One of the three ends, nothing else.
  ASSERT_EQ(run.status, row.status) << "diagnostic: " << run.errors;
  // A diagnostic starts a line of its own: after a prompt left open on the
  // screen it starts with a line end.
  std::string errors = run.errors;
  if (!errors.empty() && errors.front() == '\n') errors.erase(0, 1);
  if (row.status != 1) {
    if (row.note.empty()) {
      EXPECT_EQ(run.errors, "");
    } else {
      EXPECT_EQ(errors.rfind("kestro: ", 0), 0u) << run.errors;
      EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << run.errors;
      EXPECT_NE(errors.find(row.note), std::string::npos) << run.errors;
    }
    EXPECT_NE(run.screen.find(row.message), std::string::npos) << run.screen;
    const bool closed =
        run.screen.find(" Observe los resultados en el archivo ") != std::string::npos;
    const bool interrupted =
        run.screen.size() >= 44 &&
        run.screen.compare(run.screen.size() - 44, 44,
                           "Corrida interrumpida por error en los datos\n") == 0;
    EXPECT_TRUE(row.status == 0 ? closed || interrupted : interrupted && !closed)
        << "no closing message";
  } else {
    if (!row.note.empty()) {
      // The note of the missing file, then the diagnostic.
      EXPECT_EQ(errors.rfind("kestro: " + row.note, 0), 0u) << run.errors;
      errors.erase(0, errors.find('\n') + 1);
      if (!errors.empty() && errors.front() == '\n') errors.erase(0, 1);
    }
    EXPECT_EQ(errors.rfind("kestro: ", 0), 0u) << run.errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << run.errors;
    EXPECT_NE(errors.find(row.message), std::string::npos) << run.errors;
  }

  // The report: exactly what this run wrote, or the older one untouched.
  if (row.setup == Setup::kReportIsDirectory || row.setup == Setup::kReportOnFullDisk ||
      row.setup == Setup::kDirectoryReadOnly) {
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(report_path)));
    return;
  }
  const std::string report = read_file(report_path);
  if (row.cut == Cut::kUntouched) {
    EXPECT_TRUE(report == kOldReport) << "the older report was changed";
    return;
  }
  EXPECT_EQ(report.find("DE UN INFORME ANTERIOR"), std::string::npos)
      << "the older report shows through";
  if (!row.summaries.empty()) {
    check_summaries(row, report);
    return;
  }
  const std::string& reference_case = !row.reference_case.empty() ? row.reference_case
                                      : row.reference_is_example    ? kExample
                                                                    : row.case_text;
  ASSERT_FALSE(reference_case == row.case_text && row.reference_answers == row.answers)
      << "a run is no expectation for itself";
  std::string expected = reference_report(reference_case, row.reference_answers);
  expected = expected.substr(0, cut_at(expected, row.cut));
  for (const auto& [from, to] : row.replaced) {
    const std::size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << "the reference report has no " << from;
    expected.replace(at, from.size(), to);
  }
  expected += row.then;
  // A report cut by an error says why in its last line.
  ASSERT_EQ(row.status == 1, !row.stop.empty()) << "a report cut by an error needs its reason";
  if (!row.stop.empty()) expected += cut_line(row.stop);
  if (row.gap.empty()) {
    EXPECT_TRUE(report == expected) << first_difference(report, expected);
    return;
  }
  const std::string head = expected.substr(0, expected.size() - row.then.size());
  ASSERT_GE(report.size(), expected.size());
  EXPECT_EQ(report.substr(0, head.size()), head);
  EXPECT_EQ(report.substr(report.size() - row.then.size()), row.then);
  EXPECT_NE(report.find(row.gap, head.size()), std::string::npos);
}

// A zero byte in a typed name can be part of no file name.  Cut there, the
// name "CASO.CCC" followed by a zero byte would open the case file CASO.CCC
// and then create the report under that same name, wiping out the case
// while it is being read.
TEST(BadInputName, ZeroByteNamesNoFile) {
  TempDir dir;
  write_file(dir / "CASO.CCC", kExample);
  const RunResult run = run_binary(std::string("CASO.CCC\0\n\n", 12) + kGood.substr(5), dir.path());
  EXPECT_EQ(run.status, 3) << run.errors;
  EXPECT_NE(run.screen.find("*** EL ARCHIVO DE DATOS NO EXISTE ***"), std::string::npos);
  EXPECT_EQ(read_file(dir / "CASO.CCC"), kExample);
  EXPECT_FALSE(fs::exists(dir / "CASO.CCC.SAL"));
}

#ifndef _WIN32
// The bus question has no way out but a name that matches: a user who
// cannot give one closes the terminal or interrupts the program.  A run
// ended by a signal while it waits at a prompt keeps its report up to
// there, with a last line that says why (the older report is gone from
// the moment the new one was opened), and exits with 128 + the signal.
TEST(BadInputSignal, ARunEndedAtAPromptKeepsItsReport) {
  TempDir dir;
  write_file(dir / "CASO.CCC", kExample);
  write_file(dir / "CASO.SAL", kOldReport);
  // The answers come through a named pipe that stays open, so the program
  // waits at the bus question until the signal comes.
  const std::string script =
      "cd '" + dir.path().string() +
      "' && mkfifo in && { '" KESTRO_BINARY
      "' < in > screen 2> err & pid=$!; exec 3> in; printf '" +
      std::string("CASO\\ns\\ns\\ns\\ns\\n") +
      "' >&3; i=0; while ! grep -q 'barra a fallar' screen; do i=$((i+1)); "
      "[ $i -gt 600 ] && break; sleep 0.05; done; kill -HUP $pid; wait $pid; echo $? > status; "
      "exec 3>&-; }";
  ASSERT_EQ(std::system(script.c_str()), 0);
  EXPECT_EQ(read_file(dir / "status"), "129\n") << "the signal came too late";
  const std::string& reference = reference_report(kExample, kGood);
  const std::string expected = reference.substr(0, cut_at(reference, Cut::kMatrices)) +
                               cut_line("SE CERRO LA TERMINAL (SIGHUP)");
  EXPECT_TRUE(read_file(dir / "CASO.SAL") == expected)
      << first_difference(read_file(dir / "CASO.SAL"), expected);
  EXPECT_EQ(read_file(dir / "err"), "\nkestro: corrida terminada: se cerro la terminal (SIGHUP)\n");
}
#endif

std::string row_name(const ::testing::TestParamInfo<Row>& info) { return info.param.label; }

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(rows()), row_name);

}  // namespace
}  // namespace kestro::testing
