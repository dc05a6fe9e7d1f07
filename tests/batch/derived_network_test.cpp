// Faults along a line, at a line end with its far breaker open, and with
// elements out of service, each against the same network written by hand
// as a case file: the bus fault of the hand-written network must print
// what the new fault prints on the original case, digit for digit.  And
// the faults file's new mistakes, each stopping the study before anything
// is computed.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_run.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

// A case file from its records, each written as the case file holds it;
// the header's counts are those of the records given.
struct HandCase {
  std::vector<std::string> lines;
  std::vector<std::string> transformers;
  std::vector<std::string> generators;
  int buses;
};

std::string case_text(const HandCase& c) {
  char header[64];
  std::snprintf(header, sizeof header, "%6d%6zu%6zu%6zu%6d%8.4f\n", c.buses, c.lines.size(),
                c.transformers.size(), c.generators.size(), 1, 0.0);
  std::string text = "RED DE PRUEBA\nDOBLE CIRCUITO Y LINEA TRAS UN TRAFO D-YN\n";
  text += "    NB    NL    NT    NG    IH  V(PU)\n";
  text += header;
  text += "LINEAS\n";
  for (const std::string& r : c.lines) text += r + "\n";
  text += "TRANSFORMADORES\n";
  for (const std::string& r : c.transformers) text += r + "\n";
  text += "GENERADORES\n";
  for (const std::string& r : c.generators) text += r + "\n";
  return text;
}

// A line's record: its two ends, then R0, X0, R1, X1 as written.
std::string line(const char* from, const char* to, const char* r0, const char* x0, const char* r1,
                 const char* x1) {
  char record[96];
  std::snprintf(record, sizeof record, "%-6s%-6s%12s%7s%7s%7s%7s", from, to, "", r0, x0, r1, x1);
  return record;
}

// The network of the tests: two generators feeding A and C through
// delta-wye transformers, a double circuit A-B, lines B-C and A-C, and a
// radial line D-E behind the delta-wye transformer C-D.
//          name  name              R0     X0     R1     X1
const std::string kAB1 = line("A", "B", "0.5000", "1.0000", "0.2500", "0.5000");
const std::string kAB2 = line("A", "B", "0.3750", "1.2500", "0.1250", "0.3750");
const std::string kBC = line("B", "C", "0.0750", "0.3000", "0.0250", "0.1000");
const std::string kAC = line("A", "C", "0.1200", "0.7500", "0.0400", "0.2500");
const std::string kDE = line("D", "E", "0.2500", "0.5000", "0.1250", "0.2500");
const char* const kT1 = "G1    A      D  YN  0.0000 0.0800 0.0000 0.0800 0.0000 0.0000 0.0000 0.0100";
const char* const kT2 = "G2    C      D  YN  0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0000";
const char* const kT3 = "C     D      D  YN  0.0000 0.0600 0.0000 0.0600 0.0000 0.0000 0.0000 0.0000";
const char* const kG1 = "G1           YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200";
const char* const kG2 = "G2           YN     0.0000 0.0600 0.0000 0.2500 0.0000 0.1800 0.0000 0.0000";

HandCase original() {
  return {{kAB1, kAB2, kBC, kAC, kDE}, {kT1, kT2, kT3}, {kG1, kG2}, 7};
}

struct StudyRun {
  int status = -1;
  std::string report;
  std::string table;
  std::string csv;
  std::string errors;
};

// A batch study of `faults` on the case `text`, in a folder of its own;
// with no faults, the study `cl` names (--all-buses, --all-lines).
StudyRun run_study(const std::string& text, const std::string& faults, BatchOptions cl = {}) {
  TempDir dir;
  write_file(dir / "PRUEBA.CCC", text);
  write_file(dir / "p.faults", faults);
  cl.case_name = "PRUEBA";
  if (!faults.empty()) cl.faults_file = "p.faults";
  cl.summary = true;
  cl.csv_file = "p.csv";
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  StudyRun run;
  run.status = run_batch(cl, in, out, err, false, false, dir.path().string());
  if (fs::exists(dir / "PRUEBA.SAL")) run.report = read_file(dir / "PRUEBA.SAL");
  if (fs::exists(dir / "p.csv")) run.csv = read_file(dir / "p.csv");
  run.table = out.str();
  run.errors = err.str();
  return run;
}

// The study `cl` in `dir`, diagnostics as a terminal that takes no UTF-8
// shows them: its status and its diagnostics.
std::pair<int, std::string> run_options(const fs::path& dir, const BatchOptions& cl) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_batch(cl, in, out, err, false, false, dir.string());
  return {status, err.str()};
}

// The results of the last fault of a report, from its banner to its end.
std::string last_results(const std::string& report) {
  const std::size_t from = report.rfind("RESULTADOS DE LA FALLA");
  const std::size_t to = report.find("FIN DEL CASO", from);
  if (from == std::string::npos || to == std::string::npos) return "(no results)";
  return report.substr(from, to - from);
}

struct EquivalentRow {
  const char* label;
  std::string faults;  // on the original case
  HandCase hand;       // the same network written by hand
  std::string hand_faults;
  std::string note;  // in the report before the results
};

void PrintTo(const EquivalentRow& r, std::ostream* os) { *os << r.label; }

// The parts of the split lines below are worked by hand from the records
// above: x·z beside the near end, (1 - x)·z beside the other, the first
// end's part written first.  The lines that are split hold values that
// single precision stores exactly, and so do their parts where the file
// can write them (a field of seven characters): the network written by
// hand then holds the very numbers of the derived one.  (With 0.06, say,
// 0.75 times the stored 0.06 rounds to the float below the one 0.045
// reads as, and the residues of the currents that are zero, printed
// 0.000, show other angles.)
std::vector<EquivalentRow> equivalent_rows() {
  return {
      {"quarter_of_the_way",
       "linea A B circuito 1 25% 0 0 4\n",
       {{line("A", "25%A", "0.1250", "0.2500", "0.0625", "0.1250"),
         line("25%A", "B", "0.3750", "0.7500", "0.1875", "0.3750"), kAB2, kBC, kAC, kDE},
        {kT1, kT2, kT3}, {kG1, kG2}, 8},
       "25%A 0 0 4\n",
       "RED DE LA FALLA: LINEA A B CIRCUITO 1 PARTIDA AL 25% DESDE A EN LA BARRA 25%A"},
      {"very_near_the_first_end",
       "linea A B circuito 1 0.1% 0 0 1\n",
       {{line("A", "0%A", "0.00050", "0.00100", "0.00025", "0.00050"),
         line("0%A", "B", "0.49950", "0.99900", "0.24975", "0.49950"), kAB2, kBC, kAC, kDE},
        {kT1, kT2, kT3}, {kG1, kG2}, 8},
       "0%A 0 0 1\n",
       "PARTIDA AL 0.1% DESDE A EN LA BARRA 0%A"},
      {"very_near_the_far_end",
       "linea A B circuito 1 99,9% 0 0 3\n",
       {{line("A", "100%A", "0.49950", "0.99900", "0.24975", "0.49950"),
         line("100%A", "B", "0.00050", "0.00100", "0.00025", "0.00050"), kAB2, kBC, kAC, kDE},
        {kT1, kT2, kT3}, {kG1, kG2}, 8},
       "100%A 0 0 3\n",
       "PARTIDA AL 99.9% DESDE A EN LA BARRA 100%A"},
      {"second_circuit_from_its_other_end_through_an_impedance",
       "linea B A circuito 2 50% 0.01 0.05 2\n",
       {{kAB1, line("A", "50%B", "0.1875", "0.6250", "0.0625", "0.1875"),
         line("50%B", "B", "0.1875", "0.6250", "0.0625", "0.1875"), kBC, kAC, kDE},
        {kT1, kT2, kT3}, {kG1, kG2}, 8},
       "50%B 0.01 0.05 2\n",
       "LINEA A B CIRCUITO 2 PARTIDA AL 50% DESDE B"},
      {"line_behind_a_delta_wye_transformer_measured_from_its_second_end",
       "linea E D 30% 0 0 4\n",
       {{kAB1, kAB2, kBC, kAC, line("D", "30%E", "0.1750", "0.3500", "0.0875", "0.1750"),
         line("30%E", "E", "0.0750", "0.1500", "0.0375", "0.0750")},
        {kT1, kT2, kT3}, {kG1, kG2}, 8},
       "30%E 0 0 4\n",
       "LINEA D E PARTIDA AL 30% DESDE E EN LA BARRA 30%E"},
      {"line_end_with_the_far_breaker_open",
       "extremo A B circuito 1 0 0 4\n",
       {{line("A", "B*", "0.5000", "1.0000", "0.2500", "0.5000"), kAB2, kBC, kAC, kDE},
        {kT1, kT2, kT3}, {kG1, kG2}, 8},
       "B* 0 0 4\n",
       "LINEA A B CIRCUITO 1 ABIERTA EN B, SU EXTREMO EN LA BARRA B*"},
      {"transformer_out",
       "fuera transformador C G2\nC 0 0 4\n",
       {{kAB1, kAB2, kBC, kAC, kDE}, {kT1, kT3}, {kG1, kG2}, 7},
       "C 0 0 4\n",
       "FUERA DE SERVICIO: TRANSFORMADOR G2 C"},
      {"generator_out",
       "fuera generador G2\nA 0 0 3\n",
       {{kAB1, kAB2, kBC, kAC, kDE}, {kT1, kT2, kT3}, {kG1}, 7},
       "A 0 0 3\n",
       "FUERA DE SERVICIO: GENERADOR G2"},
      {"line_out_and_its_twin_split",
       "fuera linea B A circuito 2\nlinea A B 25% 0 0 4\n",
       {{line("A", "25%A", "0.1250", "0.2500", "0.0625", "0.1250"),
         line("25%A", "B", "0.3750", "0.7500", "0.1875", "0.3750"), kBC, kAC, kDE},
        {kT1, kT2, kT3}, {kG1, kG2}, 8},
       "25%A 0 0 4\n",
       "FUERA DE SERVICIO: LINEA A B CIRCUITO 2"},
      {"back_in_service",
       "fuera linea A C\nen servicio\nB 0 0 4\n",
       original(),
       "B 0 0 4\n",
       ""},
  };
}

class EquivalentNetworks : public ::testing::TestWithParam<EquivalentRow> {};

TEST_P(EquivalentNetworks, PrintWhatTheNetworkWrittenByHandPrints) {
  const EquivalentRow& row = GetParam();
  const StudyRun derived = run_study(case_text(original()), row.faults);
  ASSERT_EQ(derived.status, 0) << derived.errors;
  const StudyRun hand = run_study(case_text(row.hand), row.hand_faults);
  ASSERT_EQ(hand.status, 0) << hand.errors;
  EXPECT_EQ(last_results(derived.report), last_results(hand.report));
  const std::string before = derived.report.substr(0, derived.report.rfind("RESULTADOS DE LA FALLA"));
  const std::size_t results = before.rfind("TABLA QUE EXPONE");
  if (row.note.empty()) {
    EXPECT_EQ(before.find("RED DE LA FALLA"), std::string::npos);
    EXPECT_EQ(before.find("FUERA DE SERVICIO"), std::string::npos);
  } else {
    EXPECT_NE(before.find(row.note, results), std::string::npos) << before.substr(results);
  }
  // The case's matrices are listed once, those of the derived network never.
  EXPECT_EQ(derived.report.find("TABLA QUE EXPONE"), results);
}

INSTANTIATE_TEST_SUITE_P(Table, EquivalentNetworks, ::testing::ValuesIn(equivalent_rows()),
                         [](const auto& row_info) { return std::string(row_info.param.label); });

// A line with shunt capacitance, split: each part takes its share of the
// susceptance (half the line here, so every value is exact), as the two
// lines written by hand with their own B1 and B0 do.
TEST(DerivedNetworks, ASplitLineTakesItsShareOfTheSusceptance) {
  const auto with_shunts = [](const std::string& record, const char* b1, const char* b0) {
    char fields[32];
    std::snprintf(fields, sizeof fields, "%7s%7s", b1, b0);
    return record + fields;
  };
  const HandCase charged{{with_shunts(kAB1, "0.0500", "0.0250"), kAB2, kBC, kAC, kDE},
                         {kT1, kT2, kT3}, {kG1, kG2}, 7};
  const HandCase hand{{with_shunts(line("A", "50%A", "0.2500", "0.5000", "0.1250", "0.2500"),
                                   "0.0250", "0.0125"),
                       with_shunts(line("50%A", "B", "0.2500", "0.5000", "0.1250", "0.2500"),
                                   "0.0250", "0.0125"),
                       kAB2, kBC, kAC, kDE},
                      {kT1, kT2, kT3}, {kG1, kG2}, 8};
  for (const char* type : {"1", "4"}) {
    SCOPED_TRACE(type);
    const StudyRun derived =
        run_study(case_text(charged), std::string("linea A B circuito 1 50% 0 0 ") + type + "\n");
    ASSERT_EQ(derived.status, 0) << derived.errors;
    const StudyRun by_hand = run_study(case_text(hand), std::string("50%A 0 0 ") + type + "\n");
    ASSERT_EQ(by_hand.status, 0) << by_hand.errors;
    EXPECT_EQ(last_results(derived.report), last_results(by_hand.report));
  }
}

// A cable network whose split line the single-precision inversion cannot
// bear at mid-length is refused with the way out, and computed on the
// factorised network in double precision.
TEST(DerivedNetworks, ASplitTheDenseInversionCannotBearPointsToTheFactorisedNetwork) {
  TempDir dir;
  fs::copy_file(source_dir() / "examples" / "AISLADA.CCC", dir / "AISLADA.CCC");
  const auto run = [&](bool sparse) {
    BatchOptions cl;
    cl.case_name = "AISLADA";
    cl.all_lines = "50";
    cl.sparse = sparse;
    return run_options(dir.path(), cl);
  };
  const auto [dense, why] = run(false);
  EXPECT_EQ(dense, 3);
  EXPECT_NE(why.find("linea MT F1 50%: la red de esta falla no se puede calcular"),
            std::string::npos)
      << why;
  EXPECT_NE(why.find("con --sparse se calcula en doble precision"), std::string::npos) << why;
  EXPECT_EQ(why.find("la parte corta"), std::string::npos) << why;
  EXPECT_EQ(run(true).first, 0);
}

// The three windings of a unit stand or fall together: one of them alone
// is no outage the study takes.
TEST(DerivedNetworks, AWindingOfAThreeWindingUnitCannotGoOutAlone) {
  TempDir dir;
  fs::copy_file(source_dir() / "examples" / "TRESDEV.CCC", dir / "TRESDEV.CCC");
  write_file(dir / "t.faults", "fuera transformador *T3D01 B33\nB33 0 0 4\n");
  BatchOptions cl;
  cl.case_name = "TRESDEV";
  cl.faults_file = "t.faults";
  const auto [status, errors] = run_options(dir.path(), cl);
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors.find("linea 1: un devanado de un trafo de tres devanados no puede quedar "
                        "fuera de servicio solo"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(fs::exists(dir / "TRESDEV.SAL"));
}

TEST(DerivedNetworks, ABusFaultAfterOnesOnDerivedNetworksIsTheCasesOwn) {
  const StudyRun alone = run_study(case_text(original()), "B 0 0 4\n");
  const StudyRun after = run_study(case_text(original()),
                                   "linea A B circuito 1 25% 0 0 4\nfuera generador G1\n"
                                   "C 0 0 1\nen servicio\nB 0 0 4\n");
  ASSERT_EQ(after.status, 0) << after.errors;
  EXPECT_EQ(last_results(after.report), last_results(alone.report));
  // The table tells the networks apart: the last row is the case's bus B.
  EXPECT_NE(after.table.find("  -  25%A"), std::string::npos) << after.table;
  EXPECT_NE(after.table.find("fuera: generador G1"), std::string::npos) << after.table;
  EXPECT_NE(after.table.find("  3  B   "), std::string::npos) << after.table;
  // Every row of the CSV says where its fault lies and what was out.
  std::istringstream csv(after.csv);
  std::string row;
  std::getline(csv, row);
  EXPECT_EQ(row.rfind("falla,barra_falla,lugar,fuera_de_servicio,tipo_falla,", 0), 0u) << row;
  const char* const fault_columns[] = {"1,25%A,linea A B circuito 1 25%,,4,", "2,C,barra,generador G1,1,",
                                       "3,B,barra,,4,"};
  std::size_t rows[3] = {};
  while (std::getline(csv, row)) {
    const int fault = std::stoi(row) - 1;
    ASSERT_TRUE(fault >= 0 && fault < 3) << row;
    EXPECT_EQ(row.rfind(fault_columns[fault], 0), 0u) << row;
    ++rows[fault];
  }
  for (const std::size_t n : rows) EXPECT_GT(n, 0u);
}

// A three-phase fault 0.1 % along A-B from A sees A's Thevenin impedance
// in series with 0.001 z1 of the line at most (the rest of the network
// can only shorten that path), and at least A's own: so its current lies
// between 1 / (|Zth,A| + 0.001 |z1|) and A's own bolted current.
TEST(DerivedNetworks, AFaultBesideABusTendsToTheBusFault) {
  const StudyRun bus = run_study(case_text(original()), "A 0 0 1\n");
  const StudyRun near = run_study(case_text(original()), "linea A B circuito 1 0.1% 0 0 1\n");
  ASSERT_EQ(near.status, 0) << near.errors;
  const auto current = [](const std::string& report) {
    const std::string key = "CORRIENTE DE FALLA FASE A ..... =";
    return std::stod(report.substr(report.rfind(key) + key.size(), 12));
  };
  const double at_bus = current(bus.report);
  const double beside = current(near.report);
  const double line_z1 = std::hypot(0.25, 0.5);
  EXPECT_LE(beside, at_bus);
  EXPECT_GE(beside, 1.0 / (1.0 / at_bus + 0.001 * line_z1) - 0.0005);
}

// What a distance relay at A measures for a three-phase fault 80 % along
// A-B: the fault point is at zero volts, so A's voltage is the line
// current times the impedance between them, 0.8 z1 = 0.2 + j0.4 (0.4472 pu
// at 63.43 degrees), whatever the rest of the network.
// The numbers of the first row of `text`, after `from`, that begins with
// `start` (the row's names).
std::vector<double> row_numbers(const std::string& text, const std::string& start,
                                std::size_t from) {
  const std::size_t at = text.find("\n" + start, from);
  if (at == std::string::npos) return {};
  const std::size_t end = text.find('\n', at + 1);
  std::istringstream in(text.substr(at + 1 + start.size(), end - at - 1 - start.size()));
  std::vector<double> numbers;
  for (double v = 0.0; in >> v;) numbers.push_back(v);
  return numbers;
}

TEST(DerivedNetworks, ADistanceRelaySeesTheImpedanceUpToTheFaultPoint) {
  const StudyRun run = run_study(case_text(original()), "linea A B circuito 1 80% 0 0 1\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string results = last_results(run.report);
  // Vo, its angle, V1, its angle... and Io, its angle, I1, its angle...
  const std::vector<double> v =
      row_numbers(results, "      A     ", results.find("TENSIONES SECUENCIALES DE BARRA"));
  const std::vector<double> i = row_numbers(results, "      A         80%A  ",
                                            results.find("CORRIENTES SECUENCIALES POR LINEAS"));
  ASSERT_EQ(v.size(), 6u) << results;
  ASSERT_EQ(i.size(), 6u) << results;
  // Printed to three decimals: the ratio is good to their half unit.
  const double z = std::hypot(0.2, 0.4);
  EXPECT_NEAR(v[2] / i[2], z, z * (0.0005 / v[2] + 0.0005 / i[2]));
  EXPECT_NEAR(v[3] - i[3], 63.43, 0.02);
}

// The tables of --all-lines and of --all-buses with --out hold the rows of
// the same faults written in a faults file.
TEST(DerivedNetworks, TablesOfEveryLineAndEveryBusAreThoseOfTheFaultsFile) {
  BatchOptions every_line;
  every_line.all_lines = "25";
  every_line.out = {"linea A C"};
  const StudyRun lines = run_study(case_text(original()), "", every_line);
  ASSERT_EQ(lines.status, 0) << lines.errors;
  std::string file = "fuera linea A C\n";
  for (const char* l : {"A B circuito 1", "A B circuito 2", "B C", "D E"}) {
    for (const char* type : {"1", "2", "3", "4"}) {
      file += std::string("linea ") + l + " 25% 0 0 " + type + "\n";
    }
  }
  const StudyRun by_file = run_study(case_text(original()), file);
  ASSERT_EQ(by_file.status, 0) << by_file.errors;
  EXPECT_EQ(lines.table, by_file.table);
  EXPECT_NE(lines.table.find("25%A  "), std::string::npos) << lines.table;
  EXPECT_EQ(lines.table.find("linea A C 25%"), std::string::npos) << lines.table;

  BatchOptions every_bus;
  every_bus.all_buses = true;
  every_bus.out = {"generador G2"};
  const StudyRun buses = run_study(case_text(original()), "", every_bus);
  ASSERT_EQ(buses.status, 0) << buses.errors;
  // The buses in the order the case numbers them.
  file = "fuera generador G2\n";
  for (const char* bus : {"G1", "A", "B", "D", "G2", "C", "E"}) {
    for (const char* type : {"1", "2", "3", "4"}) file += std::string(bus) + " 0 0 " + type + "\n";
  }
  const StudyRun bus_file = run_study(case_text(original()), file);
  EXPECT_EQ(buses.table, bus_file.table);
  EXPECT_NE(buses.table.find("fuera: generador G2"), std::string::npos) << buses.table;
}

TEST(DerivedNetworks, AnOutageOfTheTablesThatLeavesABusWithoutASourceIsRefused) {
  BatchOptions every_bus;
  every_bus.all_buses = true;
  every_bus.out = {"linea B C", "transformador C D"};
  const StudyRun run = run_study(case_text(original()), "", every_bus);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("--out 'transformador C D': --out deja la barra 'D' (y 1 mas) sin "
                            "camino a un generador"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.report, "");
}

// So near an end that the short part of the line is a hundred-thousandth
// of it, single precision cannot invert the network to the report's
// accuracy: the fault is refused, as the same network written by hand is.
TEST(DerivedNetworks, AFaultTooNearAnEndIsRefusedAsTheNetworkByHandIs) {
  const StudyRun derived = run_study(case_text(original()), "linea A B circuito 1 0.001% 0 0 4\n");
  EXPECT_EQ(derived.status, 3);
  EXPECT_NE(derived.errors.find("linea 1: la red de esta falla no se puede calcular: LA MATRIZ DE "
                                "ADMITANCIA NODAL DIRECTA NO SE INVIERTE CON EXACTITUD"),
            std::string::npos)
      << derived.errors;
  EXPECT_NE(derived.errors.find("la parte corta de la linea es muy pequena frente al resto de la "
                                "red"),
            std::string::npos)
      << derived.errors;
  EXPECT_EQ(derived.report, "");
  const HandCase hand{{line("A", "0%A", "5.0E-6", "1.0E-5", "2.5E-6", "5.0E-6"),
                       line("0%A", "B", "0.49999", "0.99999", "0.24999", "0.49999"), kAB2, kBC,
                       kAC, kDE},
                      {kT1, kT2, kT3}, {kG1, kG2}, 8};
  const StudyRun by_hand = run_study(case_text(hand), "0%A 0 0 4\n");
  EXPECT_EQ(by_hand.status, 3) << by_hand.errors;
  EXPECT_NE(by_hand.errors.find("LA MATRIZ DE ADMITANCIA NODAL DIRECTA NO SE INVIERTE CON EXACTITUD"),
            std::string::npos)
      << by_hand.errors;
}

// The relay-setting faults shipped with RED25, as the guides show them.
TEST(DerivedNetworks, TheShippedRelayFaultsOfRed25Run) {
  const fs::path examples = source_dir() / "examples";
  const StudyRun run = run_study(read_file(examples / "RED25.CCC"),
                                 read_file(examples / "RED25-protecciones.faults"));
  ASSERT_EQ(run.status, 0) << run.errors;
  std::size_t notes = 0;
  for (std::size_t at = run.report.find("RED DE LA FALLA"); at != std::string::npos;
       at = run.report.find("RED DE LA FALLA", at + 1)) {
    ++notes;
  }
  EXPECT_EQ(notes, 4u);
  EXPECT_NE(run.table.find("  -  80%AT1      11.615     12.199"), std::string::npos) << run.table;
  EXPECT_NE(run.table.find("  -  NODO3            -      5.896"), std::string::npos) << run.table;
}

struct MistakeRow {
  const char* label;
  std::string faults;
  std::string message;
};

void PrintTo(const MistakeRow& r, std::ostream* os) { *os << r.label; }

// Diagnostics as a terminal that takes no UTF-8 shows them.
std::vector<MistakeRow> mistake_rows() {
  return {
      {"no_such_line", "A 0 0 4\nlinea A E 50% 0 0 4\n",
       "linea 2: no hay ningun linea entre 'A' y 'E' en el caso"},
      {"no_such_bus", "linea A X 50% 0 0 4\n", "linea 1: la barra 'X' no existe en el caso"},
      {"fraction_zero", "linea B C 0% 0 0 4\n", "linea 1: la distancia '0%' debe ser un porcentaje"},
      {"fraction_hundred", "linea B C 100% 0 0 4\n", "mayor que 0 y menor que 100"},
      {"fraction_without_sign", "linea B C 50 0 0 4\n", "la distancia '50' debe ser"},
      {"ambiguous_circuit", "linea A B 50% 0 0 4\n",
       "linea 1: hay 2 lineas entre 'A' y 'B': diga cual con circuito N (1 a 2)"},
      {"no_third_circuit", "extremo A B circuito 3 0 0 4\n",
       "linea 1: no hay circuito 3 entre 'A' y 'B': hay 2"},
      {"wrong_count", "linea A B circuito 1 50% 0 0\n",
       "se esperan los datos linea DE A [circuito N] PCT% R X tipo y hay 8"},
      {"outage_of_what", "fuera barra A\n", "despues de 'fuera' va linea, transformador o generador"},
      {"faulted_line_out", "fuera linea B C\nlinea B C 50% 0 0 4\n",
       "linea 2: 'linea B C' esta fuera de servicio"},
      {"outage_islands_a_bus", "fuera transformador C D\nA 0 0 4\n",
       "linea 1: 'fuera transformador C D' deja la barra 'D' (y 1 mas) sin camino a un generador"},
      {"outage_of_every_generator", "fuera generador G1\nfuera generador G2\nA 0 0 4\n",
       "linea 2: 'fuera generador G2' deja el caso sin ningun generador en servicio"},
      {"open_end_islands_the_far_bus", "extremo D E 0 0 4\n",
       "linea 1: 'extremo D E' deja la barra 'E' sin camino a un generador"},
  };
}

class FaultsFileMistakes : public ::testing::TestWithParam<MistakeRow> {};

TEST_P(FaultsFileMistakes, AreToldAndNothingIsComputed) {
  const MistakeRow& row = GetParam();
  const StudyRun run = run_study(case_text(original()), row.faults);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(row.message), std::string::npos) << run.errors;
  EXPECT_EQ(run.report, "");
  EXPECT_EQ(run.table, "");
}

INSTANTIATE_TEST_SUITE_P(Table, FaultsFileMistakes, ::testing::ValuesIn(mistake_rows()),
                         [](const auto& row_info) { return std::string(row_info.param.label); });

// A chain of `buses` buses B1, B2, ... fed at B1, with `more_b1_b2`
// circuits between B1 and B2 beside the chain's own.
std::string chain_case(int buses, int more_b1_b2) {
  HandCase chain{{}, {}, {"B1           YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200"},
                 buses};
  char record[80];
  for (int n = 1; n < buses; ++n) {
    std::snprintf(record, sizeof record, "B%-5dB%-5d             0.0600 0.4500 0.0200 0.1500", n,
                  n + 1);
    chain.lines.emplace_back(record);
  }
  for (int n = 0; n < more_b1_b2; ++n) chain.lines.push_back(chain.lines.front());
  return case_text(chain);
}

// A line fault needs a bus more, and a split line an element more: a case
// at the tables' limits of 10000 buses or 30000 elements has no room for
// them (a line-end fault needs no element more).  A case of 99 buses has:
// its fault point is the 100th bus.
TEST(DerivedNetworks, ACaseAtTheLimitsHasNoRoomForTheFaultPoint) {
  struct Row {
    const char* label;
    std::string case_text;
    std::string faults;
    int status;
    const char* says;  // in the diagnostics, or the report
  };
  BatchOptions every_line;
  every_line.all_lines = "50";
  const std::string most_buses = chain_case(10000, 0);
  const std::string most_elements = chain_case(100, 29900);  // and a generator
  for (const Row& row : std::vector<Row>{
           {"bus limit", most_buses, "linea B1 B2 50% 0 0 4\n", 1,
            "linea 1: el punto de falla seria la barra 10001 y el caso ya tiene el maximo de "
            "10000 barras"},
           {"bus limit, line end", most_buses, "B5 0 0 1\nextremo B1 B2 0 0 4\n", 1,
            "linea 2: el punto de falla seria la barra 10001 y el caso ya tiene el maximo de "
            "10000 barras"},
           {"bus limit, every line", most_buses, "", 1,
            "--all-lines: el punto de falla seria la barra 10001"},
           {"element limit", most_elements, "linea B2 B3 50% 0 0 4\n", 1,
            "linea 1: la linea partida seria el elemento 30001 y el caso ya tiene el maximo de "
            "30000"},
           {"element limit, line end", most_elements, "extremo B1 B2 circuito 2 0 0 1\n", 0,
            "RED DE LA FALLA: LINEA B1 B2 CIRCUITO 2 ABIERTA EN B2, SU EXTREMO EN LA BARRA B2*"},
           {"99 buses", chain_case(99, 0), "linea B1 B2 50% 0 0 4\n", 0,
            "RED DE LA FALLA: LINEA B1 B2 PARTIDA AL 50% DESDE B1 EN LA BARRA 50%B1"},
       }) {
    SCOPED_TRACE(row.label);
    const StudyRun run = run_study(row.case_text, row.faults,
                                   row.faults.empty() ? every_line : BatchOptions{});
    EXPECT_EQ(run.status, row.status) << run.errors;
    if (row.status == 0) {
      EXPECT_NE(run.report.find(row.says), std::string::npos);
      EXPECT_NE(run.report.find("RESULTADOS DE LA FALLA"), std::string::npos);
    } else {
      EXPECT_NE(run.errors.find(row.says), std::string::npos) << run.errors;
      EXPECT_TRUE(run.report.empty());
    }
  }
}

}  // namespace
}  // namespace kestro::testing
