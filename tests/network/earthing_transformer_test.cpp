// Earthing transformers, run whole: against the construction they replace
// (a grounded-wye / delta transformer to a bus made up for it), the current
// a ground fault drives through one worked out by hand, and the refusals of
// bad ones.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "case_text.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

// A grid at AT feeds MT through a YN-D unit and MT feeds F1 through a line:
// the MT side has no path to ground of its own.
CaseText isolated_network() {
  CaseText c;
  c.buses = 3;
  c.lines = {"MT    F1                 0.0300 0.1000 0.0100 0.0500"};
  c.transformers = {"AT    MT     YN D   0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0000"};
  c.generators = {"AT           YN     0.0000 0.0500 0.0000 0.1000 0.0000 0.1000 0.0000 0.0000"};
  return c;
}

// The same network grounded at MT by an earthing transformer of Z0 = j0.3
// pu with a neutral reactance of j0.1 pu.
CaseText with_earthing_transformer() {
  CaseText c = isolated_network();
  c.earthing = {"MT                  0.0000 0.3000 0.0000 0.1000"};
  return c;
}

// The way it had to be written before: a YN-D unit from MT to a bus DUMMY
// that nothing else joins, its zero-sequence impedance and neutral those of
// the earthing transformer (its positive-sequence branch leads nowhere).
CaseText with_dummy_bus() {
  CaseText c = isolated_network();
  c.buses = 4;
  c.transformers.push_back(
      "MT    DUMMY  YN D   0.0000 0.3000 0.0000 0.1000 0.0000 0.1000 0.0000 0.0000");
  return c;
}

// The report's text from each fault's results up to its line currents,
// without the row of `left_out` and the lines of a current that prints
// 0.000 (phase a of a double line-to-ground fault), whose angle is mere
// rounding noise.
std::string summaries_and_voltages(const std::string& report, const std::string& left_out) {
  std::string kept;
  for (std::size_t at = report.find("RESULTADOS DE LA FALLA"); at != std::string::npos;
       at = report.find("RESULTADOS DE LA FALLA", at + 1)) {
    std::istringstream part(report.substr(at, report.find(kSeqLines, at) - at));
    for (std::string line; std::getline(part, line);) {
      if (line.rfind("      " + left_out, 0) != 0 && line.find(" 0.000pu") == std::string::npos) {
        kept += line + "\n";
      }
    }
  }
  return kept;
}

TEST(EarthingTransformer, GivesWhatTheDummyBusConstructionGave) {
  const std::vector<Fault> faults = {
      {"F1", "0", "0", "4"}, {"MT", "0.01", "0.05", "3"}, {"F1", "0", "0.05", "1"}};
  const CaseRun earthing = run_case(with_earthing_transformer(), faults);
  const CaseRun dummy = run_case(with_dummy_bus(), faults);
  ASSERT_EQ(earthing.result.status, 0) << earthing.result.errors;
  ASSERT_EQ(dummy.result.status, 0) << dummy.result.errors;
  const std::string want = summaries_and_voltages(dummy.report, "DUMMY");
  ASSERT_NE(want, "");
  EXPECT_EQ(summaries_and_voltages(earthing.report, "DUMMY"), want);
  // Its current and neutral current are those of the dummy unit's YN
  // winding: the phase row of MT-DUMMY holds Ia and In.
  const std::string results = results_of(earthing.report);
  const std::string row = line_starting(results, "     MT  ", "PUESTA A TIERRA");
  const std::string unit = line_starting(results_of(dummy.report), "    MT     DUMMY",
                                         "CORRIENTES POR FASE POR LOS TRAFOS");
  ASSERT_FALSE(row.empty());
  ASSERT_FALSE(unit.empty());
  EXPECT_EQ(field(row, 11, 7), field(unit, 17, 7));  // Io = Ia
  EXPECT_EQ(field(row, 19, 7), field(unit, 24, 7));
  EXPECT_EQ(field(row, 38, 7), field(unit, 59, 7));  // In
  EXPECT_EQ(field(row, 46, 7), field(unit, 66, 7));
  EXPECT_GT(field(row, 38, 7), 2.0);
}

// A bolted single line-to-ground fault at F1: Z1 = Z2 = 0.01 + j0.25 (grid,
// unit and line), Z0 = 0.03 + j0.1 (the line) + j(0.3 + 3 x 0.1) (the
// earthing transformer with its neutral); all of I0 returns through it, and
// its neutral carries 3 I0, the fault current.
TEST(EarthingTransformer, CarriesTheZeroSequenceCurrentOfAGroundFault) {
  const CaseRun run = run_case(with_earthing_transformer(), {{"F1", "0", "0", "4"}});
  ASSERT_EQ(run.result.status, 0) << run.result.errors;
  const std::complex<double> z1(0.01, 0.25);
  const std::complex<double> z0(0.03, 0.7);
  const double i0 = std::abs(1.0 / (2.0 * z1 + z0));
  const std::string results = results_of(run.report);
  EXPECT_NEAR(field(line_starting(results, "       CORRIENTE DE FALLA FASE A"), 41, 8), 3 * i0,
              5e-4);
  const std::string row = line_starting(results, "     MT  ", "PUESTA A TIERRA");
  EXPECT_NEAR(field(row, 11, 7), i0, 5e-4);
  EXPECT_NEAR(field(row, 38, 7), 3 * i0, 5e-4);
  // Without it the section is open: no current to ground.
  const CaseRun open = run_case(isolated_network(), {{"F1", "0", "0", "4"}});
  EXPECT_EQ(field(line_starting(results_of(open.report), "       CORRIENTE DE FALLA FASE A"), 41, 8),
            0.0);
}

TEST(EarthingTransformer, BadOnesAreRefusedNamingThem) {
  const struct {
    const char* record;
    const char* said;
  } refused_by_the_network[] = {
      {"MTT                 0.0000 0.3000 0.0000 0.1000",
       "LA BARRA 'MTT' DEL TRAFO DE PUESTA A TIERRA 1 (LINEA 12 DEL ARCHIVO) NO EXISTE"},
      {"NEUTRO              0.0000 0.3000 0.0000 0.1000",
       "EL TRAFO DE PUESTA A TIERRA 1 (NEUTRO): NO PUEDE CONECTARSE A NEUTRO"},
      {"MT                  0.0000 0.0000 0.0000 0.0000",
       "EL TRAFO DE PUESTA A TIERRA 1 (MT): IMPEDANCIA DE SECUENCIA HOMOPOLAR NULA"},
  };
  for (const auto& row : refused_by_the_network) {
    CaseText c = isolated_network();
    c.earthing = {row.record};
    const CaseRun run = run_case(c, {});
    EXPECT_EQ(run.result.status, 3) << row.record;
    EXPECT_NE(run.result.screen.find(row.said), std::string::npos)
        << row.record << "\n" << run.result.screen;
  }
  CaseText c = isolated_network();
  c.earthing = {"MT                  0.0000 1.0E39 0.0000 0.1000"};
  const CaseRun run = run_case(c, {});
  EXPECT_EQ(run.result.status, 1);
  EXPECT_NE(run.result.errors.find("linea 12, columnas 27-33 (Xo): numero demasiado grande"),
            std::string::npos)
      << run.result.errors;
}

}  // namespace
}  // namespace kestro::testing
