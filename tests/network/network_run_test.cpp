// Whole runs through the network stage: the example case up to its last
// impedance matrix, parallel circuits against the single circuit they
// amount to, and an ungrounded zero-sequence section.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace kestro::testing {
namespace {

// Lines 1 to n of a text, each with its line end.
std::string first_lines(const std::string& text, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? text : text.substr(0, at);
}

TEST(NetworkStage, ExampleReportMatchesTheReferenceThroughTheSixMatrices) {
  const fs::path golden = source_dir() / "tests" / "golden" / "ejemplo";
  TempDir dir;
  fs::copy_file(golden / "EJEMPLO.CCC", dir / "EJEMPLO.CCC");
  const RunResult r = run_in_process("EJEMPLO\ns\ns\ns\ns\n", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors, "");

  // The sixth matrix section (negative-sequence impedances) ends with the
  // empty line 200 of the reference report.
  const std::string want = first_lines(read_file(golden / "EJEMPLO.SAL.expected"), 200);
  // Then the closing line of a report cut short by the end of the answers.
  const std::string got = read_file(dir / "EJEMPLO.SAL");
  EXPECT_EQ(got, want + "\n     *** CORRIDA INTERRUMPIDA: SE TERMINARON LAS RESPUESTAS DEL TECLADO ***\n");

  // Nothing of the network stage goes to the screen: it shows the data
  // listing up to the end-of-data block, as in the reference run.
  const std::string screen = read_file(golden / "screen.expected");
  const std::size_t end_of_data = screen.find("FIN LISTADO DE DATOS");
  ASSERT_NE(end_of_data, std::string::npos);
  const std::size_t block_end = screen.find('\n', screen.find('\n', end_of_data) + 1) + 1;
  EXPECT_EQ(r.screen.substr(0, block_end), screen.substr(0, block_end));
  EXPECT_EQ(r.screen.find("ERROR"), std::string::npos);
}

// The report of a whole run of `case_text` with `answers` (the case name
// first), which must end in order.
std::string report_of_run(const std::string& name, const std::string& case_text,
                          const std::string& answers) {
  TempDir dir;
  write_file(dir / (name + ".CCC"), case_text);
  const RunResult r = run_in_process(answers, dir.path());
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.screen.find("ERROR"), std::string::npos) << r.screen;
  return read_file(dir / (name + ".SAL"));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The results of one fault: the summary (the lines before the first
// table) and the rows of its eight tables, in the report's order: bus
// voltages, lines, transformers, generators in sequence quantities, then
// the same in phase quantities.
struct FaultResultsText {
  std::vector<std::string> summary;
  std::vector<std::vector<std::string>> tables;
};

enum Table { kSeqVoltages, kSeqLines, kSeqTransformers, kSeqGenerators,
             kPhaseVoltages, kPhaseLines, kPhaseTransformers, kPhaseGenerators };

std::vector<FaultResultsText> faults_of(const std::string& report) {
  const std::string rule = "    " + std::string(70, '-');
  std::vector<FaultResultsText> faults;
  bool inside = false;
  for (const std::string& line : lines_of(report)) {
    if (line == "                             RESULTADOS DE LA FALLA") {
      faults.emplace_back();
      inside = false;
    } else if (faults.empty()) {
      continue;
    } else if (line == rule) {
      inside = !inside;
      if (inside) faults.back().tables.emplace_back();
    } else if (inside) {
      faults.back().tables.back().push_back(line);
    } else if (faults.back().tables.empty()) {
      faults.back().summary.push_back(line);
    }
  }
  return faults;
}

// The report from the bus table to the last impedance matrix.
std::string network_stage_of(const std::string& report) {
  const std::size_t from = report.find("COMIENZA LISTADO DE RESULTADOS");
  const std::size_t to = report.find("RESULTADOS DE LA FALLA", from + 30);
  return report.substr(from, to - from);
}

// The blank-separated words of a table row.
std::vector<std::string> words_of(const std::string& row) {
  std::vector<std::string> words;
  std::istringstream in(row);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string with_line_replaced(const std::string& text, const std::string& from,
                               const std::string& to) {
  std::string out = text;
  const std::size_t at = out.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

TEST(NetworkStage, ParallelLinesGiveTheResultsOfTheSingleLineTheyAmountTo) {
  // The example's line BARRA2-BARRA3 split into two circuits of twice its
  // impedance in every sequence: together they are that line.  Every
  // impedance doubles exactly in binary, so the network stage must come
  // out the same to the last bit, every fault result with it, and each
  // circuit must carry half of the line's current at the same angle.
  const fs::path golden = source_dir() / "tests" / "golden" / "ejemplo";
  const std::string single = read_file(golden / "EJEMPLO.CCC");
  std::string twin = with_line_replaced(single, "     3     1     1     1     1  0.0000",
                                        "     3     2     1     1     1  0.0000");
  const std::string half = "BARRA2BARRA3             0.1200 0.9000 0.0400 0.3000";
  twin = with_line_replaced(twin, "BARRA2BARRA3             0.0600 0.4500 0.0200 0.1500",
                            half + "\n" + half);
  // Faults of the four types, at the line's ends and beyond the transformer.
  const std::string answers = "s\ns\ns\ns\nBARRA3\n0\n0\n4\ns\nBARRA2\n0.01\n0.05\n3\ns\n"
                              "BARRA3\n0\n0.1\n2\ns\nBARRA1\n0\n0\n1\nn\n";
  const std::string one = report_of_run("UNA", single, "UNA\n" + answers);
  const std::string two = report_of_run("DOS", twin, "DOS\n" + answers);
  EXPECT_EQ(network_stage_of(two), network_stage_of(one));

  const auto one_faults = faults_of(one);
  const auto two_faults = faults_of(two);
  ASSERT_EQ(one_faults.size(), 4u);
  ASSERT_EQ(two_faults.size(), 4u);
  for (std::size_t f = 0; f < one_faults.size(); ++f) {
    SCOPED_TRACE("fault " + std::to_string(f + 1));
    const FaultResultsText& a = one_faults[f];
    const FaultResultsText& b = two_faults[f];
    EXPECT_EQ(b.summary, a.summary);
    ASSERT_EQ(a.tables.size(), 8u);
    ASSERT_EQ(b.tables.size(), 8u);
    for (int t : {kSeqVoltages, kSeqTransformers, kSeqGenerators, kPhaseVoltages,
                  kPhaseTransformers, kPhaseGenerators}) {
      EXPECT_EQ(b.tables[static_cast<std::size_t>(t)], a.tables[static_cast<std::size_t>(t)]) << t;
    }
    for (int t : {kSeqLines, kPhaseLines}) {
      const auto& rows_a = a.tables[static_cast<std::size_t>(t)];
      const auto& rows_b = b.tables[static_cast<std::size_t>(t)];
      ASSERT_EQ(rows_a.size(), 2u);  // first end, second end
      ASSERT_EQ(rows_b.size(), 4u);  // the same for each circuit
      for (std::size_t r = 0; r < rows_b.size(); ++r) {
        const auto whole = words_of(rows_a[r % 2]);
        const auto part = words_of(rows_b[r]);
        ASSERT_EQ(part.size(), whole.size()) << rows_b[r];
        EXPECT_EQ(part[0], whole[0]);
        EXPECT_EQ(part[1], whole[1]);
        for (std::size_t w = 2; w + 1 < whole.size(); w += 2) {
          const double modulus = std::strtod(whole[w].c_str(), nullptr);
          EXPECT_NEAR(std::strtod(part[w].c_str(), nullptr), modulus / 2, 0.0011) << rows_b[r];
          if (modulus >= 0.002) {
            EXPECT_EQ(part[w + 1], whole[w + 1]) << rows_b[r];
          }
        }
      }
    }
  }
}

// A row of a table by the bus name it starts with.
std::vector<std::string> row_of(const std::vector<std::string>& rows, const std::string& bus) {
  for (const std::string& r : rows) {
    const auto w = words_of(r);
    if (!w.empty() && w[0] == bus) return w;
  }
  ADD_FAILURE() << "no row for " << bus;
  return std::vector<std::string>(12, "?");
}

TEST(NetworkStage, AnUngroundedSectionDrawsNoGroundCurrentAndShiftsItsNeutral) {
  // BARRA2 and BARRA3 hang from the delta winding of the transformer, joined
  // by the line: no zero-sequence path to ground.  The same network with a
  // machine at BARRA3 that grounds it in the zero sequence only (no z1, no
  // z2) must give the same results for every fault that does not involve
  // the section's zero sequence.
  const fs::path golden = source_dir() / "tests" / "golden" / "network-ungrounded-section";
  const std::string floating = read_file(golden / "AISLADA.CCC");
  std::string grounded = with_line_replaced(floating, "     3     1     1     1     1  1.0000",
                                            "     3     1     1     2     1  1.0000");
  grounded += "BARRA3       YN     0.0000 0.1000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\n";
  const std::string answers =
      "s\ns\ns\ns\nBARRA3\n0\n0\n4\ns\nBARRA3\n0\n0\n1\ns\nBARRA1\n0\n0\n4\nn\n";
  const auto open = faults_of(report_of_run("ABIERTA", floating, "ABIERTA\n" + answers));
  const auto closed = faults_of(report_of_run("CERRADA", grounded, "CERRADA\n" + answers));
  ASSERT_EQ(open.size(), 3u);
  ASSERT_EQ(closed.size(), 3u);
  for (const auto* f : {&open[0], &open[1], &open[2], &closed[0], &closed[1], &closed[2]}) {
    ASSERT_EQ(f->tables.size(), 8u);
  }

  // A ground fault in the section: no current to ground, and the neutral
  // shift of an isolated system: V0 = -E over the whole section, phase a at
  // zero and phases b and c at the line-to-line voltage.  No zero-sequence
  // current in the line.
  const FaultResultsText& ground = open[0];
  bool found = false;
  for (const std::string& l : ground.summary) {
    if (l.rfind("       CORRIENTE DERIVADA A TIERRA", 0) != 0) continue;
    found = true;
    EXPECT_EQ(l.substr(41, 8), "   0.000") << l;
  }
  EXPECT_TRUE(found);
  for (const char* bus : {"BARRA2", "BARRA3"}) {
    SCOPED_TRACE(bus);
    const auto v = row_of(ground.tables[kSeqVoltages], bus);
    EXPECT_EQ(v[1], "1.000");
    EXPECT_EQ(v[2], "180.00");
    const auto p = row_of(ground.tables[kPhaseVoltages], bus);
    EXPECT_EQ(p[1], "0.000");
    EXPECT_EQ(p[3], "1.732");
    EXPECT_EQ(p[5], "1.732");
    const auto i = row_of(ground.tables[kSeqLines], bus);
    EXPECT_EQ(i[2], "0.000");
  }
  // Grounded, the same fault draws current.
  EXPECT_NE(closed[0].summary, ground.summary);

  // A three-phase fault in the section, a ground fault beyond the delta
  // winding: all the same, grounded or not, but for the zero-sequence
  // Thevenin impedance of the section and for the added machine.
  for (std::size_t f : {1u, 2u}) {
    SCOPED_TRACE("fault " + std::to_string(f + 1));
    std::vector<std::string> a = open[f].summary, b = closed[f].summary;
    if (f == 1) {
      for (auto* s : {&a, &b}) {
        for (std::string& l : *s) {
          if (l.rfind("       DE SECUENCIA HOMOPOLAR", 0) == 0) l.clear();
        }
      }
    }
    EXPECT_EQ(a, b);
    for (int t : {kSeqVoltages, kSeqLines, kSeqTransformers, kPhaseVoltages, kPhaseLines,
                  kPhaseTransformers}) {
      EXPECT_EQ(open[f].tables[static_cast<std::size_t>(t)],
                closed[f].tables[static_cast<std::size_t>(t)])
          << t;
    }
  }
}

}  // namespace
}  // namespace kestro::testing
