/*
 * Turns argv into a CommandLine that says whether to run a batch study, show help or the version,
 * report a usage error, or leave the default action for the interactive program. One pass over the
 * arguments finds each option in a table and hands it to a parser object, which checks the value,
 * stores it and tells whether to go on. Operands are set aside meanwhile. Rules between options
 * are checked only after the pass, so they hold whatever order the options came in. The first
 * mistake ends the work, with its message in the result.
 */
#include "app/command_line.h"

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "io/io_messages.h"
#include "io/utf8_text.h"
#include "app/fault_impedance_option.h"
#include "app/rating_option_values.h"
#include "study/case_study.h"
#include "study/fault_impedance.h"

#ifndef KESTRO_VERSION
// Fallback for a build that does not define the version. It must be a string literal, because
// version_text() joins it to its neighbours by literal concatenation.
#define KESTRO_VERSION "1.0"
#endif

namespace kestro {

namespace {

// What an option does, apart from how it is spelled: two long names may share one value, as
// "all-buses" and "all" do.
enum class Id {
  kHelp,
  kVersion,
  kFaults,
  kAllBuses,
  kZf,
  kCsv,
  kSummary,
  kMva,
  kReport,
  kIec,
  kKv,
  kVoltageFactor,
  kLineTemperature,
  kKappa,
  kFrequency,
  kMinimumTime,
  kFaultDuration,
  kRatings,
  kAllLines,
  kOut,
  kSparse,
  kFullReport,
  kHtml,
};

// `long_name` is kept without its dashes; a `short_name` of '\0' marks an option that has no
// letter.
struct Option {
  std::string_view long_name;
  char short_name;
  bool takes_value;
  Id id;
};

// A new long name can make an abbreviation ambiguous that was unique before. Long and short forms
// are looked up apart: --c is the voltage factor, while -c is --csv.
constexpr Option kOptions[] = {
    {"help", 'h', false, Id::kHelp},         {"version", 'V', false, Id::kVersion},
    {"faults", 'f', true, Id::kFaults},      {"all-buses", 'a', false, Id::kAllBuses},
    {"zf", 'z', true, Id::kZf},              {"csv", 'c', true, Id::kCsv},
    {"summary", 's', false, Id::kSummary},   {"mva", 'm', true, Id::kMva},
    {"report", 'r', true, Id::kReport},      {"all-lines", 'l', true, Id::kAllLines},
    {"out", 'o', true, Id::kOut},
    // "--all" was --all-buses before --all-lines came, and still is.
    {"all", '\0', false, Id::kAllBuses},
    // The rating study's options have no one-letter form.
    {"iec", '\0', true, Id::kIec},          {"kv", '\0', true, Id::kKv},
    {"c", '\0', true, Id::kVoltageFactor},  {"line-temperature", '\0', true, Id::kLineTemperature},
    {"kappa", '\0', true, Id::kKappa},      {"frequency", '\0', true, Id::kFrequency},
    {"tmin", '\0', true, Id::kMinimumTime}, {"tk", '\0', true, Id::kFaultDuration},
    {"ratings", '\0', true, Id::kRatings},
    // The factorised network in double precision, and the report of every
    // fault of --all-buses on a large case.
    {"sparse", '\0', false, Id::kSparse},  {"full-report", '\0', false, Id::kFullReport},
    {"html", '\0', true, Id::kHtml},
};

constexpr std::string_view kSeeHelp = " (vea kestro --help)";

std::string shown(std::string_view s) {
  std::string q(1, '\'');
  q += s;
  q += '\'';
  return q;
}

// The option a long name stands for: the one it names exactly, or the only
// one it is the start of.
const Option* find_long(std::string_view name, bool& ambiguous) {
  // Means something only when the result is null: an exact match returned below may leave it true.
  ambiguous = false;
  const Option* found = nullptr;
  for (const Option& o : kOptions) {
    // An exact name wins over longer ones that it begins. For "all", the entries "all-buses" and
    // "all-lines" have already set `ambiguous` when the entry "all" is reached, and it is still
    // returned.
    if (o.long_name == name) return &o;
    // An empty name, as in "--=x", would be the start of every entry; the test makes it an unknown
    // option instead of an ambiguous one.
    if (!name.empty() && o.long_name.substr(0, name.size()) == name) {
      if (found != nullptr) ambiguous = true;
      found = &o;
    }
  }
  return ambiguous ? nullptr : found;
}

// Entries without a letter cannot match, since a character taken from inside an argv string is
// never '\0'.
const Option* find_short(char c) {
  for (const Option& o : kOptions) {
    if (o.short_name == c) return &o;
  }
  return nullptr;
}

// Writes into the caller's CommandLine, which must outlive it, and remembers beside it which
// options appeared, for the checks made after the pass.
class Parser {
 public:
  explicit Parser(CommandLine& cl) : cl_(cl) {}

  // False once the command line is settled (an error, --help, --version).
  bool apply(const Option& o, std::string_view flag, std::string_view value) {
    options_seen_ = true;
    other_than_html_seen_ = other_than_html_seen_ || o.id != Id::kHtml;
    switch (o.id) {
      // Stops the pass at once, so nothing after --help is examined; a mistake before it has
      // already been reported.
      case Id::kHelp:
        cl_.action = CommandLine::Action::kHelp;
        return false;
      case Id::kVersion:
        cl_.action = CommandLine::Action::kVersion;
        return false;
      case Id::kFaults:
        // Giving a file option twice keeps the last name.
        return set_file(flag, value, cl_.faults_file);
      case Id::kAllBuses:
        cl_.all_buses = true;
        return true;
      case Id::kZf:
        return set_zf(flag, value);
      case Id::kCsv:
        return set_file(flag, value, cl_.csv_file);
      case Id::kSummary:
        cl_.summary = true;
        return true;
      case Id::kMva:
        return set_mva(flag, value);
      case Id::kReport:
        return set_file(flag, value, cl_.report_file);
      case Id::kHtml:
        return set_file(flag, value, cl_.html_file);
      case Id::kIec:
        // Unlike the rating options below, --iec sets no flag in `seen_`; parse_command_line looks
        // at `rating.given` for it.
        return take(flag, value, read_iec_case);
      case Id::kKv:
        seen_.kv = true;
        return take(flag, value, read_kv);
      case Id::kVoltageFactor:
        seen_.c = true;
        return take(flag, value, read_voltage_factor);
      case Id::kLineTemperature:
        seen_.line_temperature = true;
        return take(flag, value, read_line_temperature);
      case Id::kKappa:
        seen_.kappa = true;
        return take(flag, value, read_kappa_method);
      case Id::kFrequency:
        seen_.frequency = true;
        return take(flag, value, read_frequency);
      case Id::kMinimumTime:
        seen_.tmin = true;
        return take(flag, value, read_minimum_time);
      case Id::kFaultDuration:
        seen_.tk = true;
        return take(flag, value, read_fault_duration);
      case Id::kRatings:
        seen_.ratings = true;
        return set_file(flag, value, cl_.rating.ratings_file);
      case Id::kAllLines:
        return set_all_lines(flag, value);
      case Id::kOut:
        if (value.empty()) return fail("la opción " + std::string(flag) + " necesita un elemento");
        // Each --out adds an element instead of replacing the last; its text is not examined here.
        cl_.out.emplace_back(value);
        return true;
      case Id::kSparse:
        cl_.sparse = true;
        return true;
      case Id::kFullReport:
        cl_.full_report = true;
        return true;
    }
    return true;
  }

  const RatingOptionsSeen& rating_options_seen() const { return seen_; }

  // Returns false so that a branch of apply() can record the mistake and stop the pass in one
  // statement. The message goes through shown_text() because it may quote bytes of the arguments.
  bool fail(std::string message) {
    cl_.action = CommandLine::Action::kUsageError;
    cl_.error = shown_text(message) + std::string(kSeeHelp);
    return false;
  }

  bool options_seen() const { return options_seen_; }
  // Whether --html is the only option given.
  bool only_html_seen() const { return options_seen_ && !other_than_html_seen_; }

 private:
  // The file an option names, which it cannot go without.
  bool set_file(std::string_view flag, std::string_view value, std::string& file) {
    // An empty value comes from "--csv=" or an empty argument; a value that is absent altogether
    // is caught in parse_command_line.
    if (value.empty()) return fail("la opción " + std::string(flag) + " necesita un archivo");
    file = value;
    return true;
  }

  // A value of a rating option, read by `reader`.
  bool take(std::string_view flag, std::string_view value,
            std::string (*reader)(std::string_view, RatingOptions&)) {
    // A reader stores its value in the rating options and returns an empty string, or returns the
    // reason for refusing it.
    const std::string why = reader(value, cl_.rating);
    if (!why.empty()) return fail(std::string(flag) + " " + why);
    return true;
  }

  bool set_zf(std::string_view flag, std::string_view value) {
    ZfReading z = read_zf(value);
    if (!z.error.empty()) return fail(std::string(flag) + " " + shown(value) + ": " + z.error);
    cl_.zf_given = true;
    cl_.zf_r = std::move(z.r);
    cl_.zf_x = std::move(z.x);
    return true;
  }

  // The distance of --all-lines: a percentage above 0 and below 100, its
  // sign optional ("50", "50%", "12,5").
  bool set_all_lines(std::string_view flag, std::string_view value) {
    std::string text(value);
    // Drops one sign only: "50%%" keeps a '%' and is refused below, and "%" alone becomes empty
    // and is refused too.
    if (!text.empty() && text.back() == '%') text.pop_back();
    for (char& c : text) {
      if (c == ',') c = '.';
    }
    char* end = nullptr;
    const double percent = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    // The empty text is tested first because `end` is then still null. Comparing `end` with the
    // end of the text refuses trailing characters, and the negated range also refuses a NaN, for
    // which both comparisons are false.
    if (text.empty() || end != text.c_str() + text.size() || !(percent > 0.0 && percent < 100.0)) {
      return fail(std::string(flag) + " " + shown(value) +
                  ": la distancia debe ser un porcentaje mayor que 0 y menor que 100");
    }
    // Kept as text, so "12,5%" is stored as "12.5"; being non-empty, it also tells later that the
    // option was given.
    cl_.all_lines = text;
    return true;
  }

  bool set_mva(std::string_view flag, std::string_view value) {
    const std::string text(value);
    char* end = nullptr;
    const double base = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    // Narrowed before the tests, so that the value judged is the one stored: "1e-50" is positive
    // as a double but becomes 0 as a float and is refused.
    const auto stored = static_cast<float>(base);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(stored) ||
        !(stored > 0.0f)) {
      return fail(std::string(flag) + " " + shown(value) +
                  ": la potencia base debe ser un número mayor que 0 (MVA)");
    }
    cl_.mva_given = true;
    cl_.mva_base = stored;
    return true;
  }

  CommandLine& cl_;
  bool options_seen_ = false;
  bool other_than_html_seen_ = false;
  RatingOptionsSeen seen_;
};

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine cl;
  Parser parser(cl);
  std::vector<std::string_view> operands;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" and an empty argument count as operands, and so does everything after "--".
    // Operands may stand between options.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg[1] == '-') {
      const std::size_t eq = arg.find('=');
      // For "--zf=0,1" `eq` is 4, the name is the 2 characters from position 2, "zf", and the
      // value starts at position 5. Only the first '=' splits, so a later one stays in the value.
      const std::string_view name = arg.substr(2, eq == std::string_view::npos ? arg.npos : eq - 2);
      bool ambiguous = false;
      const Option* o = find_long(name, ambiguous);
      const std::string flag = "--" + std::string(name);
      if (o == nullptr) {
        parser.fail((ambiguous ? "opción ambigua " : "opción desconocida ") + shown(flag));
        return cl;
      }
      // Messages about a recognised option use its table name: "--sum=1" is reported as --summary.
      const std::string full = "--" + std::string(o->long_name);
      std::string_view value;
      if (eq != std::string_view::npos) {
        if (!o->takes_value) {
          parser.fail("la opción " + full + " no lleva valor");
          return cl;
        }
        value = arg.substr(eq + 1);
      } else if (o->takes_value) {
        if (i + 1 >= argc) {
          parser.fail("la opción " + full + " necesita un valor");
          return cl;
        }
        // Taken whatever it begins with, so a value such as "-1,2" is not mistaken for an option.
        value = argv[++i];
      }
      if (!parser.apply(*o, full, value)) return cl;
      continue;
    }
    // Letters may be joined: in "-asm100", 'a' and 's' are applied in turn, then 'm' takes the
    // rest, "100", as its value. An '=' after a letter is part of the value.
    for (std::size_t j = 1; j < arg.size(); ++j) {
      const Option* o = find_short(arg[j]);
      const std::string flag{'-', arg[j]};
      if (o == nullptr) {
        parser.fail("opción desconocida " + shown(flag));
        return cl;
      }
      std::string_view value;
      if (o->takes_value) {
        if (j + 1 < arg.size()) {
          value = arg.substr(j + 1);
        } else if (i + 1 < argc) {
          value = argv[++i];
        } else {
          parser.fail("la opción " + flag + " necesita un valor");
          return cl;
        }
      }
      if (!parser.apply(*o, flag, value)) return cl;
      // The value used up the rest of this argument, or the next one, so no letters are left to
      // read.
      if (o->takes_value) break;
    }
  }

  if (!parser.options_seen() && operands.empty()) return cl;  // the interactive program
  // --html alone: the interactive program, which also writes the page.
  if (parser.only_html_seen() && operands.empty()) return cl;
  if (operands.empty()) {
    parser.fail("falta el nombre del caso");
    return cl;
  }
  if (operands.size() > 1) {
    parser.fail("sobra " + shown(operands[1]) + ": se calcula un caso por vez");
    return cl;
  }
  // True for the studies that choose their faults themselves; they exclude a faults file, and --zf
  // and --out depend on them.
  const bool tables = cl.all_buses || !cl.all_lines.empty();
  if (cl.faults_file.empty() && !tables) {
    parser.fail("indique las fallas con --faults ARCHIVO, --all-buses o --all-lines");
    return cl;
  }
  if (!cl.faults_file.empty() && tables) {
    parser.fail(std::string("--faults y ") + (cl.all_buses ? "--all-buses" : "--all-lines") +
                " no pueden usarse juntas");
    return cl;
  }
  if (cl.zf_given && !tables) {
    parser.fail("--zf vale solo con --all-buses o --all-lines");
    return cl;
  }
  if (!cl.out.empty() && !tables) {
    parser.fail("--out vale solo con --all-buses o --all-lines (en un archivo de fallas: fuera ...)");
    return cl;
  }
  if (cl.rating.given && (!cl.all_lines.empty() || !cl.out.empty())) {
    parser.fail("con --iec las fallas son en barras, sin elementos fuera de servicio");
    return cl;
  }
  // A faults file always gives the whole report of each of its faults.
  if (cl.full_report && !cl.all_buses) {
    parser.fail("--full-report vale solo con --all-buses");
    return cl;
  }
  // An empty answer means no mistake. The flags go along because the stored values alone need not
  // show that an option was typed.
  if (const std::string why = rating_options_mistake(cl, parser.rating_options_seen());
      !why.empty()) {
    parser.fail(why);
    return cl;
  }
  const std::string_view name = operands[0];
  if (name.find_first_of("\r\n") != std::string_view::npos) {
    parser.fail("el nombre del caso no puede tener saltos de línea");
    return cl;
  }
  cl.case_name = std::string(without_case_extension(name));
  // Tested after the extension is removed: what remains must be non-empty, not merely what was
  // typed.
  if (cl.case_name.empty()) {
    parser.fail("el nombre del caso está vacío");
    return cl;
  }
  // The summary table is implied by a table study, --mva or --iec; a plain faults file shows it
  // only with --summary.
  cl.summary = cl.summary || tables || cl.mva_given || cl.rating.given;
  // Set last, so a batch action means that every check above has passed.
  cl.action = CommandLine::Action::kBatch;
  return cl;
}

// Written by hand apart from kOptions: a change to an option there has to be repeated here.
std::string usage_text() {
  return "Uso: kestro                      diálogo en la terminal\n"
         "     kestro [OPCIONES] CASO      estudio sin preguntas: CASO.CCC -> CASO.SAL\n"
         "Fallas en redes trifásicas por componentes simétricas. CASO: RED25 o RED25.CCC\n"
         "\n"
         "  -f, --faults=ARCHIVO  las fallas, una por línea: barra R X tipo (1 trifásica,\n"
         "                        2 bifásica, 3 bifásica a tierra, 4 monofásica), linea,\n"
         "                        extremo, fuera... (vea man kestro)\n"
         "  -a, --all-buses       las cuatro fallas en cada barra, por número de barra\n"
         "  -l, --all-lines=PCT   las cuatro fallas en cada línea, al PCT % de su barra DE\n"
         "  -o, --out=ELEMENTO    fuera de servicio en esas tablas: linea A B,\n"
         "                        transformador A B, generador BARRA (repetible)\n"
         "  -z, --zf=R,X          impedancia de falla de esas tablas en pu (0,0)\n"
         "  -s, --summary         tabla de corrientes de falla en la salida estándar\n"
         "  -m, --mva=BASE        agrega a la tabla la potencia trifásica en MVA\n"
         "  -c, --csv=ARCHIVO     todos los resultados en CSV (UTF-8)\n"
         "      --html=ARCHIVO    página HTML de las fallas (también: kestro --html A)\n"
         "      --iec=max|min     corrientes para dimensionar equipos (IEC 60909-0), con\n"
         "                        --kv --c --tk --ratings y otras (vea man kestro)\n"
         "      --sparse          red dispersa en doble precisión (y --full-report)\n"
         "  -h, --help            muestra esta ayuda (-V, --version: la versión)\n"
         "\n"
         "Estado de salida: 0 calculado (o una sección rechazada por el usuario),\n"
         "1 error en la entrada o al escribir, 2 uso incorrecto, 3 caso no calculado.\n"
         "Ejemplo: kestro --all-buses --mva 100 --csv red25.csv RED25\n";
}

std::string version_text() {
  return "kestro " KESTRO_VERSION "\n"
         "Licencia BSD-3-Clause: puede usarse, copiarse y modificarse; sin garantía.\n";
}

}  // namespace kestro
