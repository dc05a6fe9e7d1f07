// Three-winding transformers, run whole: a 132/33/11 kV unit with a delta
// tertiary against the same unit written by hand as three two-winding
// branches about a star bus (its star impedances worked out from the
// pairwise ones), the shift of the tertiary by its clock index, and the
// refusals of bad units.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "case_text.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

// A grid at B132 feeds the unit; a line joins B33 to C33.  The unit's
// pairwise impedances: Z12 = j0.10, Z13 = j0.15, Z23 = j0.08 (positive),
// j0.09, j0.135, j0.072 (zero), a neutral reactance j0.01 on the 33 kV wye.
CaseText with_unit(const std::string& codes_and_clocks) {
  CaseText c;
  c.buses = 4;
  c.lines = {"B33   C33                0.1200 0.4000 0.0400 0.1200"};
  c.generators = {"B132         YN     0.0000 0.0200 0.0000 0.0300 0.0000 0.0300 0.0000 0.0000"};
  c.three_winding = {"B132  B33   B11    " + codes_and_clocks +
                         " 0.0000 0.1000 0.0000 0.1500 0.0000 0.0800",
                     "                   0.0000 0.0900 0.0000 0.1350 0.0000 0.0720",
                     "                   0.0000 0.0000 0.0000 0.0100 0.0000 0.0000"};
  return c;
}

// The same unit by hand: the star impedances (Z12 + Z13 - Z23) / 2 = j0.085,
// (Z12 + Z23 - Z13) / 2 = j0.015, (Z13 + Z23 - Z12) / 2 = j0.065, and in
// the zero sequence j0.0765, j0.0135 (plus 3 x j0.01 of the neutral) and
// j0.0585, as YN-YN, YN-YN and YN-D units from the star bus STAR; the
// header's clock index 1 shifts the YN-D one as the tertiary's index 1.
CaseText by_hand() {
  CaseText c;
  c.buses = 5;
  c.lines = {"B33   C33                0.1200 0.4000 0.0400 0.1200"};
  c.transformers = {
      "STAR  B132   YN YN  0.0000 0.0765 0.0000 0.0850 0.0000 0.0000 0.0000 0.0000",
      "STAR  B33    YN YN  0.0000 0.0135 0.0000 0.0150 0.0000 0.0000 0.0000 0.0100",
      "STAR  B11    YN D   0.0000 0.0585 0.0000 0.0650 0.0000 0.0000 0.0000 0.0000"};
  c.generators = {"B132         YN     0.0000 0.0200 0.0000 0.0300 0.0000 0.0300 0.0000 0.0000"};
  return c;
}

// Each fault's summary and bus voltages, the star bus's row under one name.
std::string summaries_and_voltages(const std::string& report, const std::string& star) {
  std::string kept;
  for (std::size_t at = report.find("RESULTADOS DE LA FALLA"); at != std::string::npos;
       at = report.find("RESULTADOS DE LA FALLA", at + 1)) {
    std::istringstream part(report.substr(at, report.find(kSeqLines, at) - at));
    for (std::string line; std::getline(part, line);) {
      if (line.find(" 0.000pu") != std::string::npos) continue;  // an angle of noise
      if (line.rfind("      " + star, 0) == 0) line.replace(6, 6, "STAR  ");
      kept += line + "\n";
    }
  }
  return kept;
}

TEST(ThreeWindingTransformer, IsTheStarOfThreeBranchesWrittenByHand) {
  const std::vector<Fault> faults = {{"C33", "0", "0", "4"},
                                     {"B33", "0", "0.02", "3"},
                                     {"B11", "0", "0.05", "1"},
                                     {"B132", "0", "0", "4"}};
  const CaseRun unit = run_case(with_unit("YN YN D   0  1"), faults);
  const CaseRun hand = run_case(by_hand(), faults);
  ASSERT_EQ(unit.result.status, 0) << unit.result.errors;
  ASSERT_EQ(hand.result.status, 0) << hand.result.errors;
  const std::string want = summaries_and_voltages(hand.report, "STAR  ");
  ASSERT_NE(want, "");
  expect_same_figures(summaries_and_voltages(unit.report, "*T3D01"), want, 0.0011);
  // The star point is named in the bus table.
  EXPECT_NE(unit.report.find("*T3D01"), std::string::npos);
}

// A three-phase fault through a reactance at C33 leaves every unturned
// positive-sequence voltage nearly in phase with the source: the printed
// angle of B11 less that of the star point is the tertiary's shift from
// the 132 kV winding, minus its index x 30 degrees from a wye to a delta.
TEST(ThreeWindingTransformer, TheTertiaryTurnsByItsOwnClockIndex) {
  const struct {
    const char* codes;
    double shift;
  } rows[] = {{"YN YN D   0  1", -30.0}, {"YN YN D   0 11", 30.0}, {"YN YN D   0  5", -150.0},
              {"YN YN D   0   ", -30.0}, {"YN YN YN  0  6", 180.0}};
  for (const auto& row : rows) {
    const CaseRun run = run_case(with_unit(row.codes), {{"C33", "0", "0.05", "1"}});
    ASSERT_EQ(run.result.status, 0) << row.codes << run.result.errors;
    const std::string results = results_of(run.report);
    const double star = field(line_starting(results, "      *T3D01", kSeqVoltages), 45, 8);
    const double tertiary = field(line_starting(results, "      B11   ", kSeqVoltages), 45, 8);
    double shift = tertiary - star;
    if (shift > 180.0) shift -= 360.0;
    if (shift <= -180.0) shift += 360.0;
    EXPECT_NEAR(shift, row.shift, 0.011) << row.codes;
  }
}

TEST(ThreeWindingTransformer, BadUnitsAreRefusedNamingTheirLineAndColumns) {
  const struct {
    const char* codes;
    const char* first_names;
    const char* said;
  } rows[] = {
      {"YN XY D   0  1", "B132  B33   B11   ",
       "linea 11, columnas 23-24 (CONEX 2): la conexion de un devanado es YN, Y o D"},
      {"YN YN D   0  1", "B132  B33   B33   ",
       "linea 11, columnas 13-18 (BARRA 3): dos devanados de la unidad estan en la misma barra"},
      {"YN YN D   0  1", "B132  NEUTROB11   ",
       "linea 11, columnas 7-12 (BARRA 2): un devanado no puede conectarse a NEUTRO"},
      {"YN YN D   0 13", "B132  B33   B11   ",
       "linea 11, columnas 32-33 (IH 3): el indice horario es un entero de 0 a 11"},
      {"YN YN D   1  1", "B132  B33   B11   ",
       "linea 11, columnas 29-30 (IH 2): dos devanados de la misma clase solo desfasan un indice par"},
  };
  for (const auto& row : rows) {
    CaseText c = with_unit(row.codes);
    c.three_winding[0].replace(0, 18, row.first_names);
    const CaseRun run = run_case(c, {});
    EXPECT_EQ(run.result.status, 1) << row.said;
    EXPECT_NE(run.result.errors.find(row.said), std::string::npos)
        << row.said << "\n" << run.result.errors;
  }
  CaseText c = with_unit("YN YN D   0  1");
  c.three_winding[1].replace(26, 7, " 1.0E39");
  const CaseRun run = run_case(c, {});
  EXPECT_NE(run.result.errors.find("linea 12, columnas 27-33 (Xo12): numero demasiado grande"),
            std::string::npos)
      << run.result.errors;
  // A star point is a bus: 99 buses leave no room for one.
  CaseText full = with_unit("YN YN D   0  1");
  full.buses = 99;
  const CaseRun no_room = run_case(full, {});
  EXPECT_EQ(no_room.result.status, 3);
  EXPECT_NE(no_room.result.screen.find(
                "BARRAS + PUNTOS ESTRELLA DE TRAFOS DE TRES DEVANADOS (100) SUPERA EL MAXIMO DE 99"),
            std::string::npos)
      << no_room.result.screen;
  // A winding's bus beyond the header's buses is refused naming the winding.
  CaseText stray = with_unit("YN YN D   0  1");
  stray.buses = 3;
  const CaseRun refused = run_case(stray, {});
  EXPECT_EQ(refused.result.status, 3);
  EXPECT_NE(refused.result.screen.find("LA BARRA 'B11' DEL DEVANADO 3 DEL TRAFO DE TRES "
                                       "DEVANADOS 1 (LINEA 11 DEL ARCHIVO) NO EXISTE"),
            std::string::npos)
      << refused.result.screen;
}

}  // namespace
}  // namespace kestro::testing
