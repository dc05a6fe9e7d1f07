// The warnings under the sections of the data listing: a number written
// with blanks between its characters is read as before and said so, with
// its line, columns, field and text; the values that the listing can only
// show as asterisks get one line for their section, with their values.  A
// case with neither lists exactly as it always did.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "case/data_listing.h"
#include "case_fixture.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

const std::string kExample =
    "EJEMPLO DE RED CON TRES BARRAS\n"
    "TRANSFORMADOR D-YN Y UNA LINEA\n"
    "    NB    NL    NT    NG    IH  V(PU)\n"
    "     3     1     1     1     1  0.0000\n"
    "LINEAS\n"
    "BARRA2BARRA3             0.0600 0.4500 0.0200 0.1500\n"
    "TRANSFORMADORES\n"
    "BARRA1BARRA2 D  YN  0.0000 0.0800 0.0000 0.0800 0.0000 0.0000 0.0000 0.0100\n"
    "GENERADORES\n"
    "BARRA1       YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200\n";

// The example with some of its lines (numbered from 1) replaced.
std::string with_lines(const std::map<int, std::string>& texts) {
  std::istringstream in(kExample);
  std::string out, line;
  for (int k = 1; std::getline(in, line); ++k) {
    const auto text = texts.find(k);
    out += (text != texts.end() ? text->second : line) + "\n";
  }
  return out;
}
std::string with_line(int n, const std::string& text) { return with_lines({{n, text}}); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The screen and the report of the four sections read, listed and accepted.
struct Listing {
  std::vector<std::string> screen;
  std::vector<std::string> report;
};

Listing listed(const std::string& case_text) {
  CaseFixture f(case_text, "s\ns\ns\ns\n", true);
  f.data().case_file_name.assign("T.CCC");
  load_case(f.io(), f.data(), accept_section);
  Listing l;
  l.screen = lines_of(f.screen());
  l.report = lines_of(f.report());
  return l;
}

const std::string kRule = "    " + std::string(70, '-');
const std::string kWarning = "    AVISO: ";

struct WarningCase {
  const char* what;
  std::string slipped;                // the case as written
  std::string right;                  // the same values written plainly; "" when there is none
  std::vector<std::string> warnings;  // the lines they add, after "AVISO: "
  std::string after;                  // the line of the listing they follow
};

// What the asterisks line says before the values.
const std::string kTooWide = "los asteriscos son valores leidos y usados tal como estan escritos: ";

std::vector<WarningCase> warning_cases() {
  return {
      {"a blank inside Ro of a line",
       with_line(6, "BARRA2BARRA3            0.0 600 0.4500 0.0200 0.1500"), kExample,
       {"linea 6, columnas 25-31 (Ro): '0.0 600' tiene blancos entre las cifras"}, kRule},
      {"a record moved one column to the right: blanks inside, values too wide",
       with_line(6, "BARRA2BARRA3              0.0344 0.7034 0.4023 0.1500"),
       with_line(6, "BARRA2BARRA3              0.034 40.703 40.402 30.150"),
       {"linea 6, columnas 32-38 (Xo): '4 0.703' tiene blancos entre las cifras",
        "linea 6, columnas 39-45 (R1): '4 0.402' tiene blancos entre las cifras",
        "linea 6, columnas 46-52 (X1): '3 0.150' tiene blancos entre las cifras",
        kTooWide + "Xo = 40.703, R1 = 40.402, X1 = 30.15 (linea 6)"},
       kRule},
      {"blanks inside two numbers of a transformer",
       with_line(8, "BARRA1BARRA2 D  YN  0.00000.0 800 0.00000.08 00 0.0000 0.0000 0.0000 0.0100"),
       kExample,
       {"linea 8, columnas 27-33 (Xo): '0.0 800' tiene blancos entre las cifras",
        "linea 8, columnas 41-47 (X1): '0.08 00' tiene blancos entre las cifras"},
       kRule},
      {"a count of the header with a blank inside", with_line(4, "   0 3     1     1     1     1  0.0000"),
       kExample,
       {"linea 4, columnas 1-6 (Numero de Barras): '0 3' tiene blancos entre las cifras"}, ""},
      {"a transformer value too wide for F6.3",
       with_line(8, "BARRA1BARRA2 D  YN  0.0000100.000 0.0000 0.0800 0.0000 0.0000 0.0000 0.0100"),
       "", {kTooWide + "Xo = 100 (linea 8)"}, kRule},
      {"four generator values too wide for F5.3: three named, one counted",
       with_line(10, "BARRA1       YN      -1.50 0.0500 0.0000 12.500 0.0000 0.1500-1.0000 10.000"),
       "",
       {kTooWide + "Ro = -1.5, X1 = 12.5, Rn = -1 (linea 10) y 1 mas"},
       kRule},
      {"values too wide on two lines: each line after its values",
       with_lines({{4, "     4     2     1     1     1  0.0000"},
                   {6, "BARRA2BARRA3            -2.000 0.4500 0.0200 0.1500\n"
                       "BARRA3BARRA4             0.0600 0.4500 0.0200 15.000"}}),
       "", {kTooWide + "Ro = -2 (linea 6), X1 = 15 (linea 7)"}, kRule},
      {"a clock index too wide for the three columns of the listing",
       with_line(4, "     3     1     1     1  1001  0.0000"), "",
       {kTooWide + "Indice Horario de Trafos YD = 1001 (linea 4)"}, ""},
  };
}

// The lines of `got` that start with the warning, and `got` without them.
std::vector<std::string> warnings_in(const std::vector<std::string>& got,
                                     std::vector<std::string>& others) {
  std::vector<std::string> warnings;
  for (const std::string& line : got) {
    if (line.rfind(kWarning, 0) == 0) {
      warnings.push_back(line.substr(kWarning.size()));
    } else {
      others.push_back(line);
    }
  }
  return warnings;
}

// The warnings stand together, right after `after` (or, for the header,
// after the blank lines that close its listing).
void expect_placed(const std::vector<std::string>& got, const std::string& after, std::size_t count) {
  std::size_t first = 0;
  while (first < got.size() && got[first].rfind(kWarning, 0) != 0) ++first;
  ASSERT_LT(first, got.size());
  ASSERT_GT(first, 0u);
  EXPECT_EQ(got[first - 1], after);
  for (std::size_t i = first; i < first + count; ++i) {
    ASSERT_LT(i, got.size());
    EXPECT_EQ(got[i].rfind(kWarning, 0), 0u) << got[i];
  }
}

TEST(ListingWarnings, SayWhatWasReadUnderItsSection) {
  for (const WarningCase& c : warning_cases()) {
    SCOPED_TRACE(c.what);
    const Listing slipped = listed(c.slipped);
    for (const auto* lines : {&slipped.screen, &slipped.report}) {
      std::vector<std::string> others;
      EXPECT_EQ(warnings_in(*lines, others), c.warnings);
      expect_placed(*lines, c.after, c.warnings.size());
    }
    if (c.right.empty()) continue;
    // Nothing else differs from the same values written without the slip.
    const Listing right = listed(c.right);
    std::vector<std::string> screen, report, no_screen, no_report;
    warnings_in(slipped.screen, screen);
    warnings_in(slipped.report, report);
    // The values too wide for the listing are said in both runs alike.
    warnings_in(right.screen, no_screen);
    warnings_in(right.report, no_report);
    EXPECT_EQ(screen, no_screen);
    EXPECT_EQ(report, no_report);
  }
}

TEST(ListingWarnings, ACaseWithoutSlipsGetsNone) {
  const Listing l = listed(kExample);
  for (const auto* lines : {&l.screen, &l.report}) {
    for (const std::string& line : *lines) EXPECT_EQ(line.find("AVISO"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace kestro::testing
