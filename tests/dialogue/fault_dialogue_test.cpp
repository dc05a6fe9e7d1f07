#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "dialogue/fault_dialogue.h"
#include "fault/fault_computation.h"
#include "fault_fixtures.h"
#include "io_test_support.h"
#include "study/program_io.h"

namespace kestro {
namespace {

// The fault dialogue on a keyboard of prepared answers.
using Dialogue = testing::Console;

std::string blanks(std::size_t n) { return std::string(n, ' '); }
std::string cleared() { return std::string(25, '\n'); }
const std::string kBusPrompt = blanks(19) + "Ingrese el NOMBRE de la barra a fallar: ";

// A name typed in lower case is refused; after the key the question comes
// again with the names of the case nearest to it (BARRA3 differs only in
// letter case, the other two in one more character, in the order of their
// numbers), the next name is taken and the rest of the questions follow,
// every byte in its column.
TEST(FaultDialogue, ScreenOfAWrongThenARightBusName) {
  auto data = testing::prepared_example();
  auto fault_spec = std::make_unique<FaultSpec>();
  auto results = std::make_unique<FaultResults>();
  Dialogue d("barra3\n\nBARRA3\n0\n0\n4\n");
  analyse_fault(d.io, *data, *fault_spec, *results);

  const std::string want =
      cleared() + kBusPrompt + "\n" +                                    //
      blanks(24) + "LA BARRA SELECCIONADA NO EXISTE\n" +                 //
      blanks(19) + "PRESIONES CUALQUIER TECLA PARA CONTINUAR\n" +        //
      cleared() + "\n" +                                                 //
      blanks(24) + "BARRAS DEL CASO MAS PARECIDAS A 'barra3':\n" +       //
      blanks(24) + "'BARRA3'  'BARRA1'  'BARRA2'\n" +                    //
      blanks(24) + "CUENTAN LAS MAYUSCULAS Y LOS BLANCOS DEL COMIENZO\n\n" +
      kBusPrompt + "\n\n" +                                              //
      blanks(19) + "Ingrese la resistencia de la falla : \n\n" +         //
      blanks(19) + "Ingrese la reactancia de la falla  : \n\n" +         //
      blanks(19) + "Ingrese el tipo de falla a calcular:\n\n\n" +        //
      blanks(31) + "1. Falla Trifasica\n" +                              //
      blanks(31) + "2. Falla Bifasica\n" +                               //
      blanks(31) + "3. Falla Bifasica\n" +                               //
      blanks(34) + "a tierra.\n" +                                       //
      blanks(31) + "4. Falla Monofasica\n\n" +                           //
      blanks(19) + "Falla tipo: \n\n" +                                  //
      blanks(9) + "Aguarde, se estan efectuando los calculos solicitados\n";
  EXPECT_EQ(d.shown(), want);
  EXPECT_EQ(fault_spec->fault_bus, 3);
  EXPECT_EQ(fault_spec->fault_type, 4);
  EXPECT_EQ(fault_spec->fault_r, 0.0f);
  EXPECT_EQ(fault_spec->fault_x, 0.0f);
  // The computation ran: a ground fault at BARRA3 of about 0.728 pu.
  EXPECT_NEAR(std::hypot(results->fault_i1.re, results->fault_i1.im), 0.728, 0.001);
}

struct AnswerCase {
  const char* name;
  std::string answers;
  int refusals;  // names asked for again
  int bus;
  float r, x;
  int type;
  int slips = 0;  // impedances and types asked for again
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

const AnswerCase kAnswerCases[] = {
    // A name of more than six characters is asked for again; trailing
    // blanks are no part of a name.
    {"LongName", "BARRA3XYZ\nBARRA3\n0.1\n0.05\n4\n", 0, 3, 0.1f, 0.05f, 4, 1},
    {"TrailingBlanks", "BARRA2      \n0.1\n0.05\n4\n", 0, 2, 0.1f, 0.05f, 4},
    // Answers are read whole, blanks around them aside; without a point a
    // number is whole.
    {"WholeAnswers", "BARRA2\n0.00125\n5\n 3 \n", 0, 2, 0.00125f, 5.0f, 3},
    // A decimal comma is a point.
    {"DecimalComma", "BARRA2\n0,05\n  1,5E-2\n2\n", 0, 2, 0.05f, 0.015f, 2},
    // An empty answer, a key and the reference node are all refused; empty
    // impedances are 0, an empty type is asked for again.
    {"EmptyAnswers", "\nx\nNEUTRO\n\nBARRA1\n\n\n\n4\n", 2, 1, 0.0f, 0.0f, 4, 1},
    // A leading blank is part of the name: " BARRA" is no bus, " BARRA1"
    // has seven characters; a type outside the menu is asked for again; a
    // reactance may be negative.
    {"LeadingBlank", " BARRA\n\n BARRA1\nBARRA1\n1E-2\n-0.5\n7\n1\n", 1, 1, 0.01f, -0.5f, 1, 2},
    // A resistance may not: it is asked for again.
    {"NegativeResistance", "BARRA3\n-0.02\n0.02\n-0.43\n4\n", 0, 3, 0.02f, -0.43f, 4, 1},
    // Letters, a second point, 0, 5, 34 and a letter for the type: each
    // asked for again until the answer is right.
    {"Slips", "BARRA3\nabc\n0.1\n0.0.2\n0.2\n0\n5\n34\nT\n2\n", 0, 3, 0.1f, 0.2f, 2, 6},
    // A value beyond the range of float is no impedance.
    {"BeyondFloat", "BARRA3\n1E99\n0\n-1e39\n0.5\n4\n", 0, 3, 0.0f, 0.5f, 4, 2},
    // 80 characters are an answer; 81 are refused as a whole, not cut.
    {"EightyCharacters",
     "BARRA3\n" + std::string(77, ' ') + "0.5\n" + std::string(78, ' ') + "0.5\n0.25\n4\n", 0, 3,
     0.5f, 0.25f, 4, 1},
};

class FaultAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(FaultAnswers, AreStoredAsRead) {
  const AnswerCase& c = GetParam();
  auto data = testing::prepared_example();
  auto fault_spec = std::make_unique<FaultSpec>();
  auto results = std::make_unique<FaultResults>();
  Dialogue d(c.answers);
  analyse_fault(d.io, *data, *fault_spec, *results);
  EXPECT_EQ(fault_spec->fault_bus, c.bus);
  EXPECT_EQ(fault_spec->fault_r, c.r);
  EXPECT_EQ(fault_spec->fault_x, c.x);
  EXPECT_EQ(fault_spec->fault_type, c.type);
  const std::string screen = d.shown();
  const auto count = [&](const char* text) {
    int n = 0;
    for (std::size_t at = 0; (at = screen.find(text, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(count("NO EXISTE"), c.refusals);
  EXPECT_EQ(count("DEBE SER") + count("SUPERA LOS 80") + count("NO PUEDE SER NEGATIVA") +
                count("SUPERA LOS 6 CARACTERES"),
            c.slips);
}

INSTANTIATE_TEST_SUITE_P(Answers, FaultAnswers, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& p) { return std::string(p.param.name); });

// Answers that end the run: the keyboard running out while the bus is
// asked for again and again (piped input must not keep the question going),
// or while a number is asked for again after letters.
TEST(FaultDialogue, EndOfInputOrLettersEndTheRun) {
  const char* const answers[] = {
      "",                                // nothing at all
      "BARRA9\n\nBARRA9\n\nBARRA9\n",    // wrong names until the input ends
      "BARRA9\n",                        // ends at the key prompt
      "BARRA3\nabc\n",                   // letters for the resistance
      "BARRA3\n0\nx\n",                  // a letter for the reactance
      "BARRA3\n0\n0\nT\n",               // a letter for the type
      "BARRA3\n0\n0\n",                  // no type
  };
  for (const char* a : answers) {
    SCOPED_TRACE(a);
    auto data = testing::prepared_example();
    auto fault_spec = std::make_unique<FaultSpec>();
    auto results = std::make_unique<FaultResults>();
    Dialogue d(a);
    EXPECT_THROW(analyse_fault(d.io, *data, *fault_spec, *results), IoError);
  }
}

// Answers that a five-column numeric field reads give the same float when
// read whole: answer files that worked keep every byte of their report.
TEST(FaultDialogue, WholeAnswersConvertAsAFiveColumnField) {
  for (const char* typed : {"5", "0.05", "-0.5", "1E-2", ".125", "12345", "3.3", "0.1", "1.1e1",
                            "-.007", "  7", "2-3"}) {
    SCOPED_TRACE(typed);
    std::istringstream keyboard(std::string(typed) + "\n");
    std::ostringstream screen;
    ProgramIo field_io(keyboard, screen);
    float by_field = -1.0f;
    field_io.read(UNIT_KEYBOARD, Layout("(F5.0)"), {in(by_field)});

    auto data = testing::prepared_example();
    auto fault_spec = std::make_unique<FaultSpec>();
    auto results = std::make_unique<FaultResults>();
    // A negative resistance is asked again: it is answered with 0 then.
    const bool resistance = by_field >= 0.0f;
    const std::string r = resistance ? std::string(typed) : std::string(typed) + "\n0";
    Dialogue d("BARRA3\n" + r + "\n" + std::string(typed) + "\n4\n");
    analyse_fault(d.io, *data, *fault_spec, *results);
    if (resistance) {
      EXPECT_EQ(std::memcmp(&fault_spec->fault_r, &by_field, sizeof by_field), 0)
          << fault_spec->fault_r << " " << by_field;
    } else {
      EXPECT_EQ(fault_spec->fault_r, 0.0f);
    }
    EXPECT_EQ(std::memcmp(&fault_spec->fault_x, &by_field, sizeof by_field), 0);
  }
}

// A slip at each numeric question: the message from column 25 below the
// answer, then the same question again.
TEST(FaultDialogue, ScreenOfASlipAtEachQuestion) {
  auto data = testing::prepared_example();
  auto fault_spec = std::make_unique<FaultSpec>();
  auto results = std::make_unique<FaultResults>();
  Dialogue d("BARRA3\nx\n0\n1..\n0\n9\n4\n");
  analyse_fault(d.io, *data, *fault_spec, *results);
  const std::string resistance = "\n\n" + blanks(19) + "Ingrese la resistencia de la falla : ";
  const std::string reactance = "\n\n" + blanks(19) + "Ingrese la reactancia de la falla  : ";
  const std::string menu = blanks(31) + "1. Falla Trifasica\n" + blanks(31) + "2. Falla Bifasica\n" +
                           blanks(31) + "3. Falla Bifasica\n" + blanks(34) + "a tierra.\n" +
                           blanks(31) + "4. Falla Monofasica\n\n" + blanks(19) + "Falla tipo: ";
  const std::string want =
      cleared() + kBusPrompt + resistance + "\n" + blanks(24) +
      "LA RESISTENCIA DEBE SER UN NUMERO (EJ.: 0.05)\n" + resistance + reactance + "\n" +
      blanks(24) + "LA REACTANCIA DEBE SER UN NUMERO (EJ.: 0.05)\n" + reactance + "\n\n" +
      blanks(19) + "Ingrese el tipo de falla a calcular:\n\n\n" + menu + "\n" + blanks(24) +
      "EL TIPO DE FALLA DEBE SER 1, 2, 3 O 4\n\n" + menu + "\n\n" + blanks(9) +
      "Aguarde, se estan efectuando los calculos solicitados\n";
  EXPECT_EQ(d.shown(), want);
  EXPECT_EQ(fault_spec->fault_type, 4);
}

// Every fault starts afresh: a three-phase fault computed after a ground
// fault leaves the records exactly as on a first call (no zero-sequence
// voltage, no doubled generator sums).
TEST(FaultDialogue, ASecondFaultKeepsNothingOfTheFirst) {
  auto data = testing::prepared_example();
  auto fault_spec = std::make_unique<FaultSpec>();
  auto results = std::make_unique<FaultResults>();
  Dialogue twice("BARRA3\n0\n0\n4\nBARRA2\n0.01\n0\n1\n");
  analyse_fault(twice.io, *data, *fault_spec, *results);
  analyse_fault(twice.io, *data, *fault_spec, *results);

  auto fresh_spec = std::make_unique<FaultSpec>();
  auto fresh = std::make_unique<FaultResults>();
  Dialogue once("BARRA2\n0.01\n0\n1\n");
  analyse_fault(once.io, *data, *fresh_spec, *fresh);
  EXPECT_EQ(std::memcmp(fault_spec.get(), fresh_spec.get(), sizeof(FaultSpec)), 0);
  EXPECT_EQ(std::memcmp(results.get(), fresh.get(), sizeof(FaultResults)), 0);
}

}  // namespace
}  // namespace kestro
