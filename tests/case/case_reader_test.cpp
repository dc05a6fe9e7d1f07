// The case file reader on real records: the field rules of the fixed
// columns, the prefault default, the composed sequence impedances, the
// normalisation of the connection codes and the generator's neutral.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "case/case_reader.h"
#include "case_fixture.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

using CaseFile = CaseFixture;

// The three sequence impedances of element k, each part to the bit.
void expect_impedances(const CaseData& d, int k, Complex z0, Complex z1, Complex z2) {
  const Complex* got[3] = {&d.z0[k], &d.z1[k], &d.z2[k]};
  const Complex want[3] = {z0, z1, z2};
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(got[s]->re, want[s].re) << "z" << s << " of element " << k;
    EXPECT_EQ(got[s]->im, want[s].im) << "z" << s << " of element " << k;
  }
}

std::string pad(std::string_view text, std::size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

// A line record: two names in columns 1-12, columns 13-24 ignored, then
// four seven-column fields.
std::string line_record(std::string_view from, std::string_view to,
                        const std::vector<std::string>& fields, std::string_view ignored = "") {
  std::string r = pad(from, 6) + pad(to, 6) + pad(ignored, 12);
  for (const std::string& f : fields) r += pad(f, 7);
  return r + "\n";
}

// A transformer record: names, codes in columns 14-15 and 17-18, then
// eight seven-column fields from column 20.
std::string transformer_record(std::string_view from, std::string_view to,
                               std::string_view code_from, std::string_view code_to,
                               const std::vector<std::string>& fields) {
  std::string r = pad(from, 6) + pad(to, 6) + " " + pad(code_from, 2) + " " + pad(code_to, 2) + " ";
  for (const std::string& f : fields) r += pad(f, 7);
  return r + "\n";
}

// A generator record: names, code in columns 14-15, then eight fields from
// column 20.
std::string generator_record(std::string_view from, std::string_view to, std::string_view code,
                             const std::vector<std::string>& fields) {
  std::string r = pad(from, 6) + pad(to, 6) + " " + pad(code, 2) + "    ";
  for (const std::string& f : fields) r += pad(f, 7);
  return r + "\n";
}

std::string header_file(std::string_view prefault_field) {
  return "TITULO UNO\nTITULO DOS\n    NB    NL    NT    NG    IH  V(PU)\n"
         "     3     1     1     1     1" +
         std::string(prefault_field) + "\n";
}

// --- Numeric fields of a record (F7.4) ------------------------------------

struct FieldCase {
  const char* columns;  // the seven columns of Ro
  float value;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << "[" << c.columns << "]"; }

class LineField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(LineField, ReadsRoFromItsSevenColumns) {
  const FieldCase& c = GetParam();
  ASSERT_EQ(std::string(c.columns).size(), 7u);
  CaseFile f(line_record("BARRA2", "BARRA3", {c.columns, " 0.4500", " 0.0200", " 0.1500"}));
  ASSERT_TRUE(f.opened());
  const RecordValues r = read_line_record(f.io(), f.data(), 1);
  EXPECT_EQ(r.v[0], c.value);
  EXPECT_EQ(f.data().z0[1].re, c.value);
  // The neighbouring field is untouched by whatever stands in Ro.
  EXPECT_EQ(r.v[1], 0.45f);
}

INSTANTIATE_TEST_SUITE_P(
    ImpliedDecimalsAndPoints, LineField,
    ::testing::Values(FieldCase{"   1500", 0.15f},     // four implied decimals
                      FieldCase{"0001500", 0.15f},     // leading zeros
                      FieldCase{"0.15   ", 0.15f},     // left-justified with its point
                      FieldCase{"       ", 0.0f},      // all blank
                      FieldCase{"  10000", 1.0f},      // 10000 ten-thousandths
                      FieldCase{"   1234", 0.1234f},
                      FieldCase{"   -125", -0.0125f},  // sign before the digits
                      FieldCase{" 1.5E-1", 0.15f},     // exponent with a point
                      FieldCase{"  15E-1", 0.00015f},  // exponent, implied decimals
                      FieldCase{" 1.5D+1", 15.0f},     // D exponent
                      FieldCase{"  1.5-1", 0.15f},     // sign-only exponent
                      FieldCase{" 1 5 0 ", 0.015f},    // embedded blanks ignored
                      FieldCase{"12.3456", 12.3456f}));

TEST(LineRecord, LineEndingEarlyReadsAsBlanks) {
  // Ro holds 0.06 in columns 25-31; the line ends after column 31, so Xo,
  // R1 and X1 lie beyond it and read as zero.
  CaseFile f("BARRA2BARRA3             0.0600\n");
  const RecordValues r = read_line_record(f.io(), f.data(), 1);
  EXPECT_EQ(r.v[0], 0.06f);
  EXPECT_EQ(r.v[1], 0.0f);
  EXPECT_EQ(r.v[2], 0.0f);
  EXPECT_EQ(r.v[3], 0.0f);
}

TEST(LineRecord, IgnoredColumnsAreNotRead) {
  // Columns 13-24 may hold anything, letters included.
  CaseFile f(line_record("BARRA2", "BARRA3", {" 0.0600", " 0.4500", " 0.0200", " 0.1500"},
                         "comentario x"));
  const RecordValues r = read_line_record(f.io(), f.data(), 1);
  EXPECT_EQ(r.v[0], 0.06f);
  EXPECT_EQ(r.v[3], 0.15f);
}

// --- Header and prefault voltage (F8.4, columns 31-38) --------------------

struct PrefaultCase {
  const char* columns;  // the eight columns of the prefault field
  float stored;
};

void PrintTo(const PrefaultCase& c, std::ostream* os) { *os << "[" << c.columns << "]"; }

class Prefault : public ::testing::TestWithParam<PrefaultCase> {};

TEST_P(Prefault, ZeroOrBlankMeansOnePerUnit) {
  const PrefaultCase& c = GetParam();
  ASSERT_EQ(std::string(c.columns).size(), 8u);
  CaseFile f(header_file(c.columns));
  read_case_header(f.io(), f.data());
  EXPECT_EQ(f.data().prefault_voltage, c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Header, Prefault,
    ::testing::Values(PrefaultCase{"  0.0000", 1.0f}, PrefaultCase{"     0.0", 1.0f},
                      PrefaultCase{"        ", 1.0f},   // blank field
                      PrefaultCase{"      -0", 1.0f},   // a negative zero is still zero
                      PrefaultCase{"  1.0500", 1.05f},  // kept
                      PrefaultCase{"    1.05", 1.05f},
                      PrefaultCase{"   10500", 1.05f},  // implied decimals
                      PrefaultCase{"  2.0000", 2.0f},    // the highest taken
                      PrefaultCase{"  0.0001", 0.0001f}));

TEST(Header, CountsInFileOrderAndTitles) {
  // The file gives the generators before the clock number.
  CaseFile f(
      "  Primer titulo con blancos delante\n"
      "SEGUNDO\n"
      "cualquier texto\n"
      "    25    30    12     8    11  1.0000\n");
  read_case_header(f.io(), f.data());
  const CaseData& d = f.data();
  expect_header(d, {25, 30, 12, 8, 11, 1.0f});
  EXPECT_EQ(d.title_1.view(), pad("  Primer titulo con blancos delante", 72));
  EXPECT_EQ(d.title_2.view(), pad("SEGUNDO", 72));
}

TEST(Header, TitleLongerThanSeventyTwoColumnsIsCut) {
  const std::string long_title = std::string(72, 'A') + "XYZ";
  CaseFile f(long_title + "\nT2\nC\n     1     0     0     1     0  1.0000\n");
  read_case_header(f.io(), f.data());
  EXPECT_EQ(f.data().title_1.view(), std::string(72, 'A'));
  EXPECT_EQ(f.data().bus_count, 1);  // the cut part did not shift the lines
}

// --- Composed impedances ---------------------------------------------------

TEST(Transformer, ZeroSequenceAddsBothNeutralsThreeTimes) {
  // Ro + 3 RNi + 3 RNf, and the same for the reactances.  The values are
  // chosen so that the sum formed in single precision, rounded at every
  // step, would give 4.9231997 and 3.4272003: only one rounding of the
  // whole sum gives the floats nearest 4.9232 and 3.4272.
  CaseFile f(transformer_record(
      "BARRA1", "BARRA2", "D ", "D ",
      {" 0.7364", " 0.6915", " 0.0100", " 0.0800", " 0.7737", " 0.0475", " 0.6219", " 0.8644"}));
  const RecordValues r = read_transformer_record(f.io(), f.data(), 1);
  // Both neutrals enter even though neither winding is a grounded wye; z2
  // stays zero (the negative-sequence network uses z1 for a transformer).
  expect_impedances(f.data(), 1, {4.9232f, 3.4272f}, {0.01f, 0.08f}, {0.0f, 0.0f});
  // The listing gets the eight values as read.
  const float as_read[8] = {0.7364f, 0.6915f, 0.01f, 0.08f, 0.7737f, 0.0475f, 0.6219f, 0.8644f};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.v[i], as_read[i]) << "value " << i;
}

TEST(Transformer, WithoutNeutralImpedancesZ0IsRoXo) {
  CaseFile f(transformer_record("A", "B", "YN", "YN",
                                {" 0.0300", " 0.1100", " 0.0100", " 0.0800", "", "", "", ""}));
  read_transformer_record(f.io(), f.data(), 1);
  EXPECT_EQ(f.data().z0[1].re, 0.03f);
  EXPECT_EQ(f.data().z0[1].im, 0.11f);
}

TEST(Generator, ZeroSequenceAddsThreeTimesTheNeutral) {
  // Ro + 3 Rn: 0.1390 + 3 * 0.5915 rounded once is the float nearest
  // 1.9135; rounding 3 * Rn first would give 1.9134998.
  CaseFile f(generator_record(
      "BARRA1", "", "YN",
      {" 0.1390", " 0.0500", " 0.0010", " 0.2000", " 0.0020", " 0.1500", " 0.5915", " 0.0200"}));
  const RecordValues r = read_generator_record(f.io(), f.data(), 1);
  expect_impedances(f.data(), 1, {1.9135f, 0.11f}, {0.001f, 0.2f}, {0.002f, 0.15f});
  EXPECT_EQ(r.v[6], 0.5915f);
  EXPECT_EQ(r.v[7], 0.02f);
}

TEST(Line, NegativeSequenceEqualsPositive) {
  CaseFile f(line_record("BARRA2", "BARRA3", {" 0.0600", " 0.4500", " 0.0200", " 0.1500"}));
  read_line_record(f.io(), f.data(), 1);
  expect_impedances(f.data(), 1, {0.06f, 0.45f}, {0.02f, 0.15f}, {0.02f, 0.15f});
}

// --- Connection codes ------------------------------------------------------

struct CodeCase {
  const char* read;
  const char* transformer;  // stored for a transformer end
  const char* generator;    // stored for a generator
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << "[" << c.read << "]"; }

class Codes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(Codes, TransformerEndsAndGeneratorNormalised) {
  const CodeCase& c = GetParam();
  const std::vector<std::string> zeros(8, "");
  // The same code in both transformer columns, and in the generator's.
  CaseFile f(transformer_record("BARRA1", "BARRA2", c.read, c.read, zeros) +
             generator_record("BARRA1", "", c.read, zeros));
  read_transformer_record(f.io(), f.data(), 1);
  read_generator_record(f.io(), f.data(), 2);
  const CaseData& d = f.data();
  EXPECT_EQ(d.conn_from[1].view(), c.transformer);
  EXPECT_EQ(d.conn_to[1].view(), c.transformer);
  EXPECT_EQ(d.conn_from[2].view(), c.generator);
  // A generator has no second winding: its code stays zero bytes.
  EXPECT_EQ(d.conn_to[2].view(), std::string(2, '\0'));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Codes,
    ::testing::Values(
        // Grounded wye in any mix of case: the only form a generator knows.
        CodeCase{"yn", "YN", "YN"}, CodeCase{"Yn", "YN", "YN"}, CodeCase{"yN", "YN", "YN"},
        CodeCase{"YN", "YN", "YN"},
        // Wye written in either column.
        CodeCase{"y ", "Y ", "y "}, CodeCase{" y", "Y ", " y"}, CodeCase{" Y", "Y ", " Y"},
        CodeCase{"Y ", "Y ", "Y "},
        // Delta written in either column.
        CodeCase{" D", "D ", " D"}, CodeCase{" d", "D ", " d"}, CodeCase{"d ", "D ", "d "},
        CodeCase{"D ", "D ", "D "},
        // Anything else is kept as read.
        CodeCase{"  ", "  ", "  "}, CodeCase{"yd", "yd", "yd"}, CodeCase{" N", " N", " N"},
        CodeCase{"nY", "nY", "nY"}, CodeCase{"DY", "DY", "DY"}));

TEST(Codes, NormalisersAloneMatchTheTable) {
  ConnectionCode code{};
  code.assign(" d");
  normalise_transformer_code(code);
  EXPECT_EQ(code.view(), "D ");
  code.assign(" d");
  normalise_generator_code(code);
  EXPECT_EQ(code.view(), " d");
  code.assign("yN");
  normalise_generator_code(code);
  EXPECT_EQ(code.view(), "YN");
}

// --- Second names ----------------------------------------------------------

struct SecondNameCase {
  const char* kind;
  const char* written;  // columns 7-12
  const char* stored;
};

void PrintTo(const SecondNameCase& c, std::ostream* os) { *os << c.kind << " [" << c.written << "]"; }

class SecondName : public ::testing::TestWithParam<SecondNameCase> {};

TEST_P(SecondName, OnlyAGeneratorsBlankNameBecomesNeutro) {
  const SecondNameCase& c = GetParam();
  const std::vector<std::string> zeros(8, "");
  const std::string kind = c.kind;
  CaseFile f(kind == "line"          ? line_record("BARRA1", c.written, {"", "", "", ""})
             : kind == "transformer" ? transformer_record("BARRA1", c.written, "YN", "D ", zeros)
                                     : generator_record("BARRA1", c.written, "YN", zeros));
  if (kind == "line") read_line_record(f.io(), f.data(), 1);
  if (kind == "transformer") read_transformer_record(f.io(), f.data(), 1);
  if (kind == "generator") read_generator_record(f.io(), f.data(), 1);
  EXPECT_EQ(f.data().to_name[1].view(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SecondName,
    ::testing::Values(SecondNameCase{"generator", "      ", "NEUTRO"},
                      SecondNameCase{"generator", "BARRA9", "BARRA9"},
                      SecondNameCase{"generator", " X    ", " X    "},
                      SecondNameCase{"line", "      ", "      "},
                      SecondNameCase{"transformer", "      ", "      "}),
    [](const ::testing::TestParamInfo<SecondNameCase>& p) {
      std::string n = std::string(p.param.kind) + "_" + std::to_string(p.index);
      return n;
    });

TEST(Generator, ShortLineGetsNeutroAndZeros) {
  // A record that stops after the bus name: the rest reads as blanks.
  CaseFile f("BARRA1\n");
  const RecordValues r = read_generator_record(f.io(), f.data(), 1);
  EXPECT_EQ(f.data().to_name[1].view(), "NEUTRO");
  EXPECT_EQ(f.data().conn_from[1].view(), "  ");
  for (float v : r.v) EXPECT_EQ(v, 0.0f);
}

TEST(Names, KeptExactlyAsWritten) {
  // Letter case and leading blanks are part of a name.
  CaseFile f(line_record(" barra", "Barra2", {"", "", "", ""}));
  read_line_record(f.io(), f.data(), 1);
  EXPECT_EQ(f.data().from_name[1].view(), " barra");
  EXPECT_EQ(f.data().to_name[1].view(), "Barra2");
}

// --- Malformed records -----------------------------------------------------

struct BadRecordCase {
  const char* text;
  const char* diagnostic;  // a part of the IoError message
};

void PrintTo(const BadRecordCase& c, std::ostream* os) { *os << "[" << c.text << "]"; }

class BadRecord : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(BadRecord, EndsTheRunNamingLineFieldAndLayout) {
  CaseFile f(GetParam().text);
  try {
    read_line_record(f.io(), f.data(), 1);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().diagnostic), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadRecord,
    ::testing::Values(
        BadRecordCase{"BARRA2BARRA3             0.0600 0.4X00 0.0200 0.1500\n",
                      "T.CCC, línea 1, columnas 32-38 (Xo): '0.4X00' no es un número"},
        BadRecordCase{"BARRA2BARRA3             0.06.0 0.4500 0.0200 0.1500\n",
                      "columnas 25-31 (Ro): '0.06.0' no es un número"},
        BadRecordCase{"BARRA2BARRA3             0.0600\t0.4500\n", "(Xo): '?0.4500' no es un número"},
        // The last line has no line end and stops inside the second value.
        BadRecordCase{"BARRA2BARRA3             0.0600 0.4",
                      "columnas 32-38 (Xo): el archivo termina a mitad del campo"},
        BadRecordCase{"", "T.CCC: el archivo está vacío; falta la línea 1 (datos de una linea)"}));

TEST(BadRecord, LastLineWithoutLineEndCoveringTheLayoutIsRead) {
  // The layout of a line record ends with the two susceptances.
  CaseFile f("BARRA2BARRA3             0.0600 0.4500 0.0200 0.1500 0.0300 0.0200");
  const RecordValues r = read_line_record(f.io(), f.data(), 1);
  EXPECT_EQ(r.v[3], 0.15f);
  EXPECT_EQ(f.data().b0[1], 0.02f);
}

}  // namespace
}  // namespace kestro::testing
