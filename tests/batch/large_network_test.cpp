// The factorised network of a batch study: on every shipped example it
// prints what the dense single-precision path prints, within one unit of
// the last digit; a case above the dense tables is computed and reported
// (its matrices left out with a line that says so, the fault-level table
// and CSV of --all-buses, the per-fault reports with --full-report); and a
// large case that cannot be computed is refused with the program's message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "batch/batch_run.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

struct StudyRun {
  int status = -1;
  std::string table;
  std::string errors;
};

// The command line `args` (the program name left out) run in `dir` as the
// program runs it.
StudyRun run_study(const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"kestro"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  const CommandLine cl = parse_command_line(static_cast<int>(argv.size()), argv.data());
  StudyRun run;
  if (cl.action != CommandLine::Action::kBatch) {
    run.errors = cl.error;
    return run;
  }
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  run.status = run_batch(cl, in, out, err, true, true, dir.string());
  run.table = out.str();
  run.errors = err.str();
  return run;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The results of the faults: the report from its first fault on (before
// it, the listing of the matrices is what the two paths differ by).
std::vector<std::string> fault_sections(const std::string& report) {
  const std::size_t at = report.find("RESULTADOS DE LA FALLA");
  return at == std::string::npos ? std::vector<std::string>{} : lines_of(report.substr(at));
}

struct Printed {
  std::string text;  // the number as printed, or a run of asterisks
  int decimals;
  double value;
};

// The numbers of a line.  A wide value fills its field and meets the one
// before it ("-90.11157.455"): only an angle (two decimals) stands before
// another number in the report's rows, so a run with more than one point
// is cut two digits after each point but the last.
std::vector<Printed> numbers_in(const std::string& line) {
  static const std::regex kNumber(R"(-?\d+(\.\d+)+|\*+)");
  std::vector<Printed> found;
  const auto add = [&found](const std::string& t, int decimals) {
    found.push_back({t, decimals, std::stod(t)});
  };
  for (auto it = std::sregex_iterator(line.begin(), line.end(), kNumber);
       it != std::sregex_iterator(); ++it) {
    std::string t = it->str();
    if (t[0] == '*') {
      found.push_back({t, 0, 0.0});
      continue;
    }
    for (std::size_t point = t.find('.'); t.find('.', point + 1) != std::string::npos;
         point = t.find('.')) {
      add(t.substr(0, point + 3), 2);
      t.erase(0, point + 3);
    }
    add(t, static_cast<int>(t.size() - t.find('.') - 1));
  }
  return found;
}

// Text with its numbers (and the blanks before each) taken out, to
// compare the words of two lines.
std::string words_of(const std::string& line) {
  static const std::regex kNumber(R"( *(-?\d+\.\d+|\*+))");
  return std::regex_replace(line, kNumber, "#");
}

// The angles (two decimals, in degrees) of values smaller than this are
// not compared: a value of the dense path that is a rounding residue where
// the exact one is zero (printed 0.000) has an angle of no meaning, and a
// small current formed as the difference of two single-precision bus
// voltages holds few correct digits (0.001 pu to within 1E-6 is an angle to
// within 0.06 degrees); the double-precision path gives the right one,
// which the model test below checks.
constexpr double kSmallestComparedModulus = 0.5;

struct Mismatch {
  std::string dense;
  std::string sparse;
};

// Every number of `sparse` against the same one of `dense`: equal within
// `units` of its last printed digit; the angle of a smaller value than
// kSmallestComparedModulus is left out.
std::vector<Mismatch> mismatches(const std::vector<std::string>& dense,
                                 const std::vector<std::string>& sparse, int units = 1) {
  std::vector<Mismatch> found;
  if (dense.size() != sparse.size()) return {{"lines: " + std::to_string(dense.size()),
                                              "lines: " + std::to_string(sparse.size())}};
  for (std::size_t i = 0; i < dense.size(); ++i) {
    if (dense[i] == sparse[i]) continue;
    const std::vector<Printed> a = numbers_in(dense[i]);
    const std::vector<Printed> b = numbers_in(sparse[i]);
    bool same = words_of(dense[i]) == words_of(sparse[i]) && a.size() == b.size();
    for (std::size_t k = 0; same && k < a.size(); ++k) {
      if (a[k].text == b[k].text) continue;
      if (a[k].decimals != b[k].decimals || a[k].decimals == 0) {
        same = false;
        break;
      }
      const bool angle = a[k].decimals == 2 && k > 0 && a[k - 1].decimals > 0;
      if (angle && std::fabs(a[k - 1].value) < kSmallestComparedModulus) continue;
      double diff = std::fabs(a[k].value - b[k].value);
      if (angle) diff = std::min(diff, std::fabs(diff - 360.0));
      same = diff <= units * std::pow(10.0, -a[k].decimals) * 1.0001;
    }
    if (!same) found.push_back({dense[i], sparse[i]});
  }
  return found;
}

std::vector<std::string> shipped_examples() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(source_dir() / "examples")) {
    if (entry.path().extension() == ".CCC") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A row that the dense path may print up to three units of its last digit
// off.  The medium-voltage cables of AISLADA and ZIGZAG (MT-F1, F1-F2,
// MT-F3) are 0.003-0.03 pu long beside shunts of 0.05 pu and a source of
// 0.0055 pu: the single-precision elimination without pivoting keeps too
// few digits of the small voltage differences along them, and their end
// currents come out up to 0.003 pu off (at the open end of feeder F3,
// where nothing but the line meets the bus and so no current can leave
// it, the dense path prints 0.003).  The double-precision path is the
// right one there, as AnOpenFeederEndCarriesNoCurrent below shows.  Every
// other row of those examples, and every row of the others, keeps to one
// unit.
bool is_cable_row_of_a_cable_network(const std::string& example, const std::string& row) {
  static const std::regex kCable(R"(^ +(MT +F1|F1 +MT|F1 +F2|F2 +F1|MT +F3|F3 +MT) )");
  return (example == "AISLADA" || example == "ZIGZAG") && std::regex_search(row, kCable);
}

// The mismatches of `sparse` against `dense` beyond one unit of the last
// digit, but for the cable rows of the cable networks within three.
std::vector<Mismatch> example_mismatches(const std::string& example,
                                         const std::vector<std::string>& dense,
                                         const std::vector<std::string>& sparse) {
  std::vector<Mismatch> found;
  for (const Mismatch& m : mismatches(dense, sparse)) {
    if (is_cable_row_of_a_cable_network(example, m.dense) &&
        mismatches({m.dense}, {m.sparse}, 3).empty()) {
      continue;
    }
    found.push_back(m);
  }
  return found;
}

class EveryExample : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryExample, TheFactorisedNetworkPrintsWhatTheDenseOnePrints) {
  const std::string name = GetParam();
  TempDir dir;
  fs::copy_file(source_dir() / "examples" / (name + ".CCC"), dir / (name + ".CCC"));
  const StudyRun dense = run_study(dir.path(), {"--all-buses", "--report", "DENSA.SAL", name});
  const StudyRun sparse =
      run_study(dir.path(), {"--all-buses", "--sparse", "--report", "DISPERSA.SAL", name});
  ASSERT_EQ(dense.status, 0) << dense.errors;
  ASSERT_EQ(sparse.status, 0) << sparse.errors;
  const std::string dense_report = read_file(dir / "DENSA.SAL");
  const std::string sparse_report = read_file(dir / "DISPERSA.SAL");
  EXPECT_NE(sparse_report.find("LAS MATRICES DE LA RED NO SE LISTAN: SE FACTORIZAN DISPERSAS EN "
                               "DOBLE PRECISION"),
            std::string::npos);
  EXPECT_EQ(sparse_report.find("M A T R I Z"), std::string::npos);
  const std::vector<std::string> dense_faults = fault_sections(dense_report);
  ASSERT_FALSE(dense_faults.empty());
  for (const Mismatch& m : example_mismatches(name, dense_faults, fault_sections(sparse_report))) {
    ADD_FAILURE() << "dense:  " << m.dense << "\nsparse: " << m.sparse;
  }
  for (const Mismatch& m : mismatches(lines_of(dense.table), lines_of(sparse.table))) {
    ADD_FAILURE() << "table, dense:  " << m.dense << "\ntable, sparse: " << m.sparse;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, EveryExample, ::testing::ValuesIn(shipped_examples()));

// Feeder F3 of AISLADA ends at its bus: the current
// that leaves F3 into the line (its series part and its shunt half
// together) is zero by Kirchhoff's current law, unless the fault is at F3.  The factorised network
// prints it so in every sequence and phase of every fault; the dense
// single-precision path does not (see is_cable_row_of_a_cable_network).
TEST(LargeCase, AnOpenFeederEndCarriesNoCurrent) {
  TempDir dir;
  fs::copy_file(source_dir() / "examples" / "AISLADA.CCC", dir / "AISLADA.CCC");
  const StudyRun sparse =
      run_study(dir.path(), {"--all-buses", "--sparse", "--report", "DISPERSA.SAL", "AISLADA"});
  ASSERT_EQ(sparse.status, 0) << sparse.errors;
  static const std::regex kOpenEnd(R"(^ +F3 +MT +)");
  int rows = 0;
  bool at_f3 = false;
  for (const std::string& line : fault_sections(read_file(dir / "DISPERSA.SAL"))) {
    if (line.find("FALLA EN LA BARRA") != std::string::npos) {
      at_f3 = line.find(": F3") != std::string::npos;
    }
    if (at_f3 || !std::regex_search(line, kOpenEnd)) continue;
    ++rows;
    for (const Printed& p : numbers_in(line)) EXPECT_EQ(p.value, 0.0) << line;
  }
  // A fault at F3 itself draws its current through the line.  The
  // sequence and phase rows of the other 16 faults (four types at four
  // buses).
  EXPECT_EQ(rows, 2 * 16);
}

// ---------------------------------------------------------------------------
// Cases above the dense tables.

// A ring of `buses` buses N00001..., fed at N00001 by one grounded machine;
// `cut` leaves out the line from bus cut to cut + 1 and the ring's closing
// line, so that the buses after `cut` have no path to the machine.
std::string ring_case(int buses, int declared_buses, int cut = 0) {
  std::vector<std::string> lines;
  char record[96];
  for (int i = 1; i <= buses; ++i) {
    const int to = i == buses ? 1 : i + 1;
    if (cut != 0 && (i == cut || i == buses)) continue;
    std::snprintf(record, sizeof record, "N%05dN%05d            0.0600 0.4500 0.0200 0.1500", i,
                  to);
    lines.emplace_back(record);
  }
  std::string text = "RED GRANDE\nANILLO\n    NB    NL    NT    NG    IH  V(PU)\n";
  std::snprintf(record, sizeof record, "%6d%6zu%6d%6d%6d  1.0000\n", declared_buses, lines.size(),
                0, 1, 1);
  text += record;
  text += "LINEAS\n";
  for (const std::string& l : lines) text += l + "\n";
  text += "TRANSFORMADORES\nGENERADORES\n";
  text += "N00001       YN     0.0000 0.0500 0.0000 0.1000 0.0000 0.1000 0.0000 0.0000\n";
  return text;
}

TEST(LargeCase, AllBusesGivesTheTableAndTheCsvAndTheReportsOnlyWhenAsked) {
  TempDir dir;
  write_file(dir / "ANILLO.CCC", ring_case(150, 150));
  const StudyRun table = run_study(dir.path(), {"--all-buses", "--csv", "a.csv", "ANILLO"});
  ASSERT_EQ(table.status, 0) << table.errors;
  const std::string report = read_file(dir / "ANILLO.SAL");
  EXPECT_NE(report.find("LAS MATRICES DE LA RED NO SE LISTAN: EL CASO TIENE MAS DE 99 BARRAS"),
            std::string::npos);
  EXPECT_NE(report.find("600 FALLAS EN TODAS LAS BARRAS"), std::string::npos);
  EXPECT_EQ(report.find("RESULTADOS DE LA FALLA"), std::string::npos);
  // The table: a heading of two lines and a row for each bus.
  EXPECT_EQ(lines_of(table.table).size(), 2u + 150u);
  // A ring fed at one bus: the three-phase fault current at the bus
  // opposite the machine, by hand: Z1 = j0.1 + (0.02 + j0.15) x 75 / 2.
  const double r = 0.02 * 75 / 2;
  const double x = 0.1 + 0.15 * 75 / 2;
  char want[32];
  std::snprintf(want, sizeof want, "%.3f", 1.0 / std::hypot(r, x));
  const std::vector<std::string> rows = lines_of(table.table);
  const std::string& opposite = rows[2 + 75];  // bus 76 by number: the first ends come first
  EXPECT_NE(opposite.find("N00076"), std::string::npos) << opposite;
  EXPECT_NE(opposite.find(want), std::string::npos) << opposite << " wants " << want;
  // The CSV holds the faulted bus's rows alone: a header, then the three
  // Thevenin impedances and seven fault currents of each fault.
  EXPECT_EQ(lines_of(read_file(dir / "a.csv")).size(), 1u + 600u * 10u);

  const StudyRun full = run_study(dir.path(), {"--all-buses", "--full-report", "ANILLO"});
  ASSERT_EQ(full.status, 0) << full.errors;
  const std::string full_report = read_file(dir / "ANILLO.SAL");
  std::size_t faults = 0;
  for (std::size_t at = full_report.find("RESULTADOS DE LA FALLA"); at != std::string::npos;
       at = full_report.find("RESULTADOS DE LA FALLA", at + 1)) {
    ++faults;
  }
  EXPECT_EQ(faults, 600u);
  EXPECT_EQ(full.table, table.table);
}

// Counts and bus numbers of more than three digits take five columns in
// the listing of the header and in the bus table.
TEST(LargeCase, CountsAndBusNumbersOfFourDigitsHaveTheirColumns) {
  TempDir dir;
  write_file(dir / "ANILLO.CCC", ring_case(1200, 1200));
  write_file(dir / "una.faults", "N00600 0 0 1\n");
  const StudyRun run = run_study(dir.path(), {"--faults", "una.faults", "ANILLO"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string report = read_file(dir / "ANILLO.SAL");
  EXPECT_NE(report.find("N\xA3mero de Barras .............. = 1200\n"), std::string::npos);
  EXPECT_NE(report.find("N\xA3mero de L\xA1neas .............. = 1200\n"), std::string::npos);
  EXPECT_NE(report.find("\n" + std::string(32, ' ') + "1200   N01200\n"), std::string::npos);
  const std::size_t results = report.find("RESULTADOS DE LA FALLA");
  ASSERT_NE(results, std::string::npos);
  EXPECT_EQ(report.substr(0, results).find("****"), std::string::npos);
}

struct RefusalRow {
  const char* name;
  std::string case_text;
  int status;
  const char* message;
};

std::string with_bad_field(std::string text) {
  // Ro of the 120th line, line 125 of the file: "0.0X00" in columns 25-31.
  std::size_t at = 0;
  for (int line = 1; line < 125; ++line) at = text.find('\n', at) + 1;
  text.replace(at + 24, 7, " 0.0X00");
  return text;
}

TEST(LargeCase, RefusalsSayWhatStopsTheCase) {
  const RefusalRow rows[] = {
      {"more buses than the tables hold", ring_case(150, 10001), 3,
       "el caso no se puede calcular: EL NUMERO DE BARRAS (10001) SUPERA EL MAXIMO DE 10000"},
      {"more elements than the tables hold",
       "GRANDE\nCASO\nNB\n   150 29000  1000     2     1  1.0000\nLINEAS\n", 3,
       "el caso no se puede calcular: LINEAS + TRANSFORMADORES + GENERADORES (30002) SUPERA EL "
       "MAXIMO DE 30000 ELEMENTOS"},
      {"an island", ring_case(150, 150, 100), 3,
       "el caso no se puede calcular: LA BARRA N00101 NO TIENE CAMINO A UN GENERADOR EN "
       "SECUENCIA POSITIVA"},
      {"a field that is no number", with_bad_field(ring_case(150, 150)), 1,
       "ANILLO.CCC, línea 125, columnas 25-31 (Ro): '0.0X00' no es un número"},
  };
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    write_file(dir / "ANILLO.CCC", row.case_text);
    const StudyRun run = run_study(dir.path(), {"--all-buses", "ANILLO"});
    EXPECT_EQ(run.status, row.status);
    EXPECT_NE(run.errors.find(row.message), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(dir / "ANILLO.SAL"));
  }
}

// Two grounded machines joined by a series-compensated line: the
// zero-sequence loop adds up to j0.1 - j0.2 + j0.1 = 0 and the
// factorisation meets an exact zero.
TEST(LargeCase, ASingularNetworkIsRefusedOnTheFactorisedPathToo) {
  TempDir dir;
  write_file(dir / "SINGULAR.CCC",
             "SINGULAR\nCASO\nNB\n     2     1     0     2     1 1.0000\nLINEAS\n"
             "BARRA1BARRA2             0.0000-0.2000 0.0000 0.2500\nTRAFOS\nGENERADORES\n"
             "BARRA1       YN     0.0000 0.1000 0.0000 0.2000 0.0000 0.1500 0.0000 0.0000\n"
             "BARRA2       YN     0.0000 0.1000 0.0000 0.2000 0.0000 0.1500 0.0000 0.0000\n");
  const StudyRun run = run_study(dir.path(), {"--all-buses", "--sparse", "SINGULAR"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.errors.find("LA MATRIZ DE ADMITANCIA NODAL HOMOPOLAR ES SINGULAR"),
            std::string::npos)
      << run.errors;
}

TEST(LargeCase, APageIsRefusedForACaseOfMoreThan99Buses) {
  TempDir dir;
  write_file(dir / "ANILLO.CCC", ring_case(150, 150));
  const StudyRun run = run_study(dir.path(), {"--all-buses", "--html", "anillo.html", "ANILLO"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.errors.find("--html vale solo para casos de hasta 99 barras"), std::string::npos)
      << run.errors;
  EXPECT_FALSE(fs::exists(dir / "anillo.html"));
  EXPECT_FALSE(fs::exists(dir / "ANILLO.SAL"));
}

TEST(LargeCase, TheRatingStudyIsRefusedOnTheFactorisedPath) {
  TempDir dir;
  write_file(dir / "ANILLO.CCC", ring_case(150, 150));
  const StudyRun run = run_study(dir.path(), {"--all-buses", "--iec", "max", "ANILLO"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.errors.find("--iec vale solo para casos de hasta 99 barras"), std::string::npos)
      << run.errors;
}

// A line fault or an outage derives a network on the dense path; on the
// factorised one it is refused before anything is written, whether the case
// is large or a small one under --sparse.
TEST(LargeCase, FaultsOnDerivedNetworksAreRefusedOnTheFactorisedPath) {
  TempDir dir;
  fs::copy_file(source_dir() / "examples" / "RED25.CCC", dir / "RED25.CCC");
  write_file(dir / "ANILLO.CCC", ring_case(150, 150));
  write_file(dir / "uno.faults", "fuera linea AT1 AT2\nNODO3 0 0 4\n");
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  for (const Row& row : std::vector<Row>{
           {{"--all-lines", "50", "ANILLO"}, 1, "el caso ya tiene el máximo de 99 barras"},
           {{"--all-buses", "--sparse", "--out", "linea AT1 AT2", "RED25"}, 3,
            "sin --sparse"},
           {{"--faults", "uno.faults", "--sparse", "RED25"}, 3, "sin --sparse"},
       }) {
    const StudyRun run = run_study(dir.path(), row.args);
    EXPECT_EQ(run.status, row.status) << row.args.back() << ": " << run.errors;
    EXPECT_NE(run.errors.find(row.says), std::string::npos) << run.errors;
  }
  EXPECT_FALSE(fs::exists(dir / "RED25.SAL"));
  EXPECT_FALSE(fs::exists(dir / "ANILLO.SAL"));
}

}  // namespace
}  // namespace kestro::testing
