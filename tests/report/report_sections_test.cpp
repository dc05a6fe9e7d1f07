// The report of one fault, written from hand-filled records: the summary
// lines, the rows of the eight tables with their angle rules, empty tables
// and the element ranges of each table.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "report/fault_report.h"
#include "io/fields.h"
#include "study/program_io.h"
#include "test_support.h"

namespace kestro {
namespace {

using testing::TempDir;

struct Workspace {
  CaseData data{};
  FaultSpec fault_spec{};
  FaultResults results{};
};

// Records as the fault stage leaves them for a fault with a finite solution.
std::unique_ptr<Workspace> make_workspace() {
  auto w = std::make_unique<Workspace>();
  w->results.results_finite = true;
  return w;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Writes the report of one fault into a fresh report file and returns its lines.
std::vector<std::string> render(const Workspace& w) {
  TempDir dir;
  std::istringstream keyboard;
  std::ostringstream screen;
  {
    ProgramIo io(keyboard, screen, false, dir.path().string());
    io.open_new(UNIT_REPORT, "PRUEBA.SAL");
    write_fault_report(io, w.data, w.fault_spec, w.results);
    io.close(UNIT_REPORT);
  }
  EXPECT_EQ(screen.str(), "") << "the report writes nothing to the screen";
  return lines_of(testing::read_file(dir / "PRUEBA.SAL"));
}

const std::string kRule = "    " + std::string(70, '-');

// The rows of each of the eight tables: the lines between its opening and
// its closing rule.
std::vector<std::vector<std::string>> table_rows(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> tables;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line == kRule) {
      inside = !inside;
      if (inside) tables.emplace_back();
    } else if (inside) {
      tables.back().push_back(line);
    }
  }
  EXPECT_FALSE(inside) << "a table is not closed";
  return tables;
}

// Two buses, one line BARRA1-BARRA2 (element 1), one transformer
// BARRA2-BARRA1 (element 2) and one generator at BARRA1 (element 3).
void small_network(CaseData& d) {
  d.bus_count = 2;
  d.line_count = 1;
  d.transformer_count = 1;
  d.generator_count = 1;
  d.bus_name[1].assign("BARRA1");
  d.bus_name[2].assign("BARRA2");
  d.from_name[1].assign("BARRA1");
  d.to_name[1].assign("BARRA2");
  d.from_name[2].assign("BARRA2");
  d.to_name[2].assign("BARRA1");
  d.from_name[3].assign("BARRA1");
  d.to_name[3].assign("NEUTRO");
}

void fill_all(FaultResults& r, Complex v) {
  r.fault_i0 = r.fault_i1 = r.fault_i2 = v;
  r.fault_ia = r.fault_ib = r.fault_ic = r.fault_ground_current = v;
  for (int k = 1; k <= MAX_BUSES; ++k) {
    r.bus_v0[k] = r.bus_v1[k] = r.bus_v2[k] = v;
    r.bus_va[k] = r.bus_vb[k] = r.bus_vc[k] = v;
  }
  for (int e = 1; e <= MAX_ELEMENTS; ++e) {
    r.i0_from[e] = r.i1_from[e] = r.i2_from[e] = v;
    r.i0_to[e] = r.i1_to[e] = r.i2_to[e] = v;
    r.ia_from[e] = r.ib_from[e] = r.ic_from[e] = v;
    r.ia_to[e] = r.ib_to[e] = r.ic_to[e] = v;
    r.neutral_current_from[e] = r.neutral_current_to[e] = v;
  }
}

TEST(FaultLevelTable, LinesOfTheTable) {
  auto w = make_workspace();
  small_network(w->data);
  w->fault_spec.fault_bus = 2;
  w->results.fault_type = FaultType::double_line_to_ground;
  w->fault_spec.fault_r = 0.05f;
  w->fault_spec.fault_x = 0.1f;
  w->results.thevenin_z1 = {0.02f, -0.43f};  // the sign stays after " +j"
  w->results.thevenin_z2 = {0.0123f, 0.38f};
  w->results.thevenin_z0 = {150.0f, 0.56f};  // too wide for F6.3
  FaultResults& r = w->results;
  r.fault_i0 = {0.0f, 0.0f};
  r.fault_i1 = {0.0f, -2.5f};
  r.fault_i2 = {-1.0f, 0.0f};
  r.fault_ia = {1.0f, 1.0f};
  r.fault_ib = {0.0f, 0.00005f};  // the summary prints every angle
  r.fault_ic = {-0.5f, 0.866f};
  r.fault_ground_current = {3.0f, -4.0f};

  const std::vector<std::string> want = {
      "",
      "",
      "",
      "                            ========================",
      "                             RESULTADOS DE LA FALLA",
      "                            ========================",
      "",
      "       FALLA EN LA BARRA .. ... .. ... : BARRA2",
      "",
      "       FALLA TIPO .................... : BIFASICA A TIERRA   ",
      "",
      "       IMPEDANCIAS DE THEVENIN:",
      "       DE SECUENCIA POSITIVA .. ... .. = 0.020 +j-0.430pu",
      "       DE SECUENCIA NEGATIVA .. ... .. = 0.012 +j 0.380pu",
      "       DE SECUENCIA HOMOPOLAR .. .. .. =****** +j 0.560pu",
      "",
      "       IMPEDANCIA DE LA FALLA .. .. .. = 0.050 +j 0.100pu",
      "",
      "       COMPONENTES DE SECUENCIA DE LA CORRIENTE POR LA FALLA:",
      "       COMPONENTE DE SECUENCIA CERO .. =    0.000pu     0.00 grados",
      "       COMPONENTE DE SECUENCIA DIRECTA =    2.500pu   -90.00 grados",
      "       COMPONENTE DE SECUENCIA INVERSA =    1.000pu   180.00 grados",
      "",
      "       COMPONENTES DE FASE DE LA CORRIENTE POR LA FALLA:",
      "       CORRIENTE DE FALLA FASE A ..... =    1.414pu    45.00 grados",
      "       CORRIENTE DE FALLA FASE B ..... =    0.000pu    90.00 grados",
      "       CORRIENTE DE FALLA FASE C ..... =    1.000pu   120.00 grados",
      "",
      "       CORRIENTE DERIVADA A TIERRA ... =    5.000pu   -53.13 grados",
      "",
      "",
      "",
      "                M A G N I T U D E S   S E C U E N C I A L E S",
  };
  const std::vector<std::string> got = render(*w);
  ASSERT_GE(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

struct TypeCase {
  FaultType fault_type;
  const char* name;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << "type " << menu_digit(c.fault_type); }

class FaultTypeLine : public ::testing::TestWithParam<TypeCase> {};

TEST_P(FaultTypeLine, NamesTheFaultThatWasComputed) {
  auto w = make_workspace();
  small_network(w->data);
  w->fault_spec.fault_bus = 1;
  w->results.fault_type = GetParam().fault_type;
  const std::vector<std::string> got = render(*w);
  ASSERT_GT(got.size(), 9u);
  EXPECT_EQ(got[9], std::string("       FALLA TIPO .................... : ") + GetParam().name);
}

// The fault stage stores the type it computed (a digit the menu does not
// offer is computed as three-phase); the report names that one.
INSTANTIATE_TEST_SUITE_P(
    Types, FaultTypeLine,
    ::testing::Values(TypeCase{FaultType::three_phase, "TRIFASICA           "},
                      TypeCase{FaultType::line_to_line, "BIFASICA            "},
                      TypeCase{FaultType::double_line_to_ground, "BIFASICA A TIERRA   "},
                      TypeCase{FaultType::single_line_to_ground, "MONOFASICA          "}));

// Every value has modulus 0.00005 at +90 degrees, so each row shows which
// rule its table applies: 90.00 where the angle is printed, 0.00 where the
// cut-off suppresses it.
TEST(ResultTables, EachTableAndRowAppliesItsAngleRule) {
  auto w = make_workspace();
  small_network(w->data);
  w->fault_spec.fault_bus = 1;
  w->results.fault_type = FaultType::single_line_to_ground;
  fill_all(w->results, {0.0f, 0.00005f});
  w->results.neutral_current_to[2] = {0.0f, 0.0f};  // an exact zero under the cut-off rule
  w->results.neutral_current_from[3] = {0.0f, 0.00015f};  // the generator's 3 I0

  const std::vector<std::vector<std::string>> want = {
      // Sequence voltages: full pairs.
      {"      BARRA1      0.000    90.00      0.000    90.00      0.000    90.00",
       "      BARRA2      0.000    90.00      0.000    90.00      0.000    90.00"},
      // Sequence currents of lines: cut-off pairs; the second row swaps the names.
      {"      BARRA1    BARRA2    0.000    0.00    0.000    0.00    0.000    0.00",
       "      BARRA2    BARRA1    0.000    0.00    0.000    0.00    0.000    0.00"},
      // Sequence currents of transformers: cut-off pairs.
      {"      BARRA2    BARRA1    0.000    0.00    0.000    0.00    0.000    0.00",
       "      BARRA1    BARRA2    0.000    0.00    0.000    0.00    0.000    0.00"},
      // Sequence currents of generators: non-zero pairs.
      {"      BARRA1   0.000     90.00       0.000     90.00       0.000     90.00"},
      // Phase voltages: cut-off pairs.
      {"      BARRA1      0.000     0.00      0.000     0.00      0.000     0.00",
       "      BARRA2      0.000     0.00      0.000     0.00      0.000     0.00"},
      // Phase currents of lines: non-zero pairs first, cut-off pairs second.
      {"    BARRA1   BARRA2     0.000   90.00     0.000   90.00     0.000   90.00",
       "    BARRA2   BARRA1     0.000    0.00     0.000    0.00     0.000    0.00"},
      // Phase and neutral currents of transformers: the same two rules.
      {"    BARRA2 BARRA1  0.000  90.00  0.000  90.00  0.000  90.00  0.000  90.00",
       "    BARRA1 BARRA2  0.000   0.00  0.000   0.00  0.000   0.00  0.000   0.00"},
      // Generators: cut-off pairs, the neutral's on its own modulus: 3 x
      // 0.00005 reaches the cut-off, so its angle is printed.
      {"     BARRA1  0.000    0.00   0.000    0.00   0.000    0.00   0.000   90.00"},
  };
  EXPECT_EQ(table_rows(render(*w)), want);
}

TEST(ResultTables, TransformerRowFieldsTouch) {
  auto w = make_workspace();
  small_network(w->data);
  w->fault_spec.fault_bus = 1;
  w->results.ia_from[2] = {-150.0f, -0.0f};  // fills F7.3 and F7.2: 150.000 and -180.00
  w->results.ib_from[2] = {0.0f, -1000.0f};  // too wide for F7.3
  w->results.ia_to[2] = {-0.25f, -0.433f};   // -120 degrees
  const std::vector<std::vector<std::string>> tables = table_rows(render(*w));
  ASSERT_EQ(tables.size(), 8u);
  EXPECT_EQ(tables[6],
            (std::vector<std::string>{
                "    BARRA2 BARRA1150.000-180.00******* -90.00  0.000   0.00  0.000   0.00",
                "    BARRA1 BARRA2  0.500-120.00  0.000   0.00  0.000   0.00  0.000   0.00"}));
}

// The generator row shows the neutral current that the fault stage stored,
// at its own angle (3 I0 has the angle of I0).
TEST(ResultTables, GeneratorRowShowsTheStoredNeutralCurrent) {
  auto w = make_workspace();
  small_network(w->data);
  w->fault_spec.fault_bus = 1;
  w->results.i0_from[3] = {0.4330127f, 0.25f};               // 0.5 at 30 degrees
  w->results.neutral_current_from[3] = {1.2990381f, 0.75f};  // 1.5 at 30 degrees
  std::vector<std::vector<std::string>> tables = table_rows(render(*w));
  ASSERT_EQ(tables.size(), 8u);
  EXPECT_EQ(tables[3], (std::vector<std::string>{
                           "      BARRA1   0.500     30.00       0.000      0.00       0.000      0.00"}));
  EXPECT_EQ(tables[7], (std::vector<std::string>{
                           "     BARRA1  0.000    0.00   0.000    0.00   0.000    0.00   1.500   30.00"}));

  w->results.neutral_current_from[3] = {0.0f, 0.00006f};  // below the cut-off: no angle
  tables = table_rows(render(*w));
  ASSERT_EQ(tables.size(), 8u);
  EXPECT_EQ(tables[7], (std::vector<std::string>{
                           "     BARRA1  0.000    0.00   0.000    0.00   0.000    0.00   0.000    0.00"}));
}

// The sum that vanishes, for each fault type, with its terms: Thevenin
// impedances and fault impedances chosen so that the connection of the
// sequence networks presents exactly zero to the fault (every value a
// binary fraction, so the sum is exactly zero in any precision).  A
// non-finite result with a connection that does not vanish says so instead.
TEST(ResultTables, FaultWithoutAFiniteSolutionNamesTheSumThatVanished) {
  struct Row {
    int type;
    float z0, z1, z2, xf;  // reactances; every resistance 0
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {1, 0.0f, 0.5f, 0.5f, -0.5f,
       {"         SUMA NULA: Z1 + ZF, CON (PU)", "           Z1 =    0.0000 R    0.5000 X",
        "           ZF =    0.0000 R   -0.5000 X"}},
      // Z1 + Z2 + ZF = j0.25 + j0.25 - j0.5
      {2, 0.0f, 0.25f, 0.25f, -0.5f,
       {"         SUMA NULA: Z1 + Z2 + ZF, CON (PU)", "           Z1 =    0.0000 R    0.2500 X",
        "           Z2 =    0.0000 R    0.2500 X", "           ZF =    0.0000 R   -0.5000 X"}},
      // Z1 Z2 + (Z1 + Z2)(Z0 + 3 ZF) = -0.25 + j1 (j0.5 - j0.75) = 0
      {3, 0.5f, 0.5f, 0.5f, -0.25f,
       {"         SUMA NULA: Z1 Z2 + (Z1 + Z2) (Z0 + 3 ZF), CON (PU)",
        "           Z1 =    0.0000 R    0.5000 X", "           Z2 =    0.0000 R    0.5000 X",
        "           Z0 =    0.0000 R    0.5000 X", "           ZF =    0.0000 R   -0.2500 X"}},
      // Z1 + Z2 + Z0 + 3 ZF = j1.5 - j1.5
      {4, 0.5f, 0.5f, 0.5f, -0.5f,
       {"         SUMA NULA: Z1 + Z2 + Z0 + 3 ZF, CON (PU)",
        "           Z1 =    0.0000 R    0.5000 X", "           Z2 =    0.0000 R    0.5000 X",
        "           Z0 =    0.0000 R    0.5000 X", "           ZF =    0.0000 R   -0.5000 X"}},
      // Z1 + ZF = j0.5 + j0.25: not zero, so it is the range that failed.
      {1, 0.0f, 0.5f, 0.5f, 0.25f,
       {"         LOS RESULTADOS SUPERAN EL RANGO DE LOS NUMEROS: NO HAY RESULTADOS"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("type " + std::to_string(row.type) + ", xf " + std::to_string(row.xf));
    auto w = make_workspace();
    small_network(w->data);
    w->results.thevenin_z0 = {0.0f, row.z0};
    w->results.thevenin_z1 = {0.0f, row.z1};
    w->results.thevenin_z2 = {0.0f, row.z2};
    w->fault_spec = FaultSpec{.fault_type = row.type, .fault_bus = 2, .fault_r = 0.0f, .fault_x = row.xf};
    w->results.results_finite = false;
    fill_all(w->results, {std::numeric_limits<float>::quiet_NaN(), 0.0f});
    std::vector<std::string> got = render(*w);
    ASSERT_GE(got.size(), 4u + row.lines.size());
    const bool cancels = row.lines.size() > 1;
    if (cancels) {
      EXPECT_EQ(got[4], "         LA IMPEDANCIA DE LA FALLA ANULA LA DE THEVENIN: NO HAY RESULTADOS");
    }
    const std::vector<std::string> tail(got.end() - static_cast<std::ptrdiff_t>(row.lines.size()), got.end());
    EXPECT_EQ(tail, row.lines);
  }
}

// A fault without a finite solution gets the message in place of its three
// sections: no result is printed, and no trailer.
TEST(ResultTables, FaultWithoutAFiniteSolutionGetsTheMessageOnly) {
  auto w = make_workspace();
  small_network(w->data);
  w->fault_spec.fault_bus = 2;
  w->results.results_finite = false;
  fill_all(w->results, {std::numeric_limits<float>::quiet_NaN(), 0.0f});
  EXPECT_EQ(render(*w),
            (std::vector<std::string>{
                "", "", "",
                "         *** LA FALLA EN LA BARRA BARRA2 NO TIENE SOLUCION FINITA ***",
                "         LA IMPEDANCIA DE LA FALLA ANULA LA DE THEVENIN: NO HAY RESULTADOS",
                "         SUMA NULA: Z1 + ZF, CON (PU)",
                "           Z1 =    0.0000 R    0.0000 X",
                "           ZF =    0.0000 R    0.0000 X"}));
}

// With no buses and no elements every table keeps its headings and both
// rules; the report is the full one without its rows.
TEST(ResultTables, ZeroCountsKeepHeadingsRulesAndTrailer) {
  auto full = make_workspace();
  small_network(full->data);
  full->fault_spec.fault_bus = 1;
  full->results.fault_type = FaultType::line_to_line;
  fill_all(full->results, {0.1f, -0.2f});

  auto empty = make_workspace();
  *empty = *full;
  empty->data.bus_count = 0;
  empty->data.line_count = 0;
  empty->data.transformer_count = 0;
  empty->data.generator_count = 0;

  const std::vector<std::string> got = render(*empty);
  const std::vector<std::vector<std::string>> tables = table_rows(got);
  ASSERT_EQ(tables.size(), 8u);
  for (const auto& rows : tables) EXPECT_TRUE(rows.empty());

  std::vector<std::string> without_rows;
  bool inside = false;
  for (const std::string& line : render(*full)) {
    if (line == kRule) inside = !inside;
    if (!inside || line == kRule) without_rows.push_back(line);
  }
  EXPECT_EQ(got, without_rows);

  ASSERT_GE(got.size(), 6u);
  const std::vector<std::string> trailer(got.end() - 6, got.end());
  EXPECT_EQ(trailer, (std::vector<std::string>{
                         "", "", "", "                               ----------------",
                         "                                 FIN DEL CASO",
                         "                               ----------------"}));
  EXPECT_EQ(got[got.size() - 7], kRule);  // the generator table closes just before
}

// Lines, transformers and generators follow each other in the element table;
// with two lines and three transformers, the transformers are elements 3 to
// 5 and the generators start at element 6.
TEST(ResultTables, EachTableListsItsOwnElements) {
  auto w = make_workspace();
  CaseData& d = w->data;
  d.bus_count = 1;
  d.bus_name[1].assign("BARRA1");
  d.line_count = 2;
  d.transformer_count = 3;
  d.generator_count = 2;
  for (int e = 1; e <= 7; ++e) {
    const char digit = static_cast<char>('0' + e);
    d.from_name[e].assign(std::string("DE") + digit);
    d.to_name[e].assign(std::string("A") + digit);
  }
  w->fault_spec.fault_bus = 1;
  const std::vector<std::vector<std::string>> tables = table_rows(render(*w));
  ASSERT_EQ(tables.size(), 8u);

  auto names = [](const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& row : rows) {
      std::istringstream in(row);
      std::string first, second;
      in >> first >> second;
      out.push_back(second.find_first_not_of("0123456789.-") == std::string::npos
                        ? first
                        : first + "/" + second);
    }
    return out;
  };
  using Names = std::vector<std::string>;
  const Names seq_lines = {"DE1/A1", "A1/DE1", "DE2/A2", "A2/DE2"};
  const Names seq_trafos = {"DE3/A3", "A3/DE3", "DE4/A4", "A4/DE4", "DE5/A5", "A5/DE5"};
  const Names generators = {"DE6", "DE7"};
  EXPECT_EQ(names(tables[0]), Names{"BARRA1"});
  EXPECT_EQ(names(tables[1]), seq_lines);
  EXPECT_EQ(names(tables[2]), seq_trafos);
  EXPECT_EQ(names(tables[3]), generators);
  EXPECT_EQ(names(tables[4]), Names{"BARRA1"});
  EXPECT_EQ(names(tables[5]), seq_lines);
  EXPECT_EQ(names(tables[6]), seq_trafos);
  EXPECT_EQ(names(tables[7]), generators);
}

TEST(ResultTables, NonFiniteValuesPassThrough) {
  auto w = make_workspace();
  small_network(w->data);
  w->fault_spec.fault_bus = 1;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  w->results.bus_v1[1] = {nan, 0.0f};
  w->results.ia_to[1] = {nan, nan};
  const std::vector<std::vector<std::string>> tables = table_rows(render(*w));
  ASSERT_EQ(tables.size(), 8u);
  ASSERT_EQ(tables[0].size(), 2u);
  ASSERT_EQ(tables[5].size(), 2u);
  // A full pair prints the NaN angle; the cut-off rule prints 0.00 for it.
  // How a NaN is spelt is the field writer's business.
  auto field = [nan](int width, int decimals) {
    std::string f;
    put_f(f, nan, width, decimals);
    return f;
  };
  EXPECT_EQ(tables[0][0], "      BARRA1      0.000     0.00     " + field(6, 3) + "  " + field(7, 2) +
                              "      0.000     0.00");
  EXPECT_EQ(tables[5][1], "    BARRA2   BARRA1   " + field(7, 3) +
                              "    0.00     0.000    0.00     0.000    0.00");
}

}  // namespace
}  // namespace kestro
