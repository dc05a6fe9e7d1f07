// The case stage as a whole: the four sections read, listed and confirmed
// in turn, the element table they fill, and the confirmation answers.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "case/data_listing.h"
#include "dialogue/dialogue_run.h"
#include "case_fixture.h"
#include "study/program_io.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

const char* const kExample =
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

// The case and report units open as the run driver leaves them before
// load_case.
class Stage : public CaseFixture {
 public:
  Stage(std::string_view case_text, std::string_view answers)
      : CaseFixture(case_text, answers, true) {
    if (!opened()) throw std::runtime_error("no case file");
    data().case_file_name.assign("T.CCC");
  }
};

const std::string kZeroBytes2(2, '\0');
const std::string kZeroBytes6(6, '\0');

TEST(LoadCase, WorkedExampleFillsTheElementTable) {
  Stage s(kExample, "s\ns\ns\ns\n");
  load_case(s.io(), s.data(), confirm_data);
  const CaseData& d = s.data();
  EXPECT_EQ(d.data_ok.view(), "SI");
  expect_header(d, {3, 1, 1, 1, 1, 1.0f});

  struct Row {
    const char* from;
    const char* to;
    std::string conn_from, conn_to;
    Complex z0, z1, z2;
  };
  const Row rows[] = {
      {"BARRA2", "BARRA3", kZeroBytes2, kZeroBytes2, {0.06f, 0.45f}, {0.02f, 0.15f}, {0.02f, 0.15f}},
      {"BARRA1", "BARRA2", "D ", "YN", {0.0f, 0.11f}, {0.0f, 0.08f}, {0.0f, 0.0f}},
      {"BARRA1", "NEUTRO", "YN", kZeroBytes2, {0.0f, 0.11f}, {0.0f, 0.2f}, {0.0f, 0.15f}},
  };
  for (int k = 1; k <= 3; ++k) {
    const Row& r = rows[k - 1];
    SCOPED_TRACE("element " + std::to_string(k));
    EXPECT_EQ(d.from_name[k].view(), r.from);
    EXPECT_EQ(d.to_name[k].view(), r.to);
    EXPECT_EQ(d.conn_from[k].view(), r.conn_from);
    EXPECT_EQ(d.conn_to[k].view(), r.conn_to);
    EXPECT_EQ(d.z0[k].re, r.z0.re);
    EXPECT_EQ(d.z0[k].im, r.z0.im);
    EXPECT_EQ(d.z1[k].re, r.z1.re);
    EXPECT_EQ(d.z1[k].im, r.z1.im);
    EXPECT_EQ(d.z2[k].re, r.z2.re);
    EXPECT_EQ(d.z2[k].im, r.z2.im);
  }
  // 0.11 is 0.05 + 3 * 0.02 and 0.08 + 3 * 0.01, each rounded once.
  EXPECT_EQ(d.z0[2].im, 0.11f);
  EXPECT_EQ(d.z0[3].im, 0.11f);
  EXPECT_EQ(d.from_name[4].view(), kZeroBytes6);
}

TEST(LoadCase, ReadingStopsAtARejection) {
  // Lines rejected: the transformer and generator rows stay zero and the
  // case file is not read further (its tail would not even parse).
  const std::string truncated =
      std::string(kExample).substr(0, std::string(kExample).find("TRANSFORMADORES"));
  Stage s(truncated + "TRANSFORMADORES\nno es un registro\n", "s\nN\nesto no se lee\n");
  load_case(s.io(), s.data(), confirm_data);
  const CaseData& d = s.data();
  EXPECT_EQ(d.data_ok.view(), "NO");
  EXPECT_EQ(d.from_name[1].view(), "BARRA2");
  EXPECT_EQ(d.from_name[2].view(), kZeroBytes6);
  EXPECT_EQ(d.conn_from[2].view(), kZeroBytes2);
  const std::string report = s.report();
  EXPECT_NE(report.find("DATOS  DE  LINEAS"), std::string::npos);
  EXPECT_EQ(report.find("TRANSFORMADORES"), std::string::npos);
}

TEST(LoadCase, EmptySectionsStillNeedTheirCaptions) {
  // No lines and no transformers: the generator goes to row 1, and the two
  // empty sections are still listed and confirmed (four answers).
  Stage s(
      "T1\nT2\nCAB\n     1     0     0     1     0  1.0500\n"
      "LINEAS\nTRANSFORMADORES\nGENERADORES\n"
      "BARRA1       yn     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200\n",
      "s\ns\ns\ns\n");
  load_case(s.io(), s.data(), confirm_data);
  const CaseData& d = s.data();
  EXPECT_EQ(d.data_ok.view(), "SI");
  EXPECT_EQ(d.prefault_voltage, 1.05f);
  EXPECT_EQ(d.from_name[1].view(), "BARRA1");
  EXPECT_EQ(d.to_name[1].view(), "NEUTRO");
  EXPECT_EQ(d.conn_from[1].view(), "YN");
  const std::string report = s.report();
  EXPECT_NE(report.find("DATOS  DE  LINEAS"), std::string::npos);
  EXPECT_NE(report.find("DATOS  DE  TRANSFORMADORES"), std::string::npos);
  EXPECT_NE(report.find("DATOS  DE  GENERADORES"), std::string::npos);
}

TEST(LoadCase, MissingTransformerCaptionShiftsTheRecords) {
  // With transformer_count 0 and no transformer caption, the generator
  // caption is taken for it and the generator record for the generator
  // caption; the run then meets the end of the file.
  Stage s(
      "T1\nT2\nCAB\n     1     0     0     1     0  1.0000\n"
      "LINEAS\nGENERADORES\n"
      "BARRA1       YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200\n",
      "s\ns\ns\ns\n");
  EXPECT_THROW(load_case(s.io(), s.data(), confirm_data), IoError);
  EXPECT_EQ(s.data().from_name[1].view(), kZeroBytes6);
}

// --- confirm_data ----------------------------------------------------------

struct AnswerCase {
  const char* before;  // data_ok before the question ("" for zero bytes)
  const char* line;    // the line typed
  const char* after;   // data_ok after it ("" for zero bytes)
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << "[" << c.line << "]"; }

class Confirm : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Confirm, OnlySOrNChangeTheFlag) {
  const AnswerCase& c = GetParam();
  std::istringstream keyboard{std::string(c.line) + "\n"};
  std::ostringstream screen;
  ProgramIo io(keyboard, screen);
  auto data = std::make_unique<CaseData>();
  if (*c.before != '\0') data->data_ok.assign(c.before);
  confirm_data(io, *data);
  io.flush_screen();
  EXPECT_EQ(data->data_ok.view(), *c.after != '\0' ? std::string(c.after) : kZeroBytes2);
  EXPECT_EQ(screen.str(), "                   Los datos estan correctos (s/n)? ");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Confirm,
    ::testing::Values(AnswerCase{"", "s", "SI"}, AnswerCase{"", "S", "SI"},
                      AnswerCase{"", "si", "SI"}, AnswerCase{"", "n", "NO"},
                      AnswerCase{"", "N", "NO"}, AnswerCase{"", "no", "NO"},
                      AnswerCase{"SI", "n", "NO"},
                      // Any other answer leaves the flag as it was, so it accepts.
                      AnswerCase{"", "", ""}, AnswerCase{"", "x", ""},
                      AnswerCase{"", " n", ""},  // only the first character counts
                      AnswerCase{"SI", "", "SI"}, AnswerCase{"SI", "x", "SI"}));

}  // namespace
}  // namespace kestro::testing
