// The pieces of a batch study on their own: the faults file, the command
// line's equivalent spellings, the CSV name field and the text encodings.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "io/utf8_text.h"
#include "batch/csv_export.h"
#include "app/command_line.h"
#include "batch/faults_file.h"

namespace kestro {

// Found by argument lookup, so in the namespace of FaultLine.
bool operator==(const FaultLine& a, const FaultLine& b) {
  return a.line == b.line && a.bus == b.bus && a.r_text == b.r_text && a.x_text == b.x_text &&
         a.type == b.type;
}
void PrintTo(const FaultLine& f, std::ostream* os) {
  *os << f.line << ":[" << f.bus << "] " << f.r_text << " " << f.x_text << " " << f.type;
}

namespace {

struct FaultsRow {
  const char* label;
  std::string text;
  std::vector<FaultLine> faults;
  std::vector<std::string> mistakes;  // each must be in the mistake of the same rank
};

void PrintTo(const FaultsRow& r, std::ostream* os) { *os << r.label; }

FaultLine bus_fault(int line, std::string bus, std::string r, std::string x, int type) {
  FaultLine f;
  f.line = line;
  f.bus = std::move(bus);
  f.r_text = std::move(r);
  f.x_text = std::move(x);
  f.type = type;
  return f;
}

std::vector<FaultsRow> faults_rows() {
  return {
      {"plain", "NODO3 0 0 4\nAT2\t0.01\t0.05\t3\n", {bus_fault(1, "NODO3", "0", "0", 4), bus_fault(2, "AT2", "0.01", "0.05", 3)}, {}},
      {"comments_blank_lines_crlf",
       "# barra R X tipo\r\n\r\n  GEN1 0 0 1   # trifasica\r\n",
       {bus_fault(3, "GEN1", "0", "0", 1)},
       {}},
      {"quoted_name_with_blanks", "\"AT 2\" 0 .05 2\n\" B1\" 1E-2 0 3\n",
       {bus_fault(1, "AT 2", "0", ".05", 2), bus_fault(2, " B1", "1E-2", "0", 3)}, {}},
      // A decimal comma, as the fault dialogue takes it; the text goes to
      // the dialogue as written.
      {"decimal_comma", "AT2 0,01 0,05 3\n", {bus_fault(1, "AT2", "0,01", "0,05", 3)}, {}},
      {"byte_order_mark_and_last_line_unended", "\xEF\xBB\xBFGEN1 0 0 1", {bus_fault(1, "GEN1", "0", "0", 1)}, {}},
      // A name saved as UTF-8 compares with the case's code page 850 name.
      {"utf8_name", "BARRA\xC3\x91 0 0 4\n", {bus_fault(1, "BARRA\xA5", "0", "0", 4)}, {}},
      {"mistakes",
       "NODO3 0 0\n"
       "\"AT 2 0 0 3\n"
       "\"AT 2\"0 0 3\n"
       "GEN1 x 0,0,5 1\n"
       "GEN1 0 0 0\n"
       "GEN1 0 0 14\n"
       "BARRA10 0 0 1\n"
       "GEN1 0.00000000000000000000000000000000000000000000000000000000000000000000000000000125 0 1\n"
       "GEN1 \"0\" 0 1\n"
       "GEN1 0 1e99 1\n"
       "GEN1 . 0 1\n",
       {},
       {"línea 1: se esperan 4 datos (barra, R, X, tipo) y hay 3",
        "línea 2: falta la comilla",
        "línea 3: falta un blanco",
        "línea 4: R 'x' no es un número",
        "línea 4: X '0,0,5' no es un número",
        "línea 5: el tipo de falla '0'",
        "línea 6: el tipo de falla '14'",
        "línea 7: el nombre de barra 'BARRA10' tiene más de 6 caracteres",
        "línea 8: R '0.00000000000000000000000000000000000000000000000000000000000000000000000000000125' tiene más de 80 caracteres",
        "línea 9: solo el nombre",
        "línea 10: X '1e99' está fuera del rango",
        "línea 11: R '.' no es un número"}},
  };
}

class FaultsFileRows : public ::testing::TestWithParam<FaultsRow> {};

TEST_P(FaultsFileRows, FaultsAndMistakes) {
  const FaultsRow& row = GetParam();
  const FaultsFile file = parse_faults(row.text);
  EXPECT_EQ(file.faults, row.faults);
  ASSERT_EQ(file.mistakes.size(), row.mistakes.size());
  for (std::size_t i = 0; i < row.mistakes.size(); ++i) {
    EXPECT_EQ(file.mistakes[i].rfind(row.mistakes[i], 0), 0u) << file.mistakes[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FaultsFileRows, ::testing::ValuesIn(faults_rows()),
                         [](const ::testing::TestParamInfo<FaultsRow>& p) { return p.param.label; });

CommandLine parsed(std::vector<const char*> args) {
  args.insert(args.begin(), "kestro");
  return parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineParse, EverySpellingOfAnOptionMeansTheSame) {
  const std::vector<std::vector<const char*>> spellings = {
      {"--faults=F", "--csv=C.csv", "--mva=100", "RED25"},
      {"--faults", "F", "--csv", "C.csv", "--mva", "100", "RED25"},
      {"RED25.CCC", "--fa", "F", "--cs=C.csv", "--mv", "100"},
      {"-fF", "-cC.csv", "-m100", "RED25"},
      {"-f", "F", "-c", "C.csv", "-m", "100", "--", "RED25"},
  };
  for (const auto& args : spellings) {
    const CommandLine cl = parsed(args);
    ASSERT_EQ(cl.action, CommandLine::Action::kBatch) << cl.error;
    EXPECT_EQ(cl.case_name, "RED25");
    EXPECT_EQ(cl.faults_file, "F");
    EXPECT_EQ(cl.csv_file, "C.csv");
    EXPECT_TRUE(cl.summary);  // --mva asks for the table
    EXPECT_EQ(cl.mva_base, 100.0f);
  }
}

TEST(CommandLineParse, WhatEndsTheOptionsAndWhatIsInteractive) {
  // After "--" a name that starts with a dash is the case.
  const CommandLine dashed = parsed({"-a", "--", "-RED"});
  ASSERT_EQ(dashed.action, CommandLine::Action::kBatch) << dashed.error;
  EXPECT_EQ(dashed.case_name, "-RED");
  EXPECT_EQ(parsed({}).action, CommandLine::Action::kInteractive);
  EXPECT_EQ(parsed({"--"}).action, CommandLine::Action::kInteractive);
  // The case name keeps what the dialogue keeps: only a final ".CCC" goes.
  EXPECT_EQ(parsed({"-a", "dir/red25.ccc"}).case_name, "dir/red25.ccc");
  EXPECT_EQ(parsed({"-a", "dir/RED25.CCC"}).case_name, "dir/RED25");
  EXPECT_EQ(parsed({"-a", ".CCC"}).case_name, ".CCC");
  // A message quoting what was typed stays one line.
  const CommandLine two_lines = parsed({"-a", "RED25", "A\nB"});
  EXPECT_EQ(two_lines.action, CommandLine::Action::kUsageError);
  EXPECT_EQ(two_lines.error.rfind("sobra 'A?B'", 0), 0u) << two_lines.error;
  const CommandLine zf = parsed({"-a", "-z", "0.01,-0.5", "X"});
  EXPECT_EQ(zf.zf_r, "0.01");
  EXPECT_EQ(zf.zf_x, "-0.5");
}

TEST(CsvName, TrimmedAndQuotedOnlyWhenNeeded) {
  EXPECT_EQ(csv_name("GEN1  "), "GEN1");
  EXPECT_EQ(csv_name("A,B   "), "\"A,B\"");
  EXPECT_EQ(csv_name("A\"B   "), "\"A\"\"B\"");
  EXPECT_EQ(csv_name(" B1   "), "\" B1\"");  // a leading blank is part of the name
  EXPECT_EQ(csv_name("BARRA\xA5"), "BARRA\xC3\x91");
  EXPECT_EQ(csv_name("      "), "");
}

TEST(TextEncoding, EveryCodePage850ByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 0x20; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
  std::string back;
  EXPECT_TRUE(cp850_from_utf8(utf8_from_cp850(all), back));
  EXPECT_EQ(back, all);
  // Bytes that are not UTF-8, and characters without a code page 850 form,
  // are kept.
  EXPECT_FALSE(cp850_from_utf8("\xFF\xE2\x82\xAC", back));
  EXPECT_EQ(back, "\xFF\xE2\x82\xAC");

  std::ostringstream terminal;
  std::ostringstream file;
  write_text(terminal, "línea", true);
  write_text(file, "línea", false);
  EXPECT_EQ(terminal.str(), "línea");
  EXPECT_EQ(file.str(), "linea");  // plain ASCII: no byte of a code page
}

}  // namespace
}  // namespace kestro
