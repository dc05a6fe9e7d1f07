// Batch studies through the built program: the command line and its exit
// statuses, the report of --faults against the interactive run with the
// same answers, the CSV against the report's printed figures, and the
// fault-level table of --all-buses against the report's fault currents.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "test_support.h"

namespace kestro::testing {
namespace {

fs::path examples_dir() { return source_dir() / "examples"; }

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// The built program run in `dir` with `args`, standard input from `input`.
CliRun run_cli(const fs::path& dir, const std::vector<std::string>& args,
               std::string_view input = {}) {
  write_file(dir / ".in", input);
  std::string cmd = "cd ";
  cmd += shell_quoted(dir.string());
  cmd += " && timeout 60 '" KESTRO_BINARY "'";
  for (const std::string& a : args) {
    cmd += ' ';
    cmd += shell_quoted(a);
  }
  cmd += " < .in > .out 2> .err";
  const int raw = std::system(cmd.c_str());
  CliRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_file(dir / ".out");
  r.err = read_file(dir / ".err");
  for (const char* f : {".in", ".out", ".err"}) fs::remove(dir / f);
  return r;
}

// A folder holding the shipped examples (case files, answers, faults files).
void copy_examples(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(examples_dir())) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".CCC" || ext == ".answers" || ext == ".faults") {
      fs::copy_file(entry.path(), dir / entry.path().filename());
    }
  }
}

std::size_t count_of(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---------------------------------------------------------------------------
// The command line

struct CliRow {
  std::string label;
  std::vector<std::string> args;
  int status;
  std::string out_has;  // empty: nothing on standard output
  std::string err_has;  // empty: nothing on standard error
  std::string input = {};
  std::string not_created = {};  // a report the run must not write
};

void PrintTo(const CliRow& r, std::ostream* os) { *os << r.label; }

// The example network with no generator: the checks refuse it.
const char* const kNoGenerator =
    "SIN GENERADOR\nT2\n    NB    NL    NT    NG    IH  V(PU)\n"
    "     2     1     0     0     1  0.0000\nLINEAS\n"
    "BARRA1BARRA2             0.0600 0.4500 0.0200 0.1500\nTRANSFORMADORES\nGENERADORES\n";
// A letter in the header's bus count.
const char* const kMalformed =
    "MAL\nT2\n    NB    NL    NT    NG    IH  V(PU)\n     X     1     0     1     1  0.0000\n";

const std::string kName31(31, 'N');

std::vector<CliRow> cli_rows() {
  return {
      {"help", {"--help"}, 0, "Uso: kestro", ""},
      {"help_short", {"-h"}, 0, "Uso: kestro", ""},
      {"help_before_a_bad_option", {"--help", "--bogus"}, 0, "Uso: kestro", ""},
      {"version", {"--version"}, 0, "BSD-3-Clause", ""},
      {"unknown_option", {"--bogus", "--help"}, 2, "", "kestro: opcion desconocida '--bogus'"},
      {"unknown_short_option", {"-x"}, 2, "", "desconocida '-x'"},
      {"option_without_its_value", {"--faults"}, 2, "", "--faults necesita un valor"},
      {"value_for_a_flag", {"--all-buses=1", "RED25"}, 2, "", "--all-buses no lleva valor"},
      {"no_case", {"--all-buses"}, 2, "", "falta el nombre del caso"},
      {"case_without_faults", {"RED25"}, 2, "", "indique las fallas"},
      {"two_cases", {"-a", "RED25", "EJEMPLO"}, 2, "", "sobra 'EJEMPLO'"},
      {"faults_and_all_buses", {"-a", "-f", "RED25.faults", "RED25"}, 2, "", "juntas"},
      {"zf_without_all_buses", {"-f", "RED25.faults", "--zf", "0,0.1", "RED25"}, 2, "",
       "--zf vale solo con --all-buses"},
      {"full_report_without_all_buses", {"-f", "RED25.faults", "--full-report", "RED25"}, 2, "",
       "--full-report vale solo con --all-buses"},
      {"zf_decimal_comma", {"-a", "--zf", "0,05", "RED25"}, 2, "", "punto decimal"},
      {"zf_one_number", {"-a", "--zf=1", "RED25"}, 2, "", "se espera R,X"},
      {"zf_not_a_number", {"-a", "--zf", "x,0", "RED25"}, 2, "", "'x' no es un numero"},
      {"mva_zero", {"-a", "--mva", "0", "RED25"}, 2, "", "mayor que 0"},
      {"mva_not_a_number", {"-a", "--mva=cien", "RED25"}, 2, "", "mayor que 0"},
      {"csv_over_the_case_file", {"-a", "--csv", "RED25.CCC", "RED25"}, 2, "",
       "es el archivo 'RED25.CCC'", "", "RED25.SAL"},
      {"csv_over_the_report_to_be", {"-a", "--csv", "./RED25.SAL", "RED25"}, 2, "",
       "es el archivo 'RED25.SAL'", "", "RED25.SAL"},
      {"missing_case_file", {"-a", "NOHAY"}, 3, "", "no se encontro el archivo de datos \"NOHAY.CCC\"",
       "", "NOHAY.SAL"},
      {"case_name_too_long", {"-a", kName31}, 3, "", "tiene mas de 30 caracteres"},
      {"case_refused_by_the_checks", {"-a", "SINGEN"}, 3, "",
       "el caso no se puede calcular: EL CASO NO TIENE GENERADORES\n", "", "SINGEN.SAL"},
      {"missing_faults_file", {"-f", "NOHAY.faults", "RED25"}, 1, "",
       "no se puede leer el archivo de fallas 'NOHAY.faults'", "", "RED25.SAL"},
      {"mistakes_in_the_faults_file", {"-f", "bad.faults", "RED25"}, 1, "",
       "bad.faults, linea 4: el tipo de falla '5' no es 1, 2, 3 ni 4", "", "RED25.SAL"},
      {"bus_not_in_the_case", {"-f", "unknown.faults", "RED25"}, 1, "",
       "unknown.faults, linea 3: la barra 'NODO33' no existe en el caso", "", "RED25.SAL"},
      {"csv_that_cannot_be_created", {"-a", "--csv", "nodir/x.csv", "RED25"}, 1, "",
       "no se puede crear el archivo 'nodir/x.csv'", "", "RED25.SAL"},
      {"malformed_case_file", {"-a", "MAL"}, 1, "", "kestro: MAL.CCC, linea 4, columnas 1-6 (Numero de Barras)"},
      {"all_buses", {"--all-buses", "RED25"}, 0, "MONOF\xB5SICA", ""},
      {"case_given_as_its_file", {"-a", "RED25.CCC"}, 0, "MONOF\xB5SICA", ""},
      {"abbreviated_option_and_end_of_options", {"--all", "--zf=0.01,0.05", "--", "RED25"}, 0,
       "0.0100   0.0500", ""},
      {"grouped_short_options", {"-asm", "100", "RED25"}, 0, "(MVA)", ""},
      {"faults_file", {"-f", "RED25.faults", "RED25"}, 0, "", ""},
      {"faults_on_standard_input", {"--faults=-", "EJEMPLO"}, 0, "", "", "BARRA3 0 0 4\n"},
      {"faults_with_summary", {"--faults", "RED25.faults", "--summary", "RED25"}, 0, "NODO3", ""},
  };
}

class CommandLines : public ::testing::TestWithParam<CliRow> {};

TEST_P(CommandLines, StatusAndOutputs) {
  const CliRow& row = GetParam();
  TempDir dir;
  copy_examples(dir.path());
  write_file(dir / "SINGEN.CCC", kNoGenerator);
  write_file(dir / "MAL.CCC", kMalformed);
  write_file(dir / "bad.faults",
             "# line 1 is a comment\n"
             "NODO3 0 0 4 5\n"
             "\"AT 2 0 0 3\n"
             "GEN1 0 0 5\n"
             "GEN1 0.0.1 0 1\n"
             "NODO3 0 0 4\n"
             "BARRA1234 0 0 1\n");
  write_file(dir / "unknown.faults", "NODO3 0 0 4\n\nNODO33 0 0 1\n");
  const std::string case_before = read_file(dir / "RED25.CCC");

  const CliRun run = run_cli(dir.path(), row.args, row.input);
  EXPECT_EQ(run.status, row.status) << run.err;
  if (row.out_has.empty()) {
    EXPECT_EQ(run.out, "");
  } else {
    EXPECT_NE(run.out.find(row.out_has), std::string::npos) << run.out;
  }
  if (row.err_has.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(row.err_has), std::string::npos) << run.err;
    if (row.status == 2 || row.status == 3) {
      EXPECT_EQ(count_of(run.err, "\n"), 1u) << "one line: " << run.err;
    }
  }
  if (!row.not_created.empty()) {
    EXPECT_FALSE(fs::exists(dir / row.not_created));
  }
  EXPECT_EQ(read_file(dir / "RED25.CCC"), case_before);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLines, ::testing::ValuesIn(cli_rows()),
                         [](const ::testing::TestParamInfo<CliRow>& p) { return p.param.label; });

TEST(CommandLineText, HelpFitsOneScreen) {
  TempDir dir;
  const CliRun run = run_cli(dir.path(), {"--help"});
  const std::vector<std::string> lines = lines_of(run.out);
  EXPECT_LE(lines.size(), 24u);
  for (const std::string& l : lines) EXPECT_LE(l.size(), 80u) << l;  // one byte a column in CP850
}

TEST(CommandLineText, EveryMistakeOfTheFaultsFileIsReportedAndNothingIsComputed) {
  TempDir dir;
  copy_examples(dir.path());
  write_file(dir / "bad.faults",
             "NODO3 0 0 4 5\n\"AT 2 0 0 3\nGEN1 0 0 5\nGEN1 0.0.1 0 1\nNODO3 0 0 4\n"
             "BARRA1234 0 0 1\n");
  write_file(dir / "RED25.SAL", "older report\n");
  const CliRun run = run_cli(dir.path(), {"-f", "bad.faults", "RED25"});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = lines_of(run.err);
  ASSERT_EQ(lines.size(), 5u) << run.err;
  const char* const lines_named[] = {"linea 1:", "linea 2:", "linea 3:", "linea 4:",
                                     "linea 6:"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("kestro: bad.faults, ", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(lines_named[i]), std::string::npos) << lines[i];
  }
  EXPECT_EQ(read_file(dir / "RED25.SAL"), "older report\n");
}

// ---------------------------------------------------------------------------
// The report of a batch study is the report of the interactive run

std::vector<std::string> example_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(examples_dir())) {
    if (entry.path().extension() == ".answers") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ExampleStudies : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleStudies, FaultsFileGivesTheInteractiveReportByteForByte) {
  const std::string& name = GetParam();
  ASSERT_TRUE(fs::exists(examples_dir() / (name + ".faults")))
      << name << ".answers has no faults file for the batch study";
  TempDir interactive;
  TempDir batch;
  copy_examples(interactive.path());
  copy_examples(batch.path());

  const RunResult by_hand =
      run_binary(read_file(examples_dir() / (name + ".answers")), interactive.path());
  ASSERT_EQ(by_hand.status, 0) << by_hand.errors;
  const CliRun run = run_cli(batch.path(), {"--faults", name + ".faults", name});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");

  const std::string want = read_file(interactive / (name + ".SAL"));
  const std::string got = read_file(batch / (name + ".SAL"));
  EXPECT_GT(count_of(want, "RESULTADOS DE LA FALLA"), 0u);
  EXPECT_TRUE(got == want) << name << ".SAL differs from the interactive run's";
}

INSTANTIATE_TEST_SUITE_P(Shipped, ExampleStudies, ::testing::ValuesIn(example_names()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(BatchStudy, FaultWithoutAFiniteSolutionIsToldAndTheNextOneComputed) {
  // The golden run of a fault whose impedance cancels the Thevenin
  // impedance, then a computable one, as a batch study.
  const fs::path golden = source_dir() / "tests" / "golden" / "fault-no-solution";
  TempDir dir;
  fs::copy_file(golden / "SINSOL.CCC", dir / "SINSOL.CCC");
  write_file(dir / "f.faults", "BARRA2 0 -0.5 1\nBARRA2 0 0.1 1\n");
  const CliRun run = run_cli(dir.path(), {"-f", "f.faults", "-s", "--csv", "r.csv", "SINSOL"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "kestro: falla 1: la falla tipo 1 en la barra 'BARRA2' no tiene solucion finita "
            "(vea SINSOL.SAL)\n");
  EXPECT_TRUE(read_file(dir / "SINSOL.SAL") == read_file(golden / "SINSOL.SAL.expected"));
  const std::vector<std::string> table = lines_of(run.out);
  ASSERT_EQ(table.size(), 4u) << run.out;
  EXPECT_NE(table[2].find("NO FINITA"), std::string::npos) << table[2];
  EXPECT_NE(table[3].find("1.667"), std::string::npos) << table[3];
  // The first fault has its Thevenin impedances only, the second all.
  std::map<std::string, int> rows_of;
  for (const std::string& l : lines_of(read_file(dir / "r.csv"))) ++rows_of[l.substr(0, 2)];
  EXPECT_EQ(rows_of["1,"], 3);
  EXPECT_GT(rows_of["2,"], 3);
}

// ---------------------------------------------------------------------------
// Reading the report and the CSV

// The numbers of a report line in the order printed, with the decimals
// each is printed with: "-12.345" is one, and so is a field of asterisks
// (a value too wide for it), read as NaN.  Fields may touch ("0.123-45.67").
struct Printed {
  double value;
  int decimals;
};

std::vector<Printed> printed_numbers(const std::string& line) {
  std::vector<Printed> found;
  const auto digit = [&](std::size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '*') {
      while (i < line.size() && line[i] == '*') ++i;
      found.push_back({std::nan(""), 0});
      continue;
    }
    std::size_t j = i;
    if (line[j] == '-') ++j;
    while (digit(j)) ++j;
    if (j < line.size() && line[j] == '.' && digit(j + 1)) {
      std::size_t k = j + 1;
      while (digit(k)) ++k;
      found.push_back({std::stod(line.substr(i, k - i)), static_cast<int>(k - j - 1)});
      i = k;
    } else {
      i = j > i ? j : i + 1;
    }
  }
  return found;
}

std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  for (const Printed& p : printed_numbers(line)) v.push_back(p.value);
  return v;
}

std::vector<int> decimals_of(const std::string& line) {
  std::vector<int> d;
  for (const Printed& p : printed_numbers(line)) d.push_back(p.decimals);
  return d;
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// RFC 4180 rows.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n') {
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
    } else {
      field += c;
    }
  }
  return rows;
}

// CSV values by (quantity, number, end, component): real, imag, modulus,
// angle, and the names.
struct CsvValue {
  double re, im, modulus, angle;
  std::string from, to;
};
using CsvKey = std::string;
CsvKey key(const std::string& quantity, int number, const std::string& end,
           const std::string& component) {
  return quantity + "/" + std::to_string(number) + "/" + end + "/" + component;
}

// Checks a printed modulus and angle against the CSV value at the print
// precision.  The report prints the angle of a current too small to have
// a direction as 0, and converts with 3.1416 in place of pi, which moves
// an angle by at most 0.0005 degrees.
void expect_polar(const CsvValue& v, double modulus, int modulus_decimals, double angle,
                  int angle_decimals, const std::string& what) {
  if (!std::isnan(modulus)) {
    EXPECT_NEAR(v.modulus, modulus, 0.5 * std::pow(10.0, -modulus_decimals) + 1e-6) << what;
  }
  if (v.modulus >= 1e-4 && !std::isnan(angle)) {
    EXPECT_NEAR(v.angle, angle, 0.5 * std::pow(10.0, -angle_decimals) + 5e-4) << what;
  }
}

TEST(BatchCsv, EveryValueOfAFaultMatchesTheReportAtItsPrintPrecision) {
  // A double line-to-ground fault through 0.01 + j0.05 at ALTA1 of
  // MULTITRAFO, a network with lines, transformers of four connections and
  // two generators: every sequence carries current, and so do neutrals.
  TempDir dir;
  copy_examples(dir.path());
  write_file(dir / "one.faults", "ALTA1 0.01 0.05 3\n");
  const CliRun run = run_cli(dir.path(), {"-f", "one.faults", "--csv", "r.csv", "MULTITRAFO"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::vector<std::string>> rows = csv_rows(read_file(dir / "r.csv"));
  ASSERT_GT(rows.size(), 1u);
  const std::vector<std::string> header = rows[0];
  ASSERT_EQ(header.size(), 17u);
  EXPECT_EQ(header[0], "falla");
  EXPECT_EQ(header[2], "lugar");
  EXPECT_EQ(header[3], "fuera_de_servicio");
  EXPECT_EQ(header[16], "angulo");

  std::map<CsvKey, CsvValue> csv;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string>& r = rows[i];
    ASSERT_EQ(r.size(), 17u) << "row " << i;
    EXPECT_EQ(r[0], "1");
    EXPECT_EQ(r[1], "ALTA1");
    EXPECT_EQ(r[2], "barra");
    EXPECT_EQ(r[3], "");
    EXPECT_EQ(r[4], "3");
    // The stored impedance reads back as the float the dialogue stored.
    EXPECT_EQ(std::strtof(r[5].c_str(), nullptr), 0.01f);
    EXPECT_EQ(std::strtof(r[6].c_str(), nullptr), 0.05f);
    const CsvValue v{std::stod(r[13]), std::stod(r[14]), std::stod(r[15]), std::stod(r[16]), r[9],
                     r[10]};
    // Modulus and angle agree with the parts they come from.
    EXPECT_NEAR(v.modulus, std::hypot(v.re, v.im), 1e-6 * (1.0 + v.modulus));
    const CsvKey k = key(r[7], std::stoi(r[8]), r[11], r[12]);
    EXPECT_EQ(csv.count(k), 0u) << "twice: " << k;
    csv[k] = v;
  }
  auto at = [&](const std::string& quantity, int number, const std::string& end,
                const std::string& component) -> const CsvValue& {
    static const CsvValue none{std::nan(""), std::nan(""), std::nan(""), std::nan(""), "", ""};
    const auto it = csv.find(key(quantity, number, end, component));
    if (it == csv.end()) {
      ADD_FAILURE() << "no CSV row " << key(quantity, number, end, component);
      return none;
    }
    return it->second;
  };

  const std::string report = read_file(dir / "MULTITRAFO.SAL");
  const std::vector<std::string> lines = lines_of(report.substr(report.find("RESULTADOS DE LA FALLA")));

  // The fault summary.
  int checked = 0;
  const char* const sequence_of[] = {"POSITIVA", "NEGATIVA", "HOMOPOLAR"};
  const char* const component_of[] = {"1", "2", "0"};
  const std::pair<const char*, const char*> fault_lines[] = {
      {"SECUENCIA CERO", "0"}, {"SECUENCIA DIRECTA", "1"}, {"SECUENCIA INVERSA", "2"},
      {"FALLA FASE A", "a"},   {"FALLA FASE B", "b"},      {"FALLA FASE C", "c"},
      {"DERIVADA A TIERRA", "n"}};
  for (const std::string& l : lines) {
    if (l.find("FIN DEL CASO") != std::string::npos) break;
    for (int s = 0; s < 3; ++s) {
      if (l.find(std::string("DE SECUENCIA ") + sequence_of[s]) != std::string::npos) {
        const std::vector<double> n = numbers_of(l);
        const CsvValue& v = at("impedancia_thevenin", 2, "", component_of[s]);
        EXPECT_NEAR(v.re, n[0], 0.0005 + 1e-6) << l;
        EXPECT_NEAR(v.im, n[1], 0.0005 + 1e-6) << l;
        ++checked;
      }
    }
    for (const auto& [text, component] : fault_lines) {
      if (l.find(text) != std::string::npos && l.find("grados") != std::string::npos) {
        const std::vector<double> n = numbers_of(l);
        expect_polar(at("corriente_falla", 2, "", component), n[0], 3, n[1], 2, l);
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 3 + 7);

  // The tables: each row's names, then (modulus, angle) pairs.
  struct Table {
    const char* title;
    const char* quantity;
    int names;             // 1 for a bus or a generator, 2 for a line or transformer end
    const char* components;
    int rows;
    const char* neutral_quantity;  // the fourth pair of a phase row, or nullptr
  };
  const Table tables[] = {
      {"TENSIONES SECUENCIALES DE BARRA", "tension_barra", 1, "012", 6, nullptr},
      {"CORRIENTES SECUENCIALES POR LINEAS", "corriente_linea", 2, "012", 6, nullptr},
      {"CORRIENTES SECUENCIALES POR TRAFOS", "corriente_trafo", 2, "012", 8, nullptr},
      {"CORRIENTES SECUENCIALES APORTADAS POR GENERADORES", "corriente_generador", 1, "012", 2,
       nullptr},
      {"TENSIONES DE BARRA POR FASE", "tension_barra", 1, "abc", 6, nullptr},
      {"CORRIENTES POR FASE POR LAS LINEAS", "corriente_linea", 2, "abc", 6, nullptr},
      {"CORRIENTES POR FASE POR LOS TRAFOS", "corriente_trafo", 2, "abc", 8,
       "corriente_neutro_trafo"},
      {"CORRIENTES POR FASE APORTADAS POR GENERADORES", "corriente_generador", 1, "abc", 2,
       "corriente_neutro_generador"},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.title);
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(t.title) != std::string::npos;
    });
    ASSERT_NE(it, lines.end());
    // Rows lie between the second and the third rule after the title (the
    // generator tables end their heading with a rule of their own).
    int rules = 0;
    int row_number = 0;
    for (++it; it != lines.end() && rules < 2; ++it) {
      const std::string& l = *it;
      if (l.find("------") != std::string::npos && words_of(l).size() == 1) {
        ++rules;
        continue;
      }
      if (rules != 1 || words_of(l).empty()) continue;
      const std::vector<std::string> w = words_of(l);
      const std::vector<double> n = numbers_of(l);
      const std::vector<int> d = decimals_of(l);
      const int element = t.names == 2 ? row_number / 2 + 1 : row_number + 1;
      const std::string end = t.names == 2 ? (row_number % 2 == 0 ? "de" : "a") : "";
      for (int c = 0; c < 3; ++c) {
        const CsvValue& v = at(t.quantity, element, end, std::string(1, t.components[c]));
        expect_polar(v, n[2 * c], d[2 * c], n[2 * c + 1], d[2 * c + 1], l);
        // The row's names are the element's, the measured end first.
        if (t.names == 2) {
          EXPECT_EQ(end == "de" ? v.from : v.to, w[0]) << l;
          EXPECT_EQ(end == "de" ? v.to : v.from, w[1]) << l;
        } else {
          EXPECT_EQ(v.from, w[0]) << l;
        }
      }
      if (t.neutral_quantity != nullptr) {
        expect_polar(at(t.neutral_quantity, element, end, "n"), n[6], d[6], n[7], d[7], l);
      }
      ++row_number;
    }
    EXPECT_EQ(row_number, t.rows);
  }
}

// ---------------------------------------------------------------------------
// Every bus of RED25

TEST(BatchAllBuses, HundredFaultsAndATableThatMatchesTheReport) {
  TempDir dir;
  copy_examples(dir.path());
  const CliRun run = run_cli(dir.path(), {"--all-buses", "--mva", "100", "RED25"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string report = read_file(dir / "RED25.SAL");
  EXPECT_EQ(count_of(report, "RESULTADOS DE LA FALLA"), 100u);
  EXPECT_EQ(count_of(report, "FIN DEL CASO"), 100u);

  // The bus table of the report: number and name, in bus-number order.
  std::vector<std::string> bus_names;
  {
    std::istringstream in(report.substr(report.find("NUMERO - NOMBRE")));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);  // rule
    while (std::getline(in, line) && line.find("---") == std::string::npos) {
      bus_names.push_back(words_of(line)[1]);
    }
  }
  ASSERT_EQ(bus_names.size(), 25u);

  // Each fault of the report: its bus, its type, the largest printed phase
  // current and the printed Thevenin impedances.
  struct PrintedFault {
    std::string bus;
    int type = 0;
    double current = 0;
    double z1re = 0, z1im = 0, z0re = 0, z0im = 0;
  };
  std::vector<PrintedFault> faults;
  const std::map<std::string, int> type_of = {
      {"TRIFASICA", 1}, {"BIFASICA", 2}, {"BIFASICA A TIERRA", 3}, {"MONOFASICA", 4}};
  for (const std::string& l : lines_of(report)) {
    if (l.find("FALLA EN LA BARRA") != std::string::npos) {
      faults.emplace_back();
      faults.back().bus = words_of(l.substr(l.find(':') + 1))[0];
    } else if (l.find("FALLA TIPO") != std::string::npos) {
      std::string name = l.substr(l.find(':') + 2);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      faults.back().type = type_of.at(name);
    } else if (l.find("CORRIENTE DE FALLA FASE") != std::string::npos) {
      faults.back().current = std::max(faults.back().current, numbers_of(l)[0]);
    } else if (l.find("DE SECUENCIA POSITIVA") != std::string::npos) {
      faults.back().z1re = numbers_of(l)[0];
      faults.back().z1im = numbers_of(l)[1];
    } else if (l.find("DE SECUENCIA HOMOPOLAR") != std::string::npos) {
      faults.back().z0re = numbers_of(l)[0];
      faults.back().z0im = numbers_of(l)[1];
    }
  }
  ASSERT_EQ(faults.size(), 100u);

  // The table: two heading lines, then one row per bus in bus-number order.
  const std::vector<std::string> table = lines_of(run.out);
  ASSERT_EQ(table.size(), 2u + 25u) << run.out;
  for (int bus = 1; bus <= 25; ++bus) {
    const std::string& row = table[static_cast<std::size_t>(bus + 1)];
    SCOPED_TRACE(row);
    const std::vector<std::string> w = words_of(row);
    ASSERT_EQ(w.size(), 2u + 4u + 4u + 1u);
    EXPECT_EQ(std::stoi(w[0]), bus);
    EXPECT_EQ(w[1], bus_names[static_cast<std::size_t>(bus - 1)]);
    for (int type = 1; type <= 4; ++type) {
      // Faults come four to a bus, in the order of the types.
      const PrintedFault& p = faults[static_cast<std::size_t>(4 * (bus - 1) + type - 1)];
      EXPECT_EQ(p.bus, w[1]);
      EXPECT_EQ(p.type, type);
      // Both print the same float with three decimals.
      EXPECT_EQ(std::stod(w[static_cast<std::size_t>(1 + type)]), p.current);
      if (type == 1) {
        EXPECT_NEAR(std::stod(w[10]), 100.0 * p.current, 0.05 + 100 * 0.0005);
        // The numbers of the row: four currents, R1 X1 R0 X0, the level.
        const std::vector<double> n = numbers_of(row);
        ASSERT_EQ(n.size(), 9u);
        const double printed[] = {p.z1re, p.z1im, p.z0re, p.z0im};
        for (int i = 0; i < 4; ++i) {
          // A value too wide for its field prints asterisks, in the table
          // as in the report.
          EXPECT_EQ(std::isnan(n[static_cast<std::size_t>(4 + i)]), std::isnan(printed[i]));
          if (!std::isnan(printed[i])) {
            EXPECT_NEAR(n[static_cast<std::size_t>(4 + i)], printed[i], 0.0005 + 0.00005);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestro::testing
