// Whole runs of a case with a slip in what the user wrote, each beside the
// run of the same case or answers written right: a loop whose phase shifts
// do not close and a misspelt bus name are refused, a record moved by a
// column is read as before and warned of, a bus answer of seven characters
// or naming no bus is asked again.  Only the warning, the refusal or the
// question asked again may differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.h"

namespace kestro::testing {
namespace {

std::string padded(const std::string& name) { return name + std::string(6 - name.size(), ' '); }

// Records of a case file, every impedance the same sound value.
std::string line(const std::string& from, const std::string& to) {
  return padded(from) + padded(to) + std::string(12, ' ') + " 0.0600 0.4500 0.0200 0.1500";
}
std::string transformer(const std::string& from, const std::string& to, const char* windings) {
  return padded(from) + padded(to) + " " + windings +
         "  0.0000 0.0800 0.0000 0.0800 0.0000 0.0000 0.0000 0.0100";
}
std::string generator(const std::string& bus) {
  return padded(bus) + "       YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200";
}

std::string case_file(int buses, const std::vector<std::string>& lines,
                      const std::vector<std::string>& transformers,
                      const std::vector<std::string>& generators) {
  char header[64];
  std::snprintf(header, sizeof header, "%6d%6zu%6zu%6zu%6d  1.0000", buses, lines.size(),
                transformers.size(), generators.size(), 1);
  std::string text = "LAZO DE PRUEBA\n\n    NB    NL    NT    NG    IH  V(PU)\n";
  text += std::string(header) + "\nLINEAS\n";
  for (const std::string& l : lines) text += l + "\n";
  text += "TRANSFORMADORES\n";
  for (const std::string& t : transformers) text += t + "\n";
  text += "GENERADORES\n";
  for (const std::string& g : generators) text += g + "\n";
  return text;
}

std::string shipped(const char* name) {
  return read_file(source_dir() / "examples" / (std::string(name) + ".CCC"));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no '" + from + "' in the case");
  return text.replace(at, from.size(), to);
}

const std::string kAccept = "CASO\ns\ns\ns\ns\n";

enum class Outcome {
  kRefused,  // status 3 after the listing, with the message of the data error
  kWarned,   // the same run, with the added lines under the listing
  kReasked,  // the same report; the screen holds the question asked again
};

struct TypedSlip {
  const char* name;
  std::string slipped_case;
  std::string right_case;
  std::string slipped_answers;  // after the case is accepted
  std::string right_answers;
  Outcome outcome;
  std::vector<std::string> lines;  // the lines the slip adds (refused: the message)
};

void PrintTo(const TypedSlip& s, std::ostream* os) { *os << s.name; }

const std::string kFault = "CARGA\n0\n0\n1\nn\n";

std::vector<TypedSlip> typed_slips() {
  const std::string loop = "CIERRA UN LAZO QUE NO SUMA CERO GRADOS";
  const std::string multitrafo = shipped("MULTITRAFO");
  const std::string ejemplo = shipped("EJEMPLO");
  const std::string ejemplo_fault = "BARRA3\n0\n0\n4\nn\n";
  const std::string multitrafo_fault = "MEDIA\n0\n0.05\n1\nn\n";
  return {
      // Two transformers in parallel, three pairs of windings.
      {"d_yn_beside_yn_yn",
       case_file(2, {}, {transformer("GEN", "CARGA", "D  YN"), transformer("GEN", "CARGA", "YN YN")},
                 {generator("GEN")}),
       case_file(2, {}, {transformer("GEN", "CARGA", "D  YN"), transformer("GEN", "CARGA", "D  YN")},
                 {generator("GEN")}),
       kFault, kFault, Outcome::kRefused,
       {"     EL TRANSFORMADOR 2 (GEN-CARGA) " + loop,
        "     DE GEN A CARGA DESFASA 0 GRADOS Y EL RESTO DEL LAZO 30"}},
      {"d_yn_beside_yn_d",
       case_file(2, {}, {transformer("GEN", "CARGA", "D  YN"), transformer("GEN", "CARGA", "YN D ")},
                 {generator("GEN")}),
       // The same winding pair written from its other end.
       case_file(2, {}, {transformer("GEN", "CARGA", "D  YN"), transformer("CARGA", "GEN", "YN D ")},
                 {generator("GEN")}),
       kFault, kFault, Outcome::kRefused,
       {"     EL TRANSFORMADOR 2 (GEN-CARGA) " + loop,
        "     DE GEN A CARGA DESFASA -30 GRADOS Y EL RESTO DEL LAZO 30"}},
      {"d_d_beside_d_yn",
       case_file(2, {}, {transformer("GEN", "CARGA", "D  D "), transformer("GEN", "CARGA", "D  YN")},
                 {generator("GEN")}),
       case_file(2, {}, {transformer("GEN", "CARGA", "D  D "), transformer("GEN", "CARGA", "YN Y ")},
                 {generator("GEN")}),
       kFault, kFault, Outcome::kRefused,
       {"     EL TRANSFORMADOR 2 (GEN-CARGA) " + loop,
        "     DE GEN A CARGA DESFASA 30 GRADOS Y EL RESTO DEL LAZO 0"}},
      // A group fed through D-YN and one fed through YN-YN, joined by a tie
      // line, and by a double circuit.
      {"loop_through_two_transformers",
       case_file(3, {line("ALTA", "CARGA")},
                 {transformer("GEN", "ALTA", "D  YN"), transformer("GEN", "CARGA", "YN YN")},
                 {generator("GEN")}),
       case_file(3, {line("ALTA", "CARGA")},
                 {transformer("GEN", "ALTA", "D  YN"), transformer("GEN", "CARGA", "D  YN")},
                 {generator("GEN")}),
       kFault, kFault, Outcome::kRefused,
       {"     EL TRANSFORMADOR 2 (GEN-CARGA) " + loop,
        "     DE GEN A CARGA DESFASA 0 GRADOS Y EL RESTO DEL LAZO 30"}},
      {"loop_through_a_double_circuit",
       case_file(3, {line("ALTA", "CARGA"), line("ALTA", "CARGA")},
                 {transformer("GEN", "ALTA", "D  YN"), transformer("GEN", "CARGA", "YN YN")},
                 {generator("GEN")}),
       case_file(3, {line("ALTA", "CARGA"), line("ALTA", "CARGA")},
                 {transformer("GEN", "ALTA", "D  YN"), transformer("GEN", "CARGA", "D  YN")},
                 {generator("GEN")}),
       kFault, kFault, Outcome::kRefused,
       {"     EL TRANSFORMADOR 2 (GEN-CARGA) " + loop,
        "     DE GEN A CARGA DESFASA 0 GRADOS Y EL RESTO DEL LAZO 30"}},
      // MEDIA misspelt at the second end of the fourth transformer: a
      // seventh name where the header declares six.
      {"misspelt_bus_name",
       replaced(multitrafo, "ALTA2 MEDIA  YN Y ", "ALTA2 MEDIO  YN Y "), multitrafo,
       multitrafo_fault, multitrafo_fault, Outcome::kRefused,
       {"     LA BARRA 'MEDIO' DEL TRANSFORMADOR 4 (LINEA 13 DEL ARCHIVO) NO EXISTE",
        "     UNA BARRA DEBE ESTAR ENTRE LOS PRIMEROS NB = 6 NOMBRES DEL CASO"}},
      // The line record one column to the right: the digits of two fields
      // run into one, read as they always were, now warned of.
      {"record_moved_one_column",
       replaced(ejemplo, "BARRA2BARRA3             0.0600 0.4500 0.0200 0.1500",
                "BARRA2BARRA3              0.0344 0.7034 0.4023 0.1500"),
       replaced(ejemplo, "BARRA2BARRA3             0.0600 0.4500 0.0200 0.1500",
                "BARRA2BARRA3              0.034 40.703 40.402 30.150"),
       ejemplo_fault, ejemplo_fault, Outcome::kWarned,
       {"    AVISO: linea 6, columnas 32-38 (Xo): '4 0.703' tiene blancos entre las cifras",
        "    AVISO: linea 6, columnas 39-45 (R1): '4 0.402' tiene blancos entre las cifras",
        "    AVISO: linea 6, columnas 46-52 (X1): '3 0.150' tiene blancos entre las cifras"}},
      // The bus answer.
      {"bus_name_of_seven_characters", ejemplo, ejemplo, "BARRA3X\n" + ejemplo_fault,
       ejemplo_fault, Outcome::kReasked,
       {"                        EL NOMBRE DE LA BARRA SUPERA LOS 6 CARACTERES"}},
      {"bus_name_with_a_leading_blank", ejemplo, ejemplo, " BARRA3\n" + ejemplo_fault,
       ejemplo_fault, Outcome::kReasked,
       {"                        EL NOMBRE DE LA BARRA SUPERA LOS 6 CARACTERES",
        "                        CUENTAN LOS BLANCOS DEL COMIENZO"}},
      {"unknown_bus_name", ejemplo, ejemplo, "BARRA4\n\n" + ejemplo_fault, ejemplo_fault,
       Outcome::kReasked,
       {"                        LA BARRA SELECCIONADA NO EXISTE",
        "                        BARRAS DEL CASO MAS PARECIDAS A 'BARRA4':",
        "                        'BARRA1'  'BARRA2'  'BARRA3'",
        "                        CUENTAN LAS MAYUSCULAS Y LOS BLANCOS DEL COMIENZO"}},
      // Five of the six names: MEDIA differs only in letter case, GEN1,
      // BAJA and GEN2 in four characters (in the order of their numbers),
      // ALTA1 and ALTA2 in five.
      {"unknown_bus_name_in_lower_case", multitrafo, multitrafo, "media\n\n" + multitrafo_fault,
       multitrafo_fault, Outcome::kReasked,
       {"                        BARRAS DEL CASO MAS PARECIDAS A 'media':",
        "                        'MEDIA'  'GEN1'  'BAJA'  'GEN2'  'ALTA1'"}},
  };
}

struct CaseRun {
  RunResult result;
  std::vector<std::string> screen;
  std::vector<std::string> report;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

CaseRun run(const std::string& case_text, const std::string& answers) {
  TempDir dir;
  write_file(dir / "CASO.CCC", case_text);
  CaseRun r{run_in_process(kAccept + answers, dir.path()), {}, {}};
  r.screen = lines_of(r.result.screen);
  r.report = lines_of(read_file(dir / "CASO.SAL"));
  return r;
}

std::string without_trailing_blanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// `slipped` is `right` up to the data error that ends it, but for one line
// (the listing's row of the record that differs), then the message.
void expect_refused_after(const std::vector<std::string>& slipped,
                          const std::vector<std::string>& right,
                          const std::vector<std::string>& message) {
  std::size_t error = 0;
  while (error < slipped.size() && slipped[error] != "     *** ERROR EN LOS DATOS DEL CASO ***") {
    ++error;
  }
  ASSERT_LT(error, slipped.size()) << "no data error";
  ASSERT_GE(error, 1u);
  // The message starts on a line of its own: after an empty one in the
  // report, after the question of the confirmation on the screen.
  const std::size_t listed = slipped[error - 1].empty() ? error - 1 : error;
  ASSERT_LE(listed, right.size());
  int differing = 0;
  for (std::size_t i = 0; i < listed; ++i) {
    // On the screen the next text follows the answered question on its
    // line: the end of the listing's first line after it.
    if (without_trailing_blanks(slipped[i]) != without_trailing_blanks(right[i])) ++differing;
  }
  EXPECT_EQ(differing, 1);
  ASSERT_GE(slipped.size(), error + 1 + message.size());
  for (std::size_t i = 0; i < message.size(); ++i) EXPECT_EQ(slipped[error + 1 + i], message[i]);
}

// `slipped` with the lines of `added` left out is `right`, and holds each of them.
void expect_only_added(const std::vector<std::string>& slipped, const std::vector<std::string>& right,
                       const std::vector<std::string>& added) {
  std::vector<std::string> rest;
  for (const std::string& l : slipped) {
    if (std::find(added.begin(), added.end(), l) == added.end()) rest.push_back(l);
  }
  EXPECT_EQ(rest, right);
  for (const std::string& a : added) {
    EXPECT_NE(std::find(slipped.begin(), slipped.end(), a), slipped.end()) << a;
  }
}

class TypedSlips : public ::testing::TestWithParam<TypedSlip> {};

TEST_P(TypedSlips, DifferOnlyByTheirMessage) {
  const TypedSlip& s = GetParam();
  const CaseRun slipped = run(s.slipped_case, s.slipped_answers);
  const CaseRun right = run(s.right_case, s.right_answers);
  ASSERT_EQ(right.result.status, 0) << right.result.errors;
  EXPECT_EQ(right.result.errors, "");
  EXPECT_EQ(slipped.result.errors, "");
  switch (s.outcome) {
    case Outcome::kRefused:
      EXPECT_EQ(slipped.result.status, 3);
      expect_refused_after(slipped.report, right.report, s.lines);
      expect_refused_after(slipped.screen, right.screen, s.lines);
      ASSERT_FALSE(slipped.screen.empty());
      EXPECT_EQ(slipped.screen.back(),
                std::string(17, ' ') + "Corrida interrumpida por error en los datos");
      break;
    case Outcome::kWarned:
      EXPECT_EQ(slipped.result.status, 0);
      expect_only_added(slipped.report, right.report, s.lines);
      expect_only_added(slipped.screen, right.screen, s.lines);
      break;
    case Outcome::kReasked: {
      EXPECT_EQ(slipped.result.status, 0);
      EXPECT_EQ(slipped.report, right.report);
      // The screen is the right one with the question asked once more in
      // the middle: what comes before the first question and after the
      // last one is the same.
      const std::string prompt = "Ingrese el NOMBRE de la barra a fallar:";
      const std::string& a = slipped.result.screen;
      const std::string& b = right.result.screen;
      const std::size_t first = b.find(prompt);
      ASSERT_NE(first, std::string::npos);
      const std::size_t after = b.size() - first;
      ASSERT_GT(a.size(), b.size());
      EXPECT_EQ(a.substr(0, first), b.substr(0, first));
      EXPECT_EQ(a.substr(a.size() - after), b.substr(first));
      for (const std::string& l : s.lines) {
        EXPECT_NE(std::find(slipped.screen.begin(), slipped.screen.end(), l), slipped.screen.end())
            << l;
      }
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TypedSlips, ::testing::ValuesIn(typed_slips()),
                         [](const ::testing::TestParamInfo<TypedSlip>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace kestro::testing
