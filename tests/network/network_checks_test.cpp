/*
 * Runs check_network over a table of small networks and compares, character for character, what it
 * writes with the text written by hand in the table. Each row pairs a case made with the
 * NetworkCase builder with the message it must bring, or with an empty one when the case must
 * pass. The test builds the case, runs the check with a string stream for the screen and a file in
 * a temporary directory for the report, then reads both back. Accepted rows stand beside refused
 * ones that differ in a single value, so a check that turns too strict fails as surely as one that
 * turns too lax.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "network/network_checks.h"
#include "network_cases.h"
#include "study/program_io.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

// An impedance of j0.1 has the admittance -j10, well inside single-precision range, so an element
// given kZ brings no range message of its own and the row's one altered value decides the outcome.
const Complex kZ = {0.0f, 0.1f};
// Zero is refused only where the impedance is needed: as the z1 of a line it is an error, while a
// generator with zero z1 and z2 passes as long as another one feeds the network in both sequences.
const Complex k0 = {0.0f, 0.0f};
// An infinite part is refused wherever it stands, even in a z0 that the windings keep out of the
// zero-sequence network; a tiny z0 such as 1e-39 is let through there.
const float kInf = std::numeric_limits<float>::infinity();
// NaN compares unequal to everything, itself included, so a test against zero does not catch it;
// the rows expect the out-of-range message for it, not the one for a null impedance.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A sound two-bus case to start from; each row of the table changes it.
NetworkCase base() {
  // One line and one generator are already in the case, so a line or generator added by a row is
  // number 2 in its message, while the first transformer added is number 1. A later call to
  // buses() replaces the declared count of 2, which is how rows make the header disagree with the
  // names.
  return NetworkCase()
      .buses(2)
      .line("BARRA1", "BARRA2", kZ, kZ)
      .generator("BARRA1", "YN", kZ, kZ, kZ);
}

// Ten YN-D transformers in parallel, the last with a blank second code.
NetworkCase tenth_transformer_blank() {
  NetworkCase c = base();
  // The first nine have valid codes, so only the tenth can be refused. Its two-digit number and
  // the six-character bus names bring the message to exactly 75 characters, the limit the test
  // sets at its end.
  for (int k = 1; k <= 10; ++k) c.transformer("BARRA1", "BARRA2", "YN", k < 10 ? "D " : "  ", kZ, kZ);
  return c;
}

// One row of the table. Rows are filled by position, so the order of the fields matters; `more`
// comes last because its default lets one-line messages leave it out.
struct CheckCase {
  const char* what;
  NetworkCase network;
  const char* message;  // "" when the case is accepted
  const char* more = "";  // the line that follows it, if any
};

std::vector<CheckCase> check_cases() {
  // The limit on admittances is 3.4e38 / 1000 = 3.4e35. An impedance of 1e-35 gives 1e35 and
  // passes; 1e-38 gives 1e38, which a float still holds, yet it is refused because a few such
  // terms would overflow a sum. The last row needs the two sequences searched apart: only B1 is a
  // source in the positive one and only B4 in the negative one, and each must reach every bus.
  return {
      {"a sound case", base(), ""},
      {"a second end other than NEUTRO at a generator is a bus",
       NetworkCase().buses(2).line("B1", "B2", kZ, kZ).generator("B1", "YN", kZ, kZ, kZ, "B2"), ""},
      {"zero z1 and z2 of a generator, zero z0 of a delta one",
       base().generator("BARRA2", "D ", k0, k0, k0), ""},
      {"zero z0 where a transformer's windings block the zero sequence",
       NetworkCase()
           .buses(3)
           .line("B1", "B2", kZ, kZ)
           .transformer("B2", "B3", "YN", "Y ", k0, kZ)
           .transformer("B3", "B1", "D ", "D ", k0, kZ)
           .transformer("B1", "B3", "Y ", "YN", k0, kZ)
           .generator("B1", "YN", kZ, kZ, kZ),
       ""},
      {"no generator", NetworkCase().buses(2).line("B1", "B2", kZ, kZ), "EL CASO NO TIENE GENERADORES"},
      {"line end at NEUTRO",
       base().line("BARRA2", "NEUTRO", kZ, kZ),
       "LA LINEA 2 (BARRA2-NEUTRO): NO PUEDE CONECTARSE A NEUTRO"},
      {"transformer end at NEUTRO",
       base().transformer("NEUTRO", "BARRA2", "YN", "D ", kZ, kZ),
       "EL TRANSFORMADOR 1 (NEUTRO-BARRA2): NO PUEDE CONECTARSE A NEUTRO"},
      {"generator at NEUTRO",
       base().generator("NEUTRO", "YN", kZ, kZ, kZ),
       "EL GENERADOR 2 (NEUTRO): NO PUEDE CONECTARSE A NEUTRO"},
      {"line with zero z1 (negative zeros count)",
       base().line("BARRA2", "BARRA1", kZ, cx(-0.0f, 0.0f)),
       "LA LINEA 2 (BARRA2-BARRA1): IMPEDANCIA DE SECUENCIA POSITIVA NULA"},
      {"line with zero z0", base().line("BARRA2", "BARRA1", k0, kZ),
       "LA LINEA 2 (BARRA2-BARRA1): IMPEDANCIA DE SECUENCIA HOMOPOLAR NULA"},
      {"transformer with zero z1",
       base().transformer("BARRA1", "BARRA2", "D ", "D ", kZ, k0),
       "EL TRANSFORMADOR 1 (BARRA1-BARRA2): IMPEDANCIA DE SECUENCIA POSITIVA NULA"},
      {"YN/D transformer with zero z0",
       base().transformer("BARRA1", "BARRA2", "YN", "D ", k0, kZ),
       "EL TRANSFORMADOR 1 (BARRA1-BARRA2): IMPEDANCIA DE SECUENCIA HOMOPOLAR NULA"},
      {"D/YN transformer with zero z0",
       base().transformer("BARRA1", "BARRA2", "D ", "YN", k0, kZ),
       "EL TRANSFORMADOR 1 (BARRA1-BARRA2): IMPEDANCIA DE SECUENCIA HOMOPOLAR NULA"},
      {"YN/YN transformer with zero z0, short names",
       NetworkCase()
           .buses(2)
           .transformer("A", "B", "D ", "D ", kZ, kZ)
           .transformer("A", "B", "YN", "YN", k0, kZ)
           .generator("A", "YN", kZ, kZ, kZ),
       "EL TRANSFORMADOR 2 (A-B): IMPEDANCIA DE SECUENCIA HOMOPOLAR NULA"},
      {"grounded-wye generator with zero z0",
       base().generator("BARRA2", "YN", k0, kZ, kZ),
       "EL GENERADOR 2 (BARRA2): IMPEDANCIA DE SECUENCIA HOMOPOLAR NULA"},
      // A name beyond the first NB that the numbering meets (the first
      // generator's bus, then the first ends, then the second ends) is no
      // bus: the first such is named with its element and line, lines
      // standing on line 5 + k of the file, transformers on 6 + k,
      // generators on 7 + k.
      {"more distinct buses than declared",
       base().buses(2).line("BARRA2", "BARRA3", kZ, kZ),
       "LA BARRA 'BARRA3' DE LA LINEA 2 (LINEA 7 DEL ARCHIVO) NO EXISTE",
       "UNA BARRA DEBE ESTAR ENTRE LOS PRIMEROS NB = 2 NOMBRES DEL CASO"},
      {"a misspelt name at the second end of a transformer",
       base().buses(3).line("BARRA2", "BARRA3", kZ, kZ).transformer("BARRA1", "BARA3", "D ", "YN", kZ, kZ),
       "LA BARRA 'BARA3' DEL TRANSFORMADOR 1 (LINEA 9 DEL ARCHIVO) NO EXISTE",
       "UNA BARRA DEBE ESTAR ENTRE LOS PRIMEROS NB = 3 NOMBRES DEL CASO"},
      {"the first generator's bus is bus 1 whatever the order of the file",
       NetworkCase().buses(2).line("B2", "B3", kZ, kZ).generator("B3", "YN", kZ, kZ, kZ)
           .generator("B1", "YN", kZ, kZ, kZ),
       "LA BARRA 'B1' DEL GENERADOR 2 (LINEA 10 DEL ARCHIVO) NO EXISTE",
       "UNA BARRA DEBE ESTAR ENTRE LOS PRIMEROS NB = 2 NOMBRES DEL CASO"},
      {"a stray second end of a generator, the longest texts",
       NetworkCase().buses(1).generator("ABCDEF", "YN", kZ, kZ, kZ, "GHIJKL"),
       "LA BARRA 'GHIJKL' DEL GENERADOR 1 (LINEA 8 DEL ARCHIVO) NO EXISTE",
       "UNA BARRA DEBE ESTAR ENTRE LOS PRIMEROS NB = 1 NOMBRES DEL CASO"},
      {"fewer distinct buses than declared", base().buses(4),
       "EL CASO TIENE 2 BARRAS DISTINTAS Y EL ENCABEZADO DECLARA 4"},
      {"no buses declared", base().buses(0),
       "EL CASO TIENE 2 BARRAS DISTINTAS Y EL ENCABEZADO DECLARA 0"},
      {"an island of two buses with no generator",
       base().buses(4).line("BARRA3", "BARRA4", kZ, kZ),
       "LA BARRA BARRA3 NO TIENE CAMINO A UN GENERADOR EN SECUENCIA POSITIVA"},
      {"a generator's second end joined to nothing",
       NetworkCase().buses(3).line("B1", "B2", kZ, kZ).generator("B1", "YN", kZ, kZ, kZ, "B3"),
       "LA BARRA B3 NO TIENE CAMINO A UN GENERADOR EN SECUENCIA POSITIVA"},
      {"the only generator has no z1",
       NetworkCase().buses(2).line("B1", "B2", kZ, kZ).generator("B1", "YN", kZ, k0, kZ),
       "LA BARRA B1 NO TIENE CAMINO A UN GENERADOR EN SECUENCIA POSITIVA"},
      {"the only generator has no z2",
       NetworkCase().buses(2).line("B1", "B2", kZ, kZ).generator("B1", "YN", kZ, kZ, k0),
       "LA BARRA B1 NO TIENE CAMINO A UN GENERADOR EN SECUENCIA NEGATIVA"},
      // A branch from a bus to itself joins nothing; the case as written
      // is a slip.
      {"line from a bus to itself", base().line("BARRA2", "BARRA2", kZ, kZ),
       "LA LINEA 2 (BARRA2-BARRA2): SUS DOS EXTREMOS SON LA MISMA BARRA"},
      {"transformer from a bus to itself",
       base().transformer("BARRA1", "BARRA1", "YN", "D ", kZ, kZ),
       "EL TRANSFORMADOR 1 (BARRA1-BARRA1): SUS DOS EXTREMOS SON LA MISMA BARRA"},
      // Impedances that are not finite numbers, or so small that their
      // admittance is not one in single precision (1/1e-39 > 3.4e38).
      {"line with an infinite z1 part",
       base().line("BARRA2", "BARRA1", kZ, cx(0.0f, kInf)),
       "LA LINEA 2 (BARRA2-BARRA1): IMPEDANCIA POSITIVA FUERA DE RANGO"},
      {"line with a NaN z0 part", base().line("BARRA2", "BARRA1", cx(kNaN, 0.1f), kZ),
       "LA LINEA 2 (BARRA2-BARRA1): IMPEDANCIA HOMOPOLAR FUERA DE RANGO"},
      {"line z1 whose admittance overflows",
       base().line("BARRA2", "BARRA1", kZ, cx(0.0f, 1e-39f)),
       "LA LINEA 2 (BARRA2-BARRA1): IMPEDANCIA POSITIVA FUERA DE RANGO"},
      {"transformer z0 whose admittance overflows, where it enters",
       base().transformer("BARRA1", "BARRA2", "YN", "YN", cx(1e-39f, 0.0f), kZ),
       "EL TRANSFORMADOR 1 (BARRA1-BARRA2): IMPEDANCIA HOMOPOLAR FUERA DE RANGO"},
      {"the same z0 where the windings block the zero sequence",
       base().transformer("BARRA1", "BARRA2", "YN", "Y ", cx(1e-39f, 0.0f), kZ), ""},
      {"transformer with an infinite z0 even where it does not enter",
       base().transformer("BARRA1", "BARRA2", "Y ", "Y ", cx(kInf, 0.0f), kZ),
       "EL TRANSFORMADOR 1 (BARRA1-BARRA2): IMPEDANCIA HOMOPOLAR FUERA DE RANGO"},
      {"generator z1 whose admittance overflows",
       base().generator("BARRA2", "YN", kZ, cx(1e-39f, 1e-39f), kZ),
       "EL GENERADOR 2 (BARRA2): IMPEDANCIA POSITIVA FUERA DE RANGO"},
      {"generator with a NaN z2",
       base().generator("BARRA2", "YN", kZ, kZ, cx(0.0f, kNaN)),
       "EL GENERADOR 2 (BARRA2): IMPEDANCIA NEGATIVA FUERA DE RANGO"},
      {"grounded generator z0 whose admittance overflows",
       base().generator("BARRA2", "YN", cx(0.0f, -1e-39f), kZ, kZ),
       "EL GENERADOR 2 (BARRA2): IMPEDANCIA HOMOPOLAR FUERA DE RANGO"},
      {"the same z0 of a delta generator, which has no zero-sequence path",
       base().generator("BARRA2", "D ", cx(0.0f, -1e-39f), kZ, kZ), ""},
      // An entry sums the admittances of up to 999 elements: each must stay
      // below 3.4e38 / 1000 so that no sum passes the range.
      {"a tiny impedance whose admittance still fits",
       base().line("BARRA2", "BARRA1", cx(0.0f, 1e-35f), cx(0.0f, 1e-35f)), ""},
      {"an admittance that a sum of such could take past the range",
       base().line("BARRA2", "BARRA1", kZ, cx(0.0f, 1e-38f)),
       "LA LINEA 2 (BARRA2-BARRA1): IMPEDANCIA POSITIVA FUERA DE RANGO"},
      // A winding is YN, Y or D; the code is shown as read, with its columns.
      {"first winding code outside YN, Y, D",
       base().transformer("BARRA1", "BARRA2", "YD", "D ", kZ, kZ),
       "EL TRANSFORMADOR 1 (BARRA1-BARRA2): CONEXION 'YD' INVALIDA, COLUMNAS 14-15"},
      {"second winding code moved by a column",
       base().transformer("BARRA1", "BARRA2", "D ", "N ", kZ, kZ),
       "EL TRANSFORMADOR 1 (BARRA1-BARRA2): CONEXION 'N ' INVALIDA, COLUMNAS 17-18"},
      {"a blank code, the longest names and number", tenth_transformer_blank(),
       "EL TRANSFORMADOR 10 (BARRA1-BARRA2): CONEXION '  ' INVALIDA, COLUMNAS 17-18"},
      {"a source reached through a transformer and a chain of lines",
       NetworkCase()
           .buses(4)
           .line("B4", "B3", kZ, kZ)
           .line("B3", "B2", kZ, kZ)
           .transformer("B1", "B2", "D ", "YN", kZ, kZ)
           .generator("B1", "YN", kZ, kZ, k0)
           .generator("B4", "D ", kZ, k0, kZ),
       ""},
  };
}

// The expectations do not stop the loop, so one run reports all the rows that fail.
TEST(CheckNetwork, RejectsWhatTheMatricesCannotHold) {
  for (const CheckCase& c : check_cases()) {
    // The rows share the same expectations, so this label is what tells which of them failed.
    SCOPED_TRACE(c.what);
    auto data = c.network.build();
    // A directory for each row keeps the T.SAL of one row from being taken for that of the next.
    TempDir dir;
    std::istringstream keyboard;
    std::ostringstream screen;
    bool ok = false;
    {
      // `io` lives only in this block: the report is closed and its writer gone before the file is
      // read back below.
      ProgramIo io(keyboard, screen, false, dir.path().string());
      io.open_new(UNIT_REPORT, "T.SAL");
      // check_network returns a refusal or nothing, so the negation is true for an accepted case.
      // Only its text is compared here, through the screen and the report.
      ok = !check_network(io, *data);
      io.close(UNIT_REPORT);
    }
    const std::string message(c.message);
    const std::string more(c.more);
    EXPECT_EQ(ok, message.empty());
    // An accepted case must write nothing at all, not even the heading.
    std::string want =
        message.empty() ? "" : "\n     *** ERROR EN LOS DATOS DEL CASO ***\n     " + message + "\n";
    if (!more.empty()) want += "     " + more + "\n";
    // Whole texts are compared, so a second message after the first, or a stray line, fails the
    // row. A case with several errors must therefore report just one.
    EXPECT_EQ(screen.str(), want);
    EXPECT_EQ(read_file(dir / "T.SAL"), want);
    // With the five leading spaces, 75 characters fill a line of 80 columns. The bound is put on
    // the expected text, and the equalities above carry it over to what is printed.
    EXPECT_LE(message.size(), 75u);
    EXPECT_LE(more.size(), 75u);
  }
}

}  // namespace
}  // namespace kestro::testing
