// The factorised network of a batch study: on every shipped example it
// prints what the dense single-precision path prints, within one unit of
// the last digit; a case above the dense tables is computed and reported
// (its matrices left out with a line that says so, the fault-level table
// and CSV of --all-buses, the per-fault reports with --full-report); a
// large case that cannot be computed is refused with the program's message;
// and the networks derived for a line fault of a 99-bus case, or for an
// outage of a large case, are factorised and print what the same network
// written by hand prints.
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
#include "batch/study_run.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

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

// ---------------------------------------------------------------------------
// Faults on derived networks: a line fault or a line-end fault of a 99-bus
// case makes a network of 100 buses, and an outage of a large case one
// above the dense tables; both run on the factorised network.

std::string example_text(const std::string& name) {
  return read_file(source_dir() / "examples" / (name + ".CCC"));
}

// A line's record: its two ends, then R0, X0, R1, X1 as written.
std::string line_record(const char* from, const char* to, const char* r0, const char* x0,
                        const char* r1, const char* x1) {
  char record[96];
  std::snprintf(record, sizeof record, "%-6s%-6s%12s%7s%7s%7s%7s", from, to, "", r0, x0, r1, x1);
  return record;
}

// `text` with the `nth` record that begins with `head` (its two names as
// the file writes them) replaced by `records`, and the header's counts of
// buses and lines raised by `more_buses` and by the records added.
std::string edited_case(const std::string& text, const std::string& head, int nth,
                        const std::vector<std::string>& records, int more_buses) {
  std::vector<std::string> lines = lines_of(text);
  int seen = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(head, 0) == 0 && ++seen == nth) at = i;
  }
  EXPECT_NE(at, 0u) << head;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), records.begin(), records.end());
  // The counts: the fourth line of the file, six columns each.
  std::string& counts = lines[3];
  const int buses = std::stoi(counts.substr(0, 6)) + more_buses;
  const int branches = std::stoi(counts.substr(6, 6)) + static_cast<int>(records.size()) - 1;
  char field[32];
  std::snprintf(field, sizeof field, "%6d%6d", buses, branches);
  counts.replace(0, 12, field);
  std::string edited;
  for (const std::string& l : lines) edited += l + "\n";
  return edited;
}

// The printed lines of the report from its first fault on, those that say
// which network a fault was computed on left out with the blank lines
// around them (the network written by hand has none).
std::vector<std::string> results_without_notes(const std::string& report) {
  std::vector<std::string> kept;
  for (std::string& l : fault_sections(report)) {
    if (l.find_first_not_of(' ') != std::string::npos &&
        l.find("RED DE LA FALLA:") == std::string::npos &&
        l.find("FUERA DE SERVICIO:") == std::string::npos) {
      kept.push_back(std::move(l));
    }
  }
  return kept;
}

// The four fault types at `where` ("T02 0 0 1" and so on), one a line.
std::string every_type(const std::string& where) {
  std::string file;
  for (const char* type : {"1", "2", "3", "4"}) file += where + " 0 0 " + type + "\n";
  return file;
}

struct HandWrittenRow {
  const char* label;
  std::string fault;  // on RED99, without its impedance and type
  std::string head;   // the record the hand-written case replaces
  int nth;
  std::vector<std::string> records;
  std::string point;  // the fault point's bus
};

void PrintTo(const HandWrittenRow& r, std::ostream* os) { *os << r.label; }

// The parts of the split lines are worked by hand from RED99's records,
// at fractions where both parts of each value are decimals of five places
// that single precision stores as it stores x times the stored whole (a
// quarter of 0.0120, say, is not: 0.75 times the stored 0.012 rounds to
// another float than 0.009 reads as, and the networks would differ in
// their last bit).
std::vector<HandWrittenRow> hand_written_rows() {
  return {
      {"HalfWay", "linea T02 T03 50%", "T02   T03   ", 1,
       {line_record("T02", "50%T02", "0.01200", "0.12000", "0.00400", "0.04000"),
        line_record("50%T02", "T03", "0.01200", "0.12000", "0.00400", "0.04000")},
       "50%T02"},
      {"AFifthFromTheFirstEnd", "linea T04 T05 20%", "T04   T05   ", 1,
       {line_record("T04", "20%T04", "0.00402", "0.04200", "0.00134", "0.01400"),
        line_record("20%T04", "T05", "0.01608", "0.16800", "0.00536", "0.05600")},
       "20%T04"},
      {"MeasuredFromTheSecondEnd", "linea T03 T02 12.5%", "T02   T03   ", 1,
       {line_record("T02", "13%T03", "0.02100", "0.21000", "0.00700", "0.07000"),
        line_record("13%T03", "T03", "0.00300", "0.03000", "0.00100", "0.01000")},
       "13%T03"},
      {"ATenthOfAPercent", "linea SA1 SA5 0.1%", "SA1   SA5   ", 1,
       {line_record("SA1", "0%SA1", "0.00012", "0.00036", "0.00004", "0.00012"),
        line_record("0%SA1", "SA5", "0.11988", "0.35964", "0.03996", "0.11988")},
       "0%SA1"},
      {"NearlyAtTheFarEnd", "linea DA01 DA02 99.5%", "DA01  DA02  ", 1,
       {line_record("DA01", "100%D1", "0.44775", "1.49250", "0.14925", "0.49750"),
        line_record("100%D1", "DA02", "0.00225", "0.00750", "0.00075", "0.00250")},
       "100%D1"},
      {"TheSecondOfADoubleCircuit", "linea T01 T02 circuito 2 50%", "T01   T02   ", 2,
       {line_record("T01", "50%T01", "0.00600", "0.07500", "0.00200", "0.02500"),
        line_record("50%T01", "T02", "0.00600", "0.07500", "0.00200", "0.02500")},
       "50%T01"},
      {"ALineEnd", "extremo T02 T03", "T02   T03   ", 1,
       {line_record("T02", "T03*", "0.0240", "0.2400", "0.0080", "0.0800")}, "T03*"},
  };
}

class Red99HandWritten : public ::testing::TestWithParam<HandWrittenRow> {};

// RED99 has no room for the fault point on its dense tables: the derived
// network of 100 buses is factorised, as the same network written by hand
// is, and the two print the same values.
TEST_P(Red99HandWritten, ALineFaultPrintsWhatTheNetworkWrittenByHandPrints) {
  const HandWrittenRow& row = GetParam();
  TempDir dir;
  write_file(dir / "RED99.CCC", example_text("RED99"));
  write_file(dir / "MANO.CCC",
             edited_case(example_text("RED99"), row.head, row.nth, row.records, 1));
  write_file(dir / "derivada.faults", every_type(row.fault));
  write_file(dir / "mano.faults", every_type(row.point));
  const StudyRun derived = run_study(dir.path(), {"--faults", "derivada.faults", "RED99"});
  ASSERT_EQ(derived.status, 0) << derived.errors;
  const StudyRun hand = run_study(dir.path(), {"--faults", "mano.faults", "MANO"});
  ASSERT_EQ(hand.status, 0) << hand.errors;
  const std::string derived_report = read_file(dir / "RED99.SAL");
  const std::string hand_report = read_file(dir / "MANO.SAL");
  EXPECT_NE(hand_report.find("LAS MATRICES DE LA RED NO SE LISTAN: EL CASO TIENE MAS DE 99 BARRAS"),
            std::string::npos);
  EXPECT_NE(derived_report.find("EN LA BARRA " + row.point + "\n"), std::string::npos)
      << derived_report.substr(derived_report.find("RED DE LA FALLA"), 200);
  const std::vector<std::string> want = results_without_notes(hand_report);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(results_without_notes(derived_report), want);
  // RED99's own matrices are listed; the derived network's never.
  EXPECT_NE(derived_report.find("M A T R I Z"), std::string::npos);
  EXPECT_EQ(derived_report.find("NO SE LISTAN"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, Red99HandWritten, ::testing::ValuesIn(hand_written_rows()),
                         [](const auto& row_info) { return std::string(row_info.param.label); });

// 0.1 % along AT1-AT2 from AT1 is refused on RED25's dense path (the
// short part is below what the single-precision inversion bears); on the
// factorised network it is computed, and lies where physics puts it: its
// current is at most AT1's own bolted one, and at least that of AT1's
// Thevenin impedance in series with 0.001 z1 of the line (0.01 + j0.08).
TEST(DerivedLargeNetworks, AFaultBesideABusIsComputedOnTheFactorisedNetwork) {
  TempDir dir;
  write_file(dir / "RED25.CCC", example_text("RED25"));
  write_file(dir / "cerca.faults", "linea AT1 AT2 0.1% 0 0 1\n");
  write_file(dir / "barra.faults", "AT1 0 0 1\n");
  EXPECT_EQ(run_study(dir.path(), {"--faults", "cerca.faults", "RED25"}).status, 3);
  const auto current = [&](const char* faults) {
    const StudyRun run = run_study(dir.path(), {"--faults", faults, "--sparse", "RED25"});
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string report = read_file(dir / "RED25.SAL");
    const std::string key = "CORRIENTE DE FALLA FASE A ..... =";
    const std::size_t at = report.rfind(key);
    return at == std::string::npos ? 0.0 : std::stod(report.substr(at + key.size(), 12));
  };
  const double at_bus = current("barra.faults");
  const double beside = current("cerca.faults");
  EXPECT_LE(beside, at_bus);
  EXPECT_GE(beside, 1.0 / (1.0 / at_bus + 0.001 * std::hypot(0.01, 0.08)) - 0.0005);
}

// The page of a 99-bus case stays: a line fault on RED99 is drawn with its
// fault point, the 100th bus of its network.
TEST(DerivedLargeNetworks, ThePageOfRed99DrawsALineFault) {
  TempDir dir;
  write_file(dir / "RED99.CCC", example_text("RED99"));
  write_file(dir / "uno.faults", "linea T02 T03 50% 0 0 4\n");
  const StudyRun run =
      run_study(dir.path(), {"--faults", "uno.faults", "--html", "red99.html", "RED99"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(read_file(dir / "red99.html").find("50%T02"), std::string::npos);
}

// The table and CSV of every line of RED99 at mid-length are those of the
// same faults written in a faults file, line by line in the case's order.
TEST(DerivedLargeNetworks, EveryLineOfRed99AtMidLengthIsTheFaultsFilesLineFaults) {
  TempDir dir;
  const std::string text = example_text("RED99");
  write_file(dir / "RED99.CCC", text);
  const std::vector<std::string> lines = lines_of(text);
  const int line_count = std::stoi(lines[3].substr(6, 6));
  std::string file;
  for (int i = 0; i < line_count; ++i) {
    const std::string& record = lines[5 + static_cast<std::size_t>(i)];
    const std::string ends = record.substr(0, 12);
    int circuit = 0;
    int circuits = 0;
    for (int j = 0; j < line_count; ++j) {
      const std::string other = lines[5 + static_cast<std::size_t>(j)].substr(0, 12);
      const std::string swapped = other.substr(6, 6) + other.substr(0, 6);
      if (other == ends || swapped == ends) {
        ++circuits;
        if (j <= i) ++circuit;
      }
    }
    std::string where = "linea " + record.substr(0, 6) + " " + record.substr(6, 6);
    if (circuits > 1) where += " circuito " + std::to_string(circuit);
    file += every_type(where + " 50%");
  }
  write_file(dir / "lineas.faults", file);
  const StudyRun every =
      run_study(dir.path(), {"--all-lines", "50", "--csv", "todas.csv", "RED99"});
  ASSERT_EQ(every.status, 0) << every.errors;
  const StudyRun by_file = run_study(
      dir.path(), {"--faults", "lineas.faults", "--summary", "--csv", "archivo.csv", "RED99"});
  ASSERT_EQ(by_file.status, 0) << by_file.errors;
  // A row for each line, its four fault types side by side.
  EXPECT_EQ(lines_of(every.table).size(), 2u + static_cast<std::size_t>(line_count));
  EXPECT_EQ(every.table, by_file.table);
  EXPECT_EQ(read_file(dir / "todas.csv"), read_file(dir / "archivo.csv"));
  EXPECT_NE(every.table.find("50%T01"), std::string::npos) << every.table;
}

// The ring of 150 buses with the line N00040-N00041 out is a chain fed at
// N00001: against the same ring written without that line, every value of
// a fault at N00041, and the fault-level table of every bus; and by hand,
// N00041 lies 110 lines from the machine: Z1 = j0.1 + 110 (0.02 + j0.15).
TEST(DerivedLargeNetworks, AnOutageOfALargeCaseIsTheCaseWithoutTheElement) {
  TempDir dir;
  const std::string ring = ring_case(150, 150);
  write_file(dir / "ANILLO.CCC", ring);
  write_file(dir / "MANO.CCC", edited_case(ring, "N00040N00041", 1, {}, 0));
  write_file(dir / "fuera.faults", "fuera linea N00040 N00041\n" + every_type("N00041"));
  write_file(dir / "mano.faults", every_type("N00041"));
  const StudyRun derived = run_study(dir.path(), {"--faults", "fuera.faults", "ANILLO"});
  ASSERT_EQ(derived.status, 0) << derived.errors;
  const StudyRun hand = run_study(dir.path(), {"--faults", "mano.faults", "MANO"});
  ASSERT_EQ(hand.status, 0) << hand.errors;
  const std::string derived_report = read_file(dir / "ANILLO.SAL");
  EXPECT_NE(derived_report.find("FUERA DE SERVICIO: LINEA N00040 N00041"), std::string::npos);
  const std::vector<std::string> want = results_without_notes(read_file(dir / "MANO.SAL"));
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(results_without_notes(derived_report), want);

  // The table of a large case: the rows of the ring with the line out are
  // those of the hand-written chain but for the column that names it.  The
  // rows are in the order each case numbers its buses: they are matched by
  // name.
  const StudyRun table =
      run_study(dir.path(), {"--all-buses", "--out", "linea N00040 N00041", "ANILLO"});
  ASSERT_EQ(table.status, 0) << table.errors;
  EXPECT_NE(read_file(dir / "ANILLO.SAL").find("600 FALLAS EN TODAS LAS BARRAS"),
            std::string::npos);
  const StudyRun hand_table = run_study(dir.path(), {"--all-buses", "MANO"});
  ASSERT_EQ(hand_table.status, 0) << hand_table.errors;
  const std::vector<std::string> rows = lines_of(table.table);
  std::vector<std::string> hand_rows = lines_of(hand_table.table);
  ASSERT_EQ(rows.size(), 2u + 150u);
  ASSERT_EQ(hand_rows.size(), rows.size());
  // Each row less its number (a fault on a derived network has none).
  for (std::string& r : hand_rows) r.erase(0, 5);
  const std::string named = "fuera: linea N00040 N00041";
  for (std::size_t i = 2; i < rows.size(); ++i) {
    const std::size_t at = rows[i].find(named);
    ASSERT_NE(at, std::string::npos) << rows[i];
    std::string values = rows[i].substr(5, at - 5);
    values.erase(values.find_last_not_of(' ') + 1);
    EXPECT_NE(std::find(hand_rows.begin() + 2, hand_rows.end(), values), hand_rows.end())
        << rows[i];
  }
  char want_current[32];
  std::snprintf(want_current, sizeof want_current, "%.3f", 1.0 / std::hypot(110 * 0.02, 0.1 + 110 * 0.15));
  const auto n41 = std::find_if(rows.begin(), rows.end(), [](const std::string& r) {
    return r.compare(5, 6, "N00041") == 0;
  });
  ASSERT_NE(n41, rows.end());
  EXPECT_NE(n41->find(want_current), std::string::npos) << *n41 << " wants " << want_current;
}

// --sparse computes a small case's derived networks on the factorised
// network as well: the line fault on RED25 agrees with the dense path
// within a unit of the last printed digit.
TEST(DerivedLargeNetworks, SparseComputesTheDerivedNetworksOfASmallCaseToo) {
  TempDir dir;
  write_file(dir / "RED25.CCC", example_text("RED25"));
  write_file(dir / "uno.faults", "fuera linea AT1 AT2\nNODO3 0 0 4\nlinea AT1 AT3 30% 0 0 1\n");
  const StudyRun dense =
      run_study(dir.path(), {"--faults", "uno.faults", "--report", "DENSA.SAL", "RED25"});
  const StudyRun sparse = run_study(
      dir.path(), {"--faults", "uno.faults", "--sparse", "--report", "DISPERSA.SAL", "RED25"});
  ASSERT_EQ(dense.status, 0) << dense.errors;
  ASSERT_EQ(sparse.status, 0) << sparse.errors;
  const std::vector<std::string> dense_faults = fault_sections(read_file(dir / "DENSA.SAL"));
  ASSERT_FALSE(dense_faults.empty());
  for (const Mismatch& m : mismatches(dense_faults, fault_sections(read_file(dir / "DISPERSA.SAL")))) {
    ADD_FAILURE() << "dense:  " << m.dense << "\nsparse: " << m.sparse;
  }
}

}  // namespace
}  // namespace kestro::testing
