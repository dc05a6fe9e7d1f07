// The record engine: how a layout is worked through over its items, READ of
// whole lines, the units and their files, and the diagnostics that end a
// run.  Most tests use the engine with the program's units declared; one
// gives it units of its own.
#include "io/record_io.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io_test_support.h"
#include "study/program_io.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

std::vector<Value> ints(std::initializer_list<std::int32_t> v) {
  std::vector<Value> values;
  for (const std::int32_t x : v) values.push_back(Value::integer(x));
  return values;
}

// ---------------------------------------------------------------------------
// Traversal: the records that one WRITE makes of a layout and its items.

struct Traversal {
  const char* what;
  const char* layout;
  std::vector<Value> values;
  std::string expected;
};

void PrintTo(const Traversal& t, std::ostream* os) { *os << t.what; }

class Traverse : public ::testing::TestWithParam<Traversal> {};

TEST_P(Traverse, WritesTheRecords) {
  const Traversal& t = GetParam();
  EXPECT_EQ(screen_of({{t.layout, t.values}}), t.expected) << t.layout;
}

const std::string k70 = std::string(4, ' ') + std::string(70, '-');
const std::string kTitle = "TITULO  10" + std::string(62, ' ');

INSTANTIATE_TEST_SUITE_P(
    Records, Traverse,
    ::testing::Values(
        Traversal{"a rule from column 5", "(T5,70('-'))", {}, records({k70})},
        Traversal{"a character field keeps its trailing blanks", "(5X,A72)",
                  {Value::chars(kTitle)}, records({"     " + kTitle})},
        Traversal{"X at the end writes no blanks", "('a',5X)", {}, records({"a"})},
        Traversal{"T past the end writes no blanks", "('a',T20)", {}, records({"a"})},
        Traversal{"T to the left keeps the longer record", "(T20,'a',T5)", {},
                  records({std::string(19, ' ') + "a"})},
        Traversal{"T to the left overwrites", "(T10,'x',T3,'ab')", {}, records({"  ab     x"})},
        Traversal{"blanks passed over before a later field", "(T5,I2,3X,I1)", ints({7, 8}),
                  records({"     7   8"})},
        Traversal{"output stops at the first field without an item", "(I3,' units',I3,' more')",
                  ints({1}), records({"  1 units"})},
        Traversal{"no items: the texts before the first field", "(' head',I3,' tail')", {},
                  records({" head"})},
        Traversal{"no items and a field first: an empty record", "(I3)", {}, records({""})},
        Traversal{"items exhausted: texts run on to the final parenthesis", "(I3,' tail')",
                  ints({1}), records({"  1 tail"})},
        Traversal{"items exhausted before a slash", "(I3,/)", ints({1}), records({"  1", ""})},
        Traversal{"a leading slash gives an empty line", "(/,'a')", {}, records({"", "a"})},
        Traversal{"a trailing slash gives an empty line", "('a',/)", {}, records({"a", ""})},
        Traversal{"a slash alone gives two empty lines", "(/)", {}, records({"", ""})},
        Traversal{"reversion without a group: the whole layout", "(I2,'e')", ints({1, 2, 3}),
                  records({" 1e", " 2e", " 3e"})},
        Traversal{"reversion to the last outer group with its count", "(I3,2(1X,I2))",
                  ints({1, 2, 3, 4, 5, 6, 7}), records({"  1  2  3", "  4  5", "  6  7"})},
        Traversal{"reversion to the outer group, not the inner", "(I2,(I3,(I1)),'e')",
                  ints({1, 2, 3, 4, 5}), records({" 1  23e", "  45e"})},
        Traversal{"reversion does not repeat the moves before the group", "(T5,2X,2(1X,I2))",
                  ints({1, 2, 3, 4}), records({"        1  2", "  3  4"})},
        Traversal{"reversion to a built matrix row", "(I3, 2(1X,F8.4))",
                  {Value::integer(1), Value::real(1.0f), Value::real(-2.5f), Value::real(0.25f)},
                  records({"  1   1.0000  -2.5000", "   0.2500"})},
        Traversal{"nH and doubled apostrophes", "(3HABC,2X,1H',' it''s')", {},
                  records({"ABC  ' it's"})},
        Traversal{"n('text')", "(3('ab'),2('-',1X),'|')", {}, records({"ababab- - |"})},
        Traversal{"code page 850 bytes pass unchanged", "(T6,'N\xA3mero',A3)",
                  {Value::chars("\xA1\xA2")}, records({"     N\xA3mero \xA1\xA2"})}));

TEST(Write, TheBuiltTwentyFiveBusRowIs228Characters) {
  std::vector<Value> row = {Value::integer(25)};
  for (int j = 0; j < 25; ++j) row.push_back(Value::real(-1234.5f));
  const std::string out = screen_of({{"(I3,25(1X,F8.4))", row}});
  ASSERT_EQ(out.size(), 228 + kEnd.size());
  EXPECT_EQ(out.substr(0, 21), " 25 ******** ********");
}

TEST(Write, DollarLeavesTheRecordOpenAndTheNextWriteFollowsOnTheSameLine) {
  Console c;
  c.io.write(UNIT_SCREEN, Layout("(T5,'Falla tipo: ',$)"));
  // The prompt is visible at once, before anything asks for input.
  EXPECT_EQ(c.screen.str(), "    Falla tipo: ");
  // The next WRITE counts its columns from 1 again, after the prompt.
  c.io.write(UNIT_SCREEN, Layout("(T3,A1)"), {out(std::string_view("4"))});
  EXPECT_EQ(c.shown(), "    Falla tipo:   4" + std::string(kEnd));
}

// A keyboard with nothing typed ahead, as a terminal is: it hands over its
// lines in pieces, each only when asked for, and notes what the screen shows
// at that moment, when the user would be waiting to type (and what the
// report file holds then, when it is given one).
class WaitingKeyboard : public std::streambuf {
 public:
  WaitingKeyboard(std::vector<std::string> pieces, const std::ostringstream& screen,
                  std::filesystem::path report = {})
      : pieces_(std::move(pieces)), screen_(screen), report_(std::move(report)) {}
  std::vector<std::string> shown_when_asked;
  std::vector<std::string> report_when_asked;

 protected:
  int_type underflow() override {
    if (next_ == pieces_.size()) return traits_type::eof();
    shown_when_asked.push_back(screen_.str());
    if (!report_.empty()) report_when_asked.push_back(read_file(report_));
    std::string& piece = pieces_[next_++];
    setg(piece.data(), piece.data(), piece.data() + piece.size());
    return traits_type::to_int_type(piece[0]);
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t next_ = 0;
  const std::ostringstream& screen_;
  std::filesystem::path report_;
};

TEST(Write, AReadThatWaitsForTheUserShowsEverythingWrittenBefore) {
  std::ostringstream screen;
  WaitingKeyboard keys({"s\n", "4", "2\n"}, screen);
  std::istream keyboard(&keys);
  ProgramIo io(keyboard, screen);
  io.write(UNIT_SCREEN, Layout("('Desea seguir?')"));
  Chars<1> answer{};
  io.read(UNIT_KEYBOARD, Layout("(A1)"), {in(answer)});  // no explicit flush
  io.write(UNIT_SCREEN, Layout("(/,'Falla tipo: ',$)"));
  std::int32_t type = 0;
  // The answer comes in two pieces: the screen is shown before each wait.
  io.read(UNIT_KEYBOARD, Layout("(I2)"), {in(type)});
  EXPECT_EQ(type, 42);
  const std::string all = records({"Desea seguir?", ""}) + "Falla tipo: ";
  EXPECT_EQ(keys.shown_when_asked,
            (std::vector<std::string>{records({"Desea seguir?"}), all, all}));
}

// Answers piped or typed ahead are taken without waiting: the screen's
// text then goes out with what follows, at the latest when the keyboard has
// nothing more to give at once, and the diagnostics still name the
// question each answer was given to.
TEST(Write, AnswersAheadLetTheScreenGoOutInOnePiece) {
  Console c{"s\nx\n"};
  std::ostringstream errors;
  c.io.set_diagnostics(errors, true, "kestro: ");
  c.io.write(UNIT_SCREEN, Layout("(T5,'Desea seguir? ',$)"));
  Chars<1> answer{};
  c.io.read(UNIT_KEYBOARD, Layout("(A1)"), {in(answer)});
  c.io.write(UNIT_SCREEN, Layout("(/,T5,'Falla tipo: ',$)"));
  EXPECT_EQ(c.screen.str(), "");
  std::int32_t type = 0;
  EXPECT_EQ(io_error_of([&] { c.io.read(UNIT_KEYBOARD, Layout("(I2)"), {in(type)}); }),
            "teclado, línea 2, respuesta a \"Falla tipo:\": 'x' no es un número entero");
  EXPECT_EQ(c.screen.str(), "");
  // The answers are used up: the question is shown before the program waits.
  c.io.write(UNIT_SCREEN, Layout("(/,T5,'Otra? ',$)"));
  const std::string shown = records({"    Desea seguir? ", "    Falla tipo: "}) + "    Otra? ";
  EXPECT_EQ(c.screen.str(), shown);
  EXPECT_FALSE(c.io.read_if_any(UNIT_KEYBOARD, Layout("(A1)"), {in(answer)}));
  EXPECT_EQ(c.screen.str(), shown);
}

TEST(Write, ListDirected) {
  Console c;
  c.io.write_list(UNIT_SCREEN, "ERROR: EL NOMBRE DEL ARCHIVO FUENTE");
  c.io.write_list(UNIT_SCREEN);
  EXPECT_EQ(c.shown(), records({" ERROR: EL NOMBRE DEL ARCHIVO FUENTE", ""}));
}

TEST(Write, AnInternalWriteOfNothingLeavesTheBufferBlank) {
  // A layout that writes no character (a "$" and a field without an item):
  // the buffer is blank, its record empty.
  Console c;
  Chars<8> buffer{};
  c.io.write_internal(buffer, Layout("(,27$AX)"), {});
  EXPECT_EQ(buffer.view(), std::string(8, ' '));
}

TEST(Write, InternalWriteFillsTheBufferWithBlanks) {
  Console c;
  Chars<50> buffer{};
  c.io.write_internal(buffer, Layout("(4H(4X,,I2,8H(3X,A6)))"), {out(std::int32_t{3})});
  EXPECT_EQ(buffer.view(), "(4X, 3(3X,A6))" + std::string(36, ' '));
  // The buffer is a layout like any other, its blanks included.
  const Layout built(buffer.view());
  c.io.write(UNIT_SCREEN, built, {out(std::string_view("BARRA1")), out(std::string_view("B2"))});
  EXPECT_EQ(c.shown(), records({"       BARRA1       B2"}));
}

TEST(Write, InternalWriteOfMoreThanOneRecordIsRefused) {
  Console c;
  Chars<10> buffer{};
  EXPECT_THROW(c.io.write_internal(buffer, Layout("('a',/,'b')"), {}), LayoutError);
  EXPECT_THROW(c.io.write_internal(buffer, Layout("('eleven char')"), {}), LayoutError);
  // A "$" leaves no line end behind, and none of the text is lost.
  c.io.write_internal(buffer, Layout("('prompt',$)"), {});
  EXPECT_EQ(buffer.view(), "prompt    ");
}

TEST(Write, ItemsThatDoNotSuitTheLayoutAreRefused) {
  Console c;
  EXPECT_THROW(c.io.write(UNIT_SCREEN, Layout("(F7.2)"), {out(std::int32_t{1})}), LayoutError);
  EXPECT_THROW(c.io.write(UNIT_SCREEN, Layout("(I3)"), {out(1.0f)}), LayoutError);
  EXPECT_THROW(c.io.write(UNIT_SCREEN, Layout("(A6)"), {out(1.0f)}), LayoutError);
  // A layout without fields cannot take an item, however often it is run.
  EXPECT_THROW(c.io.write(UNIT_SCREEN, Layout("(T5,70('-'))"), {out(std::int32_t{1})}), LayoutError);
  EXPECT_THROW(c.io.write(UNIT_CASE, Layout("('x')")), UnitMisuse);    // not an output unit
  EXPECT_THROW(c.io.write(UNIT_REPORT, Layout("('x')")), UnitMisuse);  // not open
}

TEST(Write, ARefusedItemKeepsTheRecordsCompletedBeforeIt) {
  // Three records, the third of them wrong: the first two stay whole, with
  // their line ends, and nothing of the third is written.
  Console c;
  c.io.write(UNIT_SCREEN, Layout("('x')"));
  EXPECT_THROW(c.io.write(UNIT_SCREEN, Layout("(I3,' a',/,F5.1,' b',/,'c',I2)"),
                          {out(std::int32_t{1}), out(2.5f), out(3.0f)}),
               LayoutError);
  EXPECT_EQ(c.shown(), records({"x", "  1 a", "  2.5 b"}));
}

// ---------------------------------------------------------------------------
// READ of whole lines.

TEST(Read, OneLetterAnswers) {
  Console c{"si\n\nN\r\n"};
  const Layout a1("(A1)");
  Chars<1> answer{};
  for (const char* expected : {"s", " ", "N"}) {
    c.io.read(UNIT_KEYBOARD, a1, {in(answer)});
    EXPECT_EQ(answer.view(), expected);
  }
}

TEST(Read, AShortLineReadsAsPaddedWithBlanks) {
  // Ends after column 24: two names, then four fields beyond the line.
  Console c{"BARRA1BARRA2     ZZZZZZZ\n"};
  Chars<6> from{}, to{};
  float v[4] = {1, 1, 1, 1};
  c.io.read(UNIT_KEYBOARD, Layout("(2A6,12X,4F7.4)"), {in(from), in(to), in(v[0]), in(v[1]), in(v[2]), in(v[3])});
  EXPECT_EQ(from.view(), "BARRA1");
  EXPECT_EQ(to.view(), "BARRA2");
  for (const float x : v) EXPECT_EQ(x, 0.0f);
}

TEST(Read, ANumericFieldCutByTheLineEndKeepsItsDigits) {
  Console c{"  12\n1234567\n"};
  std::int32_t n = 0;
  float x = 0;
  c.io.read(UNIT_KEYBOARD, Layout("(I6)"), {in(n)});
  EXPECT_EQ(n, 12);
  c.io.read(UNIT_KEYBOARD, Layout("(F5.2)"), {in(x)});  // the rest of the line is ignored
  EXPECT_EQ(x, 123.45f);
}

TEST(Read, CharacterFieldsTakeTheirColumnsExactly) {
  Console c{"  B \xA3 x\nABCDEFGH\nABCDEFGH\n"};
  Chars<6> name{};
  c.io.read(UNIT_KEYBOARD, Layout("(A6)"), {in(name)});
  EXPECT_EQ(name.view(), "  B \xA3 ");
  Chars<2> shorter{};  // an item shorter than the field gets its rightmost columns
  c.io.read(UNIT_KEYBOARD, Layout("(A6)"), {in(shorter)});
  EXPECT_EQ(shorter.view(), "EF");
  Chars<6> longer{};  // a longer one gets the columns, then blanks
  c.io.read(UNIT_KEYBOARD, Layout("(2X,A3)"), {in(longer)});
  EXPECT_EQ(longer.view(), "CDE   ");
}

TEST(Read, ACarriageReturnBeforeTheLineEndNeverReachesAField) {
  Console c{"EJEMPLO\r\n    12\r\n  1.5\r\n\r\n"};
  Chars<80> name{};
  std::int32_t n = 0;
  float x = 0;
  Chars<1> answer{};
  c.io.read(UNIT_KEYBOARD, Layout("(A80)"), {in(name)});
  EXPECT_EQ(name.trimmed_length(), 7u);
  c.io.read(UNIT_KEYBOARD, Layout("(I6)"), {in(n)});
  EXPECT_EQ(n, 12);
  c.io.read(UNIT_KEYBOARD, Layout("(F7.4)"), {in(x)});
  EXPECT_EQ(x, 1.5f);
  c.io.read(UNIT_KEYBOARD, Layout("(A1)"), {in(answer)});
  EXPECT_EQ(answer.view(), " ");
}

TEST(Read, TheLastLineWithoutALineEnd) {
  const Layout header("(2A6,12X,4F7.4)");
  Chars<6> a{}, b{};
  float v[4] = {};
  const auto items = [&] { return std::vector<InItem>{in(a), in(b), in(v[0]), in(v[1]), in(v[2]), in(v[3])}; };
  {  // covering every column of its layout: read like any other line
    Console c{"BARRA1BARRA2             0.1000 0.2000 0.3000 0.4000"};
    read_items(c.io, UNIT_KEYBOARD, header, items());
    EXPECT_EQ(v[3], 0.4f);
  }
  {  // shorter: the end of the input inside field 3
    Console c{"BARRA1BARRA2"};
    EXPECT_EQ(io_error_of([&] { read_items(c.io, UNIT_KEYBOARD, header, items()); }),
              "teclado, línea 1: la respuesta termina sin fin de línea");
  }
}

TEST(Read, ReversionTakesTheNextLine) {
  Console c{"  1  2\n  3  4\n"};
  std::int32_t n[4] = {};
  c.io.read(UNIT_KEYBOARD, Layout("(2I3)"), {in(n[0]), in(n[1]), in(n[2]), in(n[3])});
  EXPECT_EQ(n[3], 4);
}

// A number field with blanks between its characters is read with the
// blanks left out, and a READ that asks is told its line, columns, item and
// text; a character field is taken as it stands.
TEST(Read, NumberFieldsWithBlanksInsideAreReadAndTold) {
  Console c{"A B1 2  1.5  \nXY 1200.0 344\n"};
  Chars<2> a1{}, a2{};
  std::int32_t n1 = 0, n2 = 0;
  float x1 = 0, x2 = 0;
  const std::string_view names[] = {"A", "N", "X"};
  SpacedFields spaced;
  c.io.read(UNIT_KEYBOARD, Layout("(A3,I3,F7.4)"),
            {in(a1), in(n1), in(x1), in(a2), in(n2), in(x2)}, FieldNames{"", names}, spaced);
  EXPECT_EQ(n1, 12);
  EXPECT_EQ(x1, 1.5f);
  EXPECT_EQ(n2, 120);
  EXPECT_EQ(x2, 0.0344f);
  ASSERT_EQ(spaced.size(), 2u);
  EXPECT_EQ(spaced[0].line, 1);
  EXPECT_EQ(spaced[0].column, 3u);
  EXPECT_EQ(spaced[0].width, 3u);
  EXPECT_EQ(spaced[0].item, 1u);
  EXPECT_EQ(spaced[0].text, "1 2");
  EXPECT_EQ(spaced[1].line, 2);
  EXPECT_EQ(spaced[1].column, 6u);
  EXPECT_EQ(spaced[1].width, 7u);
  EXPECT_EQ(spaced[1].item, 5u);
  EXPECT_EQ(spaced[1].text, "0.0 344");
}

TEST(Read, ItemsThatDoNotSuitTheLayoutAreRefused) {
  Console c{"1\n1\n"};
  std::int32_t n = 0;
  Chars<1> a{};
  EXPECT_THROW(c.io.read(UNIT_KEYBOARD, Layout("(A1)"), {in(n)}), LayoutError);
  EXPECT_THROW(c.io.read(UNIT_KEYBOARD, Layout("(I1)"), {in(a)}), LayoutError);
  EXPECT_THROW(c.io.read(UNIT_CASE, Layout("(I1)"), {in(n)}), UnitMisuse);  // not open
}

// ---------------------------------------------------------------------------
// Diagnostics that end the run.

TEST(Diagnostic, NamesTheFileTheLineTheFieldAndTheLayout) {
  TempDir dir;
  write_file(dir / "EJEMPLO.CCC", "1\n2\n3\n4\n5\nBARRA1BARRA2            0.x000 0.2000\n");
  Console c{{}, dir.path().string()};
  RecordIo& io = c.io;
  ASSERT_TRUE(io.open_old(UNIT_CASE, "EJEMPLO.CCC"));
  Chars<80> line{};
  for (int k = 0; k < 5; ++k) io.read(UNIT_CASE, Layout("(A80)"), {in(line)});
  Chars<6> a{}, b{};
  float v[4] = {};
  // The field by the name its reader gives it, the value without its blanks.
  constexpr std::string_view names[] = {"BARRA INICIAL", "BARRA FINAL", "Ro", "Xo", "R1", "X1"};
  const FieldNames line_names{"datos de una linea", names};
  EXPECT_EQ(io_error_of([&] {
              io.read(UNIT_CASE, Layout("(2A6,12X,4F7.4)"),
                      {in(a), in(b), in(v[0]), in(v[1]), in(v[2]), in(v[3])}, line_names);
            }),
            "EJEMPLO.CCC, línea 6, columnas 25-31 (Ro): '0.x000' no es un número");
  // Without names, by its number; and the end of the file names the line
  // that is missing and what it should hold.
  ASSERT_TRUE(io.open_old(UNIT_CASE, "EJEMPLO.CCC"));
  for (int k = 0; k < 5; ++k) io.read(UNIT_CASE, Layout("(A80)"), {in(line)});
  EXPECT_EQ(io_error_of([&] {
              io.read(UNIT_CASE, Layout("(2A6,12X,4F7.4)"),
                      {in(a), in(b), in(v[0]), in(v[1]), in(v[2]), in(v[3])});
            }),
            "EJEMPLO.CCC, línea 6, columnas 25-31 (campo 3): '0.x000' no es un número");
  EXPECT_EQ(io_error_of([&] {
              io.read(UNIT_CASE, Layout("(2A6,12X,4F7.4)"),
                      {in(a), in(b), in(v[0]), in(v[1]), in(v[2]), in(v[3])}, line_names);
            }),
            "EJEMPLO.CCC: el archivo termina en la línea 6; falta la línea 7 (datos de una "
            "linea)");
}

// A keyboard diagnostic names the question shown when the answer was
// asked for; the diagnostic itself starts a line of its own after a prompt.
TEST(Diagnostic, TheKeyboardNamesTheQuestion) {
  Console c{"abc\n"};
  std::ostringstream errors;
  c.io.set_diagnostics(errors, true, "kestro: ");
  c.io.write(UNIT_SCREEN, Layout("(/,T20,'Ingrese la resistencia de la falla : ',$)"));
  std::int32_t n = 0;
  const std::string bad = io_error_of([&] { c.io.read(UNIT_KEYBOARD, Layout("(I5)"), {in(n)}); });
  EXPECT_EQ(bad,
            "teclado, línea 1, respuesta a \"Ingrese la resistencia de la falla :\": 'abc' no es "
            "un número entero");
  c.io.write(UNIT_SCREEN, Layout("(T20,'Falla tipo: ',$)"));
  const std::string end = io_error_of([&] { c.io.read_line(UNIT_KEYBOARD); });
  EXPECT_EQ(end, "teclado: las respuestas terminan en la línea 1; falta la respuesta a \"Falla tipo:\"");
  c.io.diagnose(end);
  EXPECT_EQ(errors.str(), "\nkestro: " + end + "\n");
  // With no prompt pending, no empty line; text beyond ASCII as plain ASCII
  // for an error stream that is no UTF-8 terminal.
  std::ostringstream plain;
  c.io.set_diagnostics(plain, false, "");
  c.io.write(UNIT_SCREEN, Layout("('listo')"));
  c.io.diagnose("l\xC3\xADnea");
  EXPECT_EQ(plain.str(), "linea\n");
}

// Whether the screen is shown at every prompt (a keyboard that waits for
// the user) or later in one piece (answers ahead), a diagnostic names the
// same question: the last line with text written before the answer was
// asked for, blank lines after it passed over, and a line continued after
// an answered prompt counted from where the prompt ended.
TEST(Diagnostic, TheQuestionIsTheSameWithAnswersAhead) {
  const auto messages = [](bool ahead) {
    std::ostringstream screen;
    WaitingKeyboard keys({"1\n", "2\n", "x\n"}, screen);
    std::istream waiting(&keys);
    std::istringstream typed("1\n2\nx\n");
    ProgramIo io(ahead ? static_cast<std::istream&>(typed) : waiting, screen);
    std::int32_t n = 0;
    io.write(UNIT_SCREEN, Layout("(T5,'Primera? ',$)"));
    io.read(UNIT_KEYBOARD, Layout("(I2)"), {in(n)});
    io.write(UNIT_SCREEN, Layout("(T3,'Segunda? ',$)"));
    io.read(UNIT_KEYBOARD, Layout("(I2)"), {in(n)});
    io.write(UNIT_SCREEN, Layout("(/,T5,'Tercera',/,T5,'pregunta? ',/,/)"));
    std::vector<std::string> said;
    said.push_back(io_error_of([&] { io.read(UNIT_KEYBOARD, Layout("(I2)"), {in(n)}); }));
    io.write(UNIT_SCREEN, Layout("(T5,'Ultima? ',/,'  ')"));
    said.push_back(io_error_of([&] { io.read_line(UNIT_KEYBOARD); }));
    return said;
  };
  const std::vector<std::string> expected = {
      "teclado, línea 3, respuesta a \"pregunta?\": 'x' no es un número entero",
      "teclado: las respuestas terminan en la línea 3; falta la respuesta a \"Ultima?\""};
  EXPECT_EQ(messages(false), expected);
  EXPECT_EQ(messages(true), expected);
}

TEST(Diagnostic, Messages) {
  struct Case {
    const char* input;
    const char* layout;
    const char* message;
  };
  const Case cases[] = {
      {"", "(A1)", "teclado: no hay ninguna respuesta"},
      {"  1.5\n", "(I6)", "teclado, línea 1: '1.5' no es un número entero"},
      // Code page 850 shown as UTF-8, control bytes as '?'.
      {"\xA3\n", "(I6)", "teclado, línea 1: '\xC3\xBA' no es un número entero"},
      {"\t1\n", "(I6)", "teclado, línea 1: '?1' no es un número entero"},
      {"99999999999\n", "(I11)", "teclado, línea 1: '99999999999' es un número demasiado grande"},
      {" 1.5E\n", "(F6.2)", "teclado, línea 1: '1.5E' tiene un exponente sin cifras"},
  };
  for (const Case& c : cases) {
    Console con{c.input};
    std::int32_t n = 0;
    float x = 0.0f;
    Chars<1> a{};
    const Layout layout(c.layout);
    EXPECT_EQ(io_error_of([&] {
                if (layout.ops()[0].kind == OpKind::kA) {
                  con.io.read(UNIT_KEYBOARD, layout, {in(a)});
                } else if (layout.ops()[0].kind == OpKind::kF) {
                  con.io.read(UNIT_KEYBOARD, layout, {in(x)});
                } else {
                  con.io.read(UNIT_KEYBOARD, layout, {in(n)});
                }
              }),
              c.message);
  }
  // The end of the keyboard after some lines.
  Console con{"s\nn\n"};
  Chars<1> a{};
  con.io.read(UNIT_KEYBOARD, Layout("(A1)"), {in(a)});
  con.io.read(UNIT_KEYBOARD, Layout("(A1)"), {in(a)});
  EXPECT_EQ(io_error_of([&] { con.io.read(UNIT_KEYBOARD, Layout("(A1)"), {in(a)}); }),
            "teclado: las respuestas terminan en la línea 2");
}

// ---------------------------------------------------------------------------
// Units and files.

TEST(Units, OpenOldTellsWhetherTheCaseFileCanBeRead) {
  TempDir dir;
  write_file(dir / "A.CCC", "x\n");
  std::filesystem::create_directory(dir / "D.CCC");
  Console c{{}, dir.path().string()};
  RecordIo& io = c.io;
  EXPECT_FALSE(io.open_old(UNIT_CASE, "MISSING.CCC"));
  EXPECT_FALSE(io.open_old(UNIT_CASE, "D.CCC"));  // a directory is no case file
  EXPECT_FALSE(io.open_old(UNIT_CASE, ""));
  ASSERT_TRUE(io.open_old(UNIT_CASE, "A.CCC"));
  Chars<1> x{};
  io.read(UNIT_CASE, Layout("(A1)"), {in(x)});
  EXPECT_EQ(x.view(), "x");
  // The name of a fixed field loses its trailing blanks, not its leading ones.
  EXPECT_EQ(file_name_of("  A.CCC   "), "  A.CCC");
}

TEST(Units, ANewReportLeavesNoTraceOfAnOlderLongerOne) {
  TempDir dir;
  write_file(dir / "R.SAL", std::string(5000, 'o') + "\nold report\n");
  {
    Console c{{}, dir.path().string()};
    RecordIo& io = c.io;
    io.open_new(UNIT_REPORT, "R.SAL");
    io.write(UNIT_REPORT, Layout("('new',/,T3,A2)"), {out(std::string_view("\xA3\xA2"))});
    io.close(UNIT_REPORT);
  }
  EXPECT_EQ(read_file(dir / "R.SAL"), records({"new", "  \xA3\xA2"}));
}

// Whenever the program waits for an answer, the report holds everything
// written before, so that a run ended there keeps it; from the first
// question on, nothing of an older, longer report is left after this run's
// text.  Text written while answers are already waiting goes out later, in
// full blocks.
TEST(Units, TheReportHoldsAllItsTextWheneverTheKeyboardWaits) {
  TempDir dir;
  const std::filesystem::path report = dir / "R.SAL";
  write_file(report, std::string(5000, 'o') + "\nold report\n");
  std::ostringstream screen;
  // The second and third answers are typed ahead together with the first
  // letter of the fourth; its line end comes only after a wait.
  WaitingKeyboard keys({"s\n", "s\ns\nx", "\n"}, screen, report);
  std::istream keyboard(&keys);
  ProgramIo io(keyboard, screen, false, dir.path().string());
  io.open_new(UNIT_REPORT, "R.SAL");
  Chars<1> answer{};
  const auto write_and_ask = [&](const char* text) {
    io.write(UNIT_REPORT, Layout(text));
    io.read(UNIT_KEYBOARD, Layout("(A1)"), {in(answer)});
  };
  write_and_ask("('uno')");
  write_and_ask("('dos')");
  write_and_ask("('tres')");  // its answer is waiting
  EXPECT_EQ(read_file(report), records({"uno", "dos"}));  // no older text after it
  write_and_ask("('cuatro')");
  EXPECT_EQ(keys.report_when_asked,
            (std::vector<std::string>{records({"uno"}), records({"uno", "dos"}),
                                      records({"uno", "dos", "tres", "cuatro"})}));
  io.close(UNIT_REPORT);
  EXPECT_EQ(read_file(report), records({"uno", "dos", "tres", "cuatro"}));
}

// A prompt left open on the screen is a prompt like a READ: the older,
// longer report is cut at this run's text there, even with the answer
// waiting.
TEST(Units, APromptOnTheScreenCutsAnOlderReport) {
  TempDir dir;
  const std::filesystem::path report = dir / "R.SAL";
  write_file(report, std::string(5000, 'o') + "\nold report\n");
  Console c{"s\n", dir.path().string()};
  c.io.open_new(UNIT_REPORT, "R.SAL");
  c.io.write(UNIT_REPORT, Layout("('uno')"));
  c.io.write(UNIT_SCREEN, Layout("('Desea seguir? ',$)"));
  EXPECT_EQ(read_file(report), records({"uno"}));
  EXPECT_EQ(c.screen.str(), "");  // the answer is waiting: nobody is shown the prompt yet
}

TEST(Units, CloseOfAUnitThatIsNotOpenDoesNothing) {
  Console c;
  RecordIo& io = c.io;
  EXPECT_NO_THROW(io.close(UNIT_CASE));
  EXPECT_NO_THROW(io.close(UNIT_REPORT));
  EXPECT_NO_THROW(io.close(UNIT_REPORT));
  EXPECT_NO_THROW(io.close_all());
  EXPECT_EQ(c.screen.str(), "");
}

TEST(Units, AReportThatCannotBeCreatedEndsTheRun) {
  TempDir dir;
  std::filesystem::create_directory(dir / "X.SAL");
  Console c{{}, dir.path().string()};
  RecordIo& io = c.io;
  const std::string error = io_error_of([&] { io.open_new(UNIT_REPORT, "X.SAL"); });
  EXPECT_EQ(error, "no se puede crear el archivo de resultados X.SAL: es una carpeta");
  EXPECT_THROW(io.open_new(UNIT_REPORT, "NO/SUCH/DIR.SAL"), IoError);
}

TEST(Units, AFailedWriteEndsTheRun) {
  Console c;
  RecordIo& io = c.io;
  c.screen.setstate(std::ios::badbit);
  // A prompt is handed over at once.
  const std::string error = io_error_of([&] { io.write(UNIT_SCREEN, Layout("('prompt',$)")); });
  EXPECT_EQ(error.rfind("no se puede escribir en la pantalla: ", 0), 0u) << error;
#ifdef __linux__
  // A full disk: the records reach the file when the report is closed.
  io.open_new(UNIT_REPORT, "/dev/full");
  io.write(UNIT_REPORT, Layout("('line')"));
  const std::string full = io_error_of([&] { io.close(UNIT_REPORT); });
  EXPECT_EQ(full, "no se puede escribir el archivo de resultados /dev/full: no queda espacio en el disco");
  EXPECT_NO_THROW(io.close(UNIT_REPORT));  // closed all the same
#endif
}

// The engine serves the units it is given: their numbers, roles and names,
// the page that clears the console, and a file kept current at prompts
// only when it is declared so.
TEST(Units, TheEngineServesTheUnitsItIsDeclared) {
  const UnitDeclaration units[] = {
      {.number = 1, .role = UnitRole::kConsoleInput, .name = "the terminal"},
      {.number = 2, .role = UnitRole::kConsoleOutput, .name = "the display", .page_lines = 3},
      {.number = 4, .role = UnitRole::kInputFile, .name = "the data file"},
      {.number = 7, .role = UnitRole::kOutputFile, .name = "the log"},
      {.number = 8,
       .role = UnitRole::kOutputFile,
       .name = "the journal",
       .kept_current_at_prompts = true},
  };
  TempDir dir;
  std::filesystem::create_directory(dir / "D");
  std::istringstream terminal("x\n");
  std::ostringstream display;
  RecordIo io(units, terminal, display, false, dir.path().string());
  io.clear_screen();
  io.flush_screen();
  EXPECT_EQ(display.str(), records({"", "", ""}));

  io.open_new(7, "LOG");
  io.open_new(8, "JOURNAL");
  io.write(7, Layout("('logged')"));
  io.write(8, Layout("('noted')"));
  Chars<1> a{};
  io.read(1, Layout("(A1)"), {in(a)});
  // The terminal has no second answer: the program would wait for it.
  EXPECT_EQ(io_error_of([&] { io.read(1, Layout("(A1)"), {in(a)}); }),
            "the terminal: las respuestas terminan en la línea 1");
  EXPECT_EQ(read_file(dir / "LOG"), "");  // still in the engine's buffer
  EXPECT_EQ(read_file(dir / "JOURNAL"), records({"noted"}));
  const std::string error = io_error_of([&] { io.open_new(7, "D"); });
  EXPECT_EQ(error.rfind("no se puede crear the log D", 0), 0u) << error;
  EXPECT_THROW(io.open_old(7, "LOG"), UnitMisuse);  // not an input file
  EXPECT_THROW(io.open_new(4, "X"), UnitMisuse);    // not an output file
  EXPECT_THROW(io.write(5, Layout("('x')")), UnitMisuse);  // not declared
  EXPECT_THROW(io.read(2, Layout("(A1)"), {in(a)}), UnitMisuse);

  const UnitDeclaration twice[] = {{.number = 3, .role = UnitRole::kOutputFile, .name = "a"},
                            {.number = 3, .role = UnitRole::kInputFile, .name = "b"}};
  EXPECT_THROW(RecordIo(twice, terminal, display), UnitMisuse);
}

}  // namespace
}  // namespace kestro::testing
