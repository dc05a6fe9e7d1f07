// Numbers that the program's single-precision arithmetic cannot compute to
// the accuracy it prints are refused, never printed: a network whose
// inversion is too far off, a prefault voltage outside its range or beyond
// any number, a negative fault resistance.  Every network below is checked
// against the Thevenin impedance that series and parallel combination of
// its stored impedances gives in double precision, so that a refused
// network is really off and an accepted one really right.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "batch/fault_level_table.h"
#include "batch/faults_file.h"
#include "case/case_reader.h"
#include "case_fixture.h"
#include "fault/fault_computation.h"
#include "io_test_support.h"
#include "network/inversion_accuracy.h"
#include "network_cases.h"
#include "study/case_study.h"
#include "study/program_io.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

using cd = std::complex<double>;

// A stored impedance in double precision.
cd z(float re, float im) { return {re, im}; }
cd parallel(cd a, cd b) { return a * b / (a + b); }

struct NetworkRow {
  const char* what;
  NetworkCase network;
  int bus;        // the bus whose positive-sequence Thevenin impedance is checked
  cd thevenin;    // by hand, in double precision
  bool refused;   // by the accuracy check
};

// A generator of j0.2 at B1; B2 tied to B1 by `tie`, B3 fed from B2 by a
// line of j0.1 and from B1 by one of j0.3.
NetworkCase tied_mesh(float tie) {
  NetworkCase c;
  c.buses(3)
      .line("B1", "B2", cx(0.0f, 3 * tie), cx(0.0f, tie))
      .line("B2", "B3", cx(0.0f, 0.3f), cx(0.0f, 0.1f))
      .line("B1", "B3", cx(0.0f, 0.9f), cx(0.0f, 0.3f))
      .generator("B1", "YN", cx(0.0f, 0.05f), cx(0.0f, 0.2f), cx(0.0f, 0.2f));
  return c;
}
cd tied_mesh_thevenin(float tie) {
  return z(0.0f, 0.2f) + parallel(z(0.0f, tie) + z(0.0f, 0.1f), z(0.0f, 0.3f));
}

// The same generator with a capacitor bank beside it (a machine of
// reactance -j0.2 (1 + d)), and a line of j0.1 to B2: the pair resonates,
// its parallel impedance j0.2 (1 + d) / d.
NetworkCase resonant_pair(float capacitor) {
  NetworkCase c;
  c.buses(2)
      .line("B1", "B2", cx(0.0f, 0.3f), cx(0.0f, 0.1f))
      .generator("B1", "YN", cx(0.0f, 0.05f), cx(0.0f, 0.2f), cx(0.0f, 0.2f))
      .generator("B1", "D ", cx(0.0f, 0.0f), cx(0.0f, capacitor), cx(0.0f, capacitor));
  return c;
}
cd resonant_pair_thevenin(float capacitor) {
  return parallel(z(0.0f, 0.2f), z(0.0f, capacitor)) + z(0.0f, 0.1f);
}

// The example with every impedance `scale` times its own: per unit values
// far from any network, which single precision cannot carry through the
// elimination (its shifted diagonal loses admittances far below 1, and
// impedances far below 1 on the way back).
NetworkCase scaled_example(float scale) {
  NetworkCase c;
  c.buses(3)
      .line("BARRA2", "BARRA3", cx(0.06f * scale, 0.45f * scale), cx(0.02f * scale, 0.15f * scale))
      .transformer("BARRA1", "BARRA2", "D ", "YN", cx(0.0f, 0.11f * scale),
                   cx(0.0f, 0.08f * scale))
      .generator("BARRA1", "YN", cx(0.0f, 0.11f * scale), cx(0.0f, 0.2f * scale),
                 cx(0.0f, 0.15f * scale));
  return c;
}
cd scaled_example_thevenin(float scale) {
  return z(0.0f, 0.2f * scale) + z(0.0f, 0.08f * scale) + z(0.02f * scale, 0.15f * scale);
}

std::vector<NetworkRow> network_rows() {
  const float tie_chain = 1e-6f;
  const float close_capacitor = -0.2f * 1.0001f;
  const float far_capacitor = -0.2f * 1.01f;
  return {
      {"generator, transformer and line of the example",
       NetworkCase()
           .buses(3)
           .line("BARRA2", "BARRA3", cx(0.06f, 0.45f), cx(0.02f, 0.15f))
           .transformer("BARRA1", "BARRA2", "D ", "YN", cx(0.0f, 0.11f), cx(0.0f, 0.08f))
           .generator("BARRA1", "YN", cx(0.0f, 0.11f), cx(0.0f, 0.2f), cx(0.0f, 0.15f)),
       3, z(0.0f, 0.2f) + z(0.0f, 0.08f) + z(0.02f, 0.15f), false},
      {"a bus tie of 1e-3 pu in a mesh", tied_mesh(1e-3f), 3, tied_mesh_thevenin(1e-3f), false},
      {"a bus tie of 1e-7 pu in a mesh", tied_mesh(1e-7f), 3, tied_mesh_thevenin(1e-7f), true},
      {"a bus tie of 1e-6 pu in a chain",
       NetworkCase()
           .buses(3)
           .line("B2", "B3", cx(0.0f, 0.3f), cx(0.0f, 0.1f))
           .line("B1", "B2", cx(0.0f, 3 * tie_chain), cx(0.0f, tie_chain))
           .generator("B1", "YN", cx(0.0f, 0.05f), cx(0.0f, 0.2f), cx(0.0f, 0.2f)),
       3, z(0.0f, 0.2f) + z(0.0f, tie_chain) + z(0.0f, 0.1f), true},
      {"a resonant pair 1 % apart", resonant_pair(far_capacitor), 2,
       resonant_pair_thevenin(far_capacitor), false},
      {"a resonant pair 0.01 % apart", resonant_pair(close_capacitor), 2,
       resonant_pair_thevenin(close_capacitor), true},
      {"every impedance 1e10 times the example's", scaled_example(1e10f), 3,
       scaled_example_thevenin(1e10f), true},
      {"every impedance 1e-12 times the example's", scaled_example(1e-12f), 3,
       scaled_example_thevenin(1e-12f), true},
      // B1 has no zero-sequence connection (a delta machine, the delta side
      // of a transformer): its open-circuit impedance is set, not computed.
      {"a bus isolated in the zero sequence",
       NetworkCase()
           .buses(3)
           .line("B2", "B3", cx(0.06f, 0.45f), cx(0.02f, 0.15f))
           .transformer("B1", "B2", "D ", "YN", cx(0.0f, 0.08f), cx(0.0f, 0.08f))
           .generator("B1", "D ", cx(0.0f, 0.05f), cx(0.0f, 0.2f), cx(0.0f, 0.15f)),
       3, z(0.0f, 0.2f) + z(0.0f, 0.08f) + z(0.02f, 0.15f), false},
      // B2 and B3 are joined in the zero sequence but cut off from ground.
      {"an ungrounded section",
       NetworkCase()
           .buses(3)
           .line("B2", "B3", cx(0.06f, 0.45f), cx(0.02f, 0.15f))
           .transformer("B1", "B2", "YN", "D ", cx(0.0f, 0.08f), cx(0.0f, 0.08f))
           .generator("B1", "YN", cx(0.0f, 0.11f), cx(0.0f, 0.2f), cx(0.0f, 0.15f)),
       3, z(0.0f, 0.2f) + z(0.0f, 0.08f) + z(0.02f, 0.15f), false},
  };
}

void PrintTo(const NetworkRow& row, std::ostream* os) { *os << row.what; }

class InexactNetworks : public ::testing::TestWithParam<NetworkRow> {};

TEST_P(InexactNetworks, AreRefusedAndExactOnesComputed) {
  const NetworkRow& row = GetParam();
  auto data = row.network.build();
  std::istringstream keyboard;
  std::ostringstream screen;
  ProgramIo io(keyboard, screen);
  TempDir dir;
  io.open_new(UNIT_REPORT, (dir / "T.SAL").string());
  const std::optional<Refusal> refusal = prepare_network(io, *data);
  ASSERT_EQ(refusal.has_value(), row.refused) << (refusal ? refusal->message : "") << screen.str();
  if (refusal) {
    EXPECT_EQ(refusal->reason, Refusal::Reason::kInexactNetwork);
  }
  // Whatever the inversion left, the listing shows no word for a number.
  io.close(UNIT_REPORT);
  const std::string report = read_file(dir / "T.SAL");
  for (const char* word : {" nan", "-nan", " inf", "-inf"}) {
    EXPECT_EQ(report.find(word), std::string::npos) << word;
  }

  // The error the program's impedance has against the hand calculation.
  const Complex got = data->seq_matrix_1.at(row.bus, row.bus);
  const double error = std::abs(cd(got.re, got.im) - row.thevenin) / std::abs(row.thevenin);
  if (row.refused) {
    EXPECT_FALSE(error <= MAX_INVERSION_ERROR) << "refused although right";
    return;
  }
  EXPECT_LE(error, MAX_INVERSION_ERROR) << "accepted although off";
  // And so is the current of a bolted three-phase fault there.
  FaultSpec fault{};
  fault.fault_bus = row.bus;
  fault.fault_type = 1;
  auto results = std::make_unique<FaultResults>();
  compute_fault(*data, fault, *results);
  ASSERT_TRUE(results->results_finite);
  const double current = std::hypot(results->fault_ia.re, results->fault_ia.im);
  EXPECT_NEAR(current, 1.0 / std::abs(row.thevenin), MAX_INVERSION_ERROR * current);
}

INSTANTIATE_TEST_SUITE_P(Table, InexactNetworks, ::testing::ValuesIn(network_rows()),
                         [](const ::testing::TestParamInfo<NetworkRow>& p) {
                           std::string name;
                           for (const char c : std::string(p.param.what)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// A zero driving-point impedance, or an entry that is no number, is no
// impedance of any network: the check counts it as infinitely off.
TEST(InexactNetworks, AZeroTheveninImpedanceOrANaNIsNoResult) {
  for (const Complex bad : {Complex{0.0f, 0.0f}, Complex{std::nanf(""), 0.1f}}) {
    auto data = tied_mesh(1e-3f).build();
    std::istringstream keyboard;
    std::ostringstream screen;
    ProgramIo io(keyboard, screen);
    TempDir dir;
    io.open_new(UNIT_REPORT, (dir / "T.SAL").string());
    ASSERT_FALSE(prepare_network(io, *data).has_value());
    data->seq_matrix_0.at(2, 2) = bad;
    EXPECT_EQ(estimated_inversion_error(*data, Sequence::zero),
              std::numeric_limits<double>::infinity());
    const std::optional<Refusal> refusal = check_inversion_accuracy(io, *data);
    ASSERT_TRUE(refusal.has_value());
    io.flush_screen();
    EXPECT_NE(screen.str().find("     LA MATRIZ DE ADMITANCIA NODAL HOMOPOLAR NO SE INVIERTE CON "
                                "EXACTITUD\n     LA INVERSION DA VALORES NO FINITOS O UNA "
                                "IMPEDANCIA DE THEVENIN NULA\n"),
              std::string::npos)
        << screen.str();
  }
}

// What the user reads: which sequence, how far off, what to do; on the
// screen and in the report alike.
TEST(InexactNetworks, SayWhichSequenceHowFarOffAndWhatToDo) {
  auto data = tied_mesh(1e-7f).build();
  std::istringstream keyboard;
  std::ostringstream screen;
  TempDir dir;
  {
    ProgramIo io(keyboard, screen, false, dir.path().string());
    io.open_new(UNIT_REPORT, "T.SAL");
    ASSERT_TRUE(prepare_network(io, *data).has_value());
    io.close(UNIT_REPORT);
  }
  const std::string report = read_file(dir / "T.SAL");
  const std::string_view heading = "\n     *** ERROR EN LOS DATOS DEL CASO ***\n";
  const std::size_t at = report.find(heading);
  ASSERT_NE(at, std::string::npos) << report;
  const std::string message = report.substr(at);
  // The message ends both: the screen holds it as the report does.
  const std::string shown = screen.str();
  ASSERT_GE(shown.size(), message.size());
  EXPECT_EQ(shown.substr(shown.size() - message.size()), message);
  const std::string want_start =
      std::string(heading) +
      "     LA MATRIZ DE ADMITANCIA NODAL DIRECTA NO SE INVIERTE CON EXACTITUD\n"
      "     ERROR RELATIVO ESTIMADO ";
  EXPECT_EQ(message.substr(0, want_start.size()), want_start) << message;
  EXPECT_NE(message.find(", SE ADMITE HASTA 1.0E-04\n"), std::string::npos) << message;
  EXPECT_NE(message.find("JUNTE EN UNA\n     BARRA LOS EXTREMOS DE CADA IMPEDANCIA MUY PEQUENA"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("EN DOBLE PRECISION LO CALCULA EL ESTUDIO\n     POR LOTES CON --sparse "
                         "(kestro --faults ARCHIVO --sparse CASO)\n"),
            std::string::npos)
      << message;
}

// A fault level past the single-precision range (a current of 3.0E+37 pu
// at a base of 100 MVA) is no number to print either.
TEST(FaultLevelTable, ALevelBeyondTheRangeIsNoFiniteValue) {
  FaultLevelTable table;
  FaultLevelRow row{};
  row.bus = 1;
  row.name.assign("B1");
  row.computed[0] = true;
  row.finite[0] = true;
  row.current[0] = 3.0e37f;
  table.rows.push_back(row);
  const std::string text = format_fault_level_table(table, 100.0f);
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  EXPECT_NE(text.find("NO FINITA"), std::string::npos) << text;
  // The same current at a base of 1 MVA is a level, printed as too wide.
  EXPECT_EQ(format_fault_level_table(table, 1.0f).find("NO FINITA"), std::string::npos);
}

// --- Inputs ---------------------------------------------------------------------

std::string header_with(std::string_view prefault_field) {
  return "TITULO UNO\nTITULO DOS\n    NB    NL    NT    NG    IH  V(PU)\n"
         "     3     1     1     1     1" +
         std::string(prefault_field) + "\n";
}

struct PrefaultRow {
  const char* field;  // columns 31-38
  std::string diagnostic;  // "" when taken
};

TEST(PrefaultVoltage, OutsideZeroToTwoOrBeyondAnyNumberIsRefusedWhereItStands) {
  const std::string place = "T.CCC, línea 4, columnas 31-38 (Tension de prefalla (PU)): ";
  const std::string range =
      " no es una tensión de prefalla: debe ser mayor que 0 y no pasar de 2 pu (0 o en blanco "
      "vale 1.0)";
  const PrefaultRow rows[] = {
      {"1.0E+39 ", place + "número demasiado grande (el mayor es 3.4E+38)"},
      {" -0.9500", place + "-0.95" + range},
      {"  2.0001", place + "2.0001" + range},
      {" 1.0E+30", place + "1e+30" + range},
      {"  0.0000", ""},  // stands for 1.0
      {"  2.0000", ""},
      {"  0.9500", ""},
  };
  for (const PrefaultRow& row : rows) {
    SCOPED_TRACE(row.field);
    CaseFixture f(header_with(row.field));
    f.data().case_file_name.assign("T.CCC");  // as the run names the file it opens
    EXPECT_EQ(io_error_of([&] { read_case_header(f.io(), f.data()); }), row.diagnostic);
  }
}

// -0.02 - j0.43 cancels the Thevenin impedance of the example at BARRA3
// (j0.2 + j0.08 + 0.02 + j0.15): what a computation gives is rounding noise,
// tens of millions of per unit.  A negative resistance is refused wherever it
// is written; a negative reactance stays a capacitive fault.
TEST(NegativeFaultResistance, IsRefusedInTheFileAndOnTheCommandLine) {
  const cd thevenin = z(0.0f, 0.2f) + z(0.0f, 0.08f) + z(0.02f, 0.15f);
  EXPECT_LT(std::abs(thevenin + z(-0.02f, -0.43f)), 1e-6);

  const FaultsFile file = parse_faults("BARRA3 -0.02 -0.43 1\nBARRA3 -0 -0.43 1\n");
  ASSERT_EQ(file.mistakes.size(), 1u);
  EXPECT_EQ(file.mistakes[0],
            "línea 1: R '-0.02' es negativa: la resistencia de la falla no puede ser menor que 0");
  ASSERT_EQ(file.faults.size(), 1u);
  EXPECT_EQ(file.faults[0].line, 2);

  const char* const negative[] = {"kestro", "-a", "--zf", "-0.02,-0.43", "EJEMPLO"};
  const CommandLine refused = parse_command_line(5, negative);
  EXPECT_EQ(refused.action, CommandLine::Action::kUsageError);
  EXPECT_NE(refused.error.find("'-0.02' es negativa"), std::string::npos) << refused.error;
  const char* const capacitive[] = {"kestro", "-a", "--zf", "0.02,-0.43", "EJEMPLO"};
  EXPECT_EQ(parse_command_line(5, capacitive).action, CommandLine::Action::kBatch);
}

}  // namespace
}  // namespace kestro::testing
