// Transformers with a clock index and a turns ratio of their own (the
// settings section after the generators), run whole and read back from the
// printed report: own indices against the header's index giving the same
// shifts, the angles that units of different groups give the buses beyond
// them, a loop of two groups refused, the ratio against the circuit worked
// out by hand with the impedances referred through the ideal transformer,
// and the refusals of bad settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "case_text.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

// The network of the MULTITRAFO example: a loop through a D-YN and a YN-D
// unit and a YN-YN and a YN-Y unit, two machines.
CaseText six_bus_loop(int clock) {
  CaseText c;
  c.buses = 6;
  c.clock = clock;
  c.lines = {"ALTA1 ALTA2              0.0900 0.6000 0.0300 0.2000",
             "MEDIA BAJA               0.1200 0.7500 0.0400 0.2500",
             "BAJA  ALTA2              0.1500 0.9000 0.0500 0.3000"};
  c.transformers = {
      "GEN1  ALTA1  D  YN  0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0100",
      "ALTA2 GEN2   YN D   0.0050 0.1200 0.0050 0.1200 0.0000 0.0200 0.0000 0.0000",
      "ALTA1 MEDIA  YN YN  0.0100 0.0900 0.0100 0.0900 0.0000 0.0000 0.0000 0.0100",
      "ALTA2 MEDIA  YN Y   0.0100 0.0800 0.0100 0.0800 0.0000 0.0500 0.0000 0.0000"};
  c.generators = {"GEN1         YN     0.0000 0.0400 0.0020 0.1800 0.0020 0.1500 0.0000 0.0100",
                  "GEN2         YN     0.0000 0.0500 0.0030 0.2200 0.0030 0.1800 0.0000 0.0000"};
  return c;
}

TEST(TransformerSettings, OwnClockIndicesGiveWhatTheHeadersIndexGives) {
  const std::vector<Fault> faults = {{"ALTA2", "0", "0.1", "4"},
                                     {"GEN2", "0", "0", "3"},
                                     {"BAJA", "0.02", "0.05", "2"}};
  const CaseRun header = run_case(six_bus_loop(11), faults);
  CaseText own = six_bus_loop(1);
  own.settings = {"GEN1  ALTA1  11", "ALTA2 GEN2   11"};
  const CaseRun settings = run_case(own, faults);
  ASSERT_EQ(header.result.status, 0) << header.result.errors;
  ASSERT_EQ(settings.result.status, 0) << settings.result.errors;
  ASSERT_NE(results_of(header.report), "");
  // A turn of 11 steps of 30 degrees and one step of 330 degrees round
  // differently in single precision: the last printed digit of a few
  // figures may differ.
  expect_same_figures(results_of(settings.report), results_of(header.report), 0.0101);
  // The listing shows the index each transformer now has.
  EXPECT_NE(settings.report.find("    GEN1   ALTA1  D /YN       11     1.0000"),
            std::string::npos);
}

// GEN feeds A through a D-YN unit of index 1 and B through a D-YN unit of
// index `b_clock`.  With a fault through a reactance at A and purely
// reactive machines and units, every unturned positive-sequence voltage is
// real, so each printed angle is the shift of its bus from the faulted one:
// GEN lags A by 30 degrees, B leads GEN by b_clock x 30.
TEST(TransformerSettings, EachUnitTurnsTheBusesBeyondItByItsOwnIndex) {
  const struct {
    const char* clock;
    double gen, b;
  } rows[] = {{"11", -30.0, -60.0}, {" 1", -30.0, 0.0}, {" 5", -30.0, 120.0}, {"  ", -30.0, 0.0}};
  for (const auto& row : rows) {
    CaseText c;
    c.buses = 3;
    c.transformers = {
        "GEN   A      D  YN  0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0000",
        "GEN   B      D  YN  0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0000"};
    c.generators = {"GEN          YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.2000 0.0000 0.0000"};
    c.settings = {"GEN   A       1", std::string("GEN   B      ") + row.clock};
    const CaseRun run = run_case(c, {{"A", "0", "0.05", "1"}});
    ASSERT_EQ(run.result.status, 0) << run.result.errors;
    const std::string results = results_of(run.report);
    const auto angle1 = [&](const std::string& bus) {
      return field(line_starting(results, "      " + bus, kSeqVoltages), 45, 8);
    };
    EXPECT_DOUBLE_EQ(angle1("A     "), 0.0) << row.clock;
    EXPECT_DOUBLE_EQ(angle1("GEN   "), row.gen) << row.clock;
    EXPECT_DOUBLE_EQ(angle1("B     "), row.b) << row.clock;
  }
}

TEST(TransformerSettings, ALoopOfUnitsOfDifferentGroupsIsRefused) {
  CaseText c;
  c.buses = 2;
  c.transformers = {
      "GEN   A      D  YN  0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0000",
      "GEN   A      D  YN  0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0000"};
  c.generators = {"GEN          YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.2000 0.0000 0.0000"};
  c.settings = {"GEN   A       1", "GEN   A      11"};
  const CaseRun run = run_case(c, {});
  EXPECT_EQ(run.result.status, 3);
  EXPECT_NE(run.result.screen.find("EL TRANSFORMADOR 2 (GEN-A) CIERRA UN LAZO QUE NO SUMA CERO GRADOS"),
            std::string::npos)
      << run.result.screen;
  EXPECT_NE(run.result.screen.find("DE GEN A A DESFASA -30 GRADOS Y EL RESTO DEL LAZO 30"),
            std::string::npos)
      << run.result.screen;
}

// A machine of j0.2 pu at A feeds B through a unit of j0.1 pu and turns
// ratio t = 1.1 (first winding to second).  Seen from the second winding,
// the machine is j0.2 / t^2; from the first, the unit is j0.1 t^2.  The
// ratio written on the unit's either side thus gives two hand-worked cases.
CaseText tapped_unit(const std::string& record, const std::string& setting) {
  CaseText c;
  c.buses = 2;
  c.transformers = {record};
  c.generators = {"A            YN     0.0000 0.2000 0.0000 0.2000 0.0000 0.2000 0.0000 0.0000"};
  c.settings = {setting};
  return c;
}

TEST(TransformerSettings, ARatioRefersTheImpedancesThroughTheIdealTransformer) {
  const double t = 1.1;
  {
    // Three-phase fault at the second winding's bus B: I = 1 / (0.1 + 0.2 /
    // t^2); the first winding, and the machine, carry I / t; A keeps the
    // drop of the machine, 1 - 0.2 I / t.
    const CaseRun run = run_case(
        tapped_unit("A     B      D  YN  0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0000",
                    "A     B          1.1000"),
        {{"B", "0", "0", "1"}});
    ASSERT_EQ(run.result.status, 0) << run.result.errors;
    const std::string results = results_of(run.report);
    const double i = 1.0 / (0.1 + 0.2 / (t * t));
    EXPECT_NEAR(field(line_starting(results, "       CORRIENTE DE FALLA FASE A"), 41, 8), i, 5e-4);
    const std::string a_end = line_starting(results, "      A         B", kSeqTransformers);
    const std::string b_end = line_starting(results, "      B         A", kSeqTransformers);
    EXPECT_NEAR(field(a_end, 41, 7), i / t, 5e-4);
    EXPECT_NEAR(field(b_end, 41, 7), i, 5e-4);
    EXPECT_NEAR(field(line_starting(results, "      A ", kSeqGenerators), 36, 6), i / t, 5e-4);
    EXPECT_NEAR(field(line_starting(results, "      A ", kSeqVoltages), 37, 6), 1.0 - 0.2 * i / t,
                5e-4);
  }
  {
    // Ground fault at the tapped, grounded-wye winding's bus B: the unit's
    // zero-sequence path to ground is j0.1 t^2, and the positive and
    // negative networks are (j0.2 + j0.1) t^2; I0 = 1 / (2 x 0.3 t^2 + 0.1 t^2).
    const CaseRun run = run_case(
        tapped_unit("B     A      YN D   0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0000",
                    "B     A          1.1000"),
        {{"B", "0", "0", "4"}});
    ASSERT_EQ(run.result.status, 0) << run.result.errors;
    const std::string results = results_of(run.report);
    const double i0 = 1.0 / ((2 * 0.3 + 0.1) * t * t);
    EXPECT_NEAR(field(line_starting(results, "       CORRIENTE DE FALLA FASE A"), 41, 8), 3 * i0,
                5e-4);
    // All of I0 returns through the unit's grounded neutral; the machine,
    // behind the delta, carries I1 / t and I2 / t of the winding at B.
    const std::string b_end = line_starting(results, "      B         A", kSeqTransformers);
    EXPECT_NEAR(field(b_end, 24, 7), i0, 5e-4);
    EXPECT_NEAR(field(line_starting(results, "      A ", kSeqGenerators), 36, 6), i0 * t, 5e-4);
  }
}

TEST(TransformerSettings, BadSettingsAreRefusedNamingTheirLineAndColumns) {
  const struct {
    const char* setting;
    const char* said;
  } rows[] = {
      {"GEN   C       1", "linea 11, columnas 1-12 (BARRA INIC.): ningun transformador va de GEN    a C"},
      {"A     GEN     1", "linea 11, columnas 1-12 (BARRA INIC.): ningun transformador va de A      a GEN"},
      {"GEN   A      12", "linea 11, columnas 14-15 (IH): el indice horario es un entero de 0 a 11"},
      {"GEN   A      x1", "linea 11, columnas 14-15 (IH): el indice horario es un entero de 0 a 11"},
      {"GEN   A      -1", "linea 11, columnas 14-15 (IH): el indice horario es un entero de 0 a 11"},
      {"GEN   A          -1.000", "linea 11, columnas 17-23 (RELACION): -1 no es una relacion"},
      {"GEN   A          0.4000", "linea 11, columnas 17-23 (RELACION): 0.4 no es una relacion"},
      {"GEN   A          1.0E39", "linea 11, columnas 17-23 (RELACION): numero demasiado grande"},
  };
  for (const auto& row : rows) {
    CaseText c;
    c.buses = 2;
    c.transformers = {
        "GEN   A      D  YN  0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0000"};
    c.generators = {"GEN          YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.2000 0.0000 0.0000"};
    c.settings = {row.setting};
    const CaseRun run = run_case(c, {});
    EXPECT_EQ(run.result.status, 1) << row.setting;
    EXPECT_NE(run.result.errors.find(row.said), std::string::npos)
        << row.setting << "\n" << run.result.errors;
  }
  // An odd index between two windings of one kind, and a second setting of
  // the only unit between two buses.
  CaseText c;
  c.buses = 2;
  c.transformers = {"GEN   A      YN YN  0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0000"};
  c.generators = {"GEN          YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.2000 0.0000 0.0000"};
  c.settings = {"GEN   A       1"};
  EXPECT_NE(run_case(c, {}).result.errors.find("columnas 14-15 (IH): un transformador de dos "
                                               "estrellas o dos triangulos solo desfasa un indice par"),
            std::string::npos);
  // More settings than transformers is a header the case cannot have.
  c.settings = {"GEN   A       6", "GEN   A       0"};
  const CaseRun over = run_case(c, {});
  EXPECT_EQ(over.result.status, 3);
  EXPECT_NE(over.result.screen.find(
                "EL NUMERO DE AJUSTES DE TRAFOS (2) SUPERA EL DE TRANSFORMADORES (1)"),
            std::string::npos)
      << over.result.screen;
  c.buses = 3;
  c.transformers.push_back(
      "GEN   B      YN YN  0.0000 0.1000 0.0000 0.1000 0.0000 0.0000 0.0000 0.0000");
  EXPECT_NE(run_case(c, {}).result.errors.find("linea 13, columnas 1-12 (BARRA INIC.): cada "
                                               "transformador de GEN    a A      ya tiene su "
                                               "ajuste"),
            std::string::npos);
}

}  // namespace
}  // namespace kestro::testing
