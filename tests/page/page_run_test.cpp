// The page as the two front ends write it: a batch study and the dialogue
// with --html, the page's numbers against the report's, the pages of a
// fault without a finite solution and of a ground fault in a section cut
// off from ground, and a page that appears whole or not at all.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "batch/batch_run.h"
#include "dialogue/dialogue_run.h"
#include "page/level_scale.h"
#include "page/one_line_diagram.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

fs::path golden(std::string_view run) { return source_dir() / "tests" / "golden" / run; }

void copy_into(const fs::path& dir, const fs::path& from) {
  fs::copy_file(from, dir / from.filename(), fs::copy_options::overwrite_existing);
}

struct BatchRun {
  int status;
  std::string errors;
};

BatchRun batch(const fs::path& dir, BatchOptions options) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream errors;
  const int status = run_batch(options, in, out, errors, false, false, dir.string());
  return {status, errors.str()};
}

BatchOptions study(std::string case_name, std::string faults, std::string html) {
  BatchOptions o;
  o.case_name = std::move(case_name);
  o.faults_file = std::move(faults);
  o.html_file = std::move(html);
  return o;
}

// The page of two faults (`faults`, a faults file) on the case of golden
// run `run`, cut where the second fault starts.
struct TwoFaultPage {
  std::string first;
  std::string second;
};

TwoFaultPage page_of_two_faults(std::string_view run, std::string_view case_name,
                                std::string_view faults) {
  TempDir dir;
  copy_into(dir.path(), golden(run) / (std::string(case_name) + ".CCC"));
  write_file(dir / "f.faults", faults);
  const BatchRun result = batch(dir.path(), study(std::string(case_name), "f.faults", "p.html"));
  EXPECT_EQ(result.status, 0) << result.errors;
  const std::string page = read_file(dir / "p.html");
  const std::size_t second = page.find("data-fault=\"2\"");
  EXPECT_NE(second, std::string::npos);
  if (second == std::string::npos) return {page, {}};
  return {page.substr(0, second), page.substr(second)};
}

// The value of the cell tagged `key` on the page.
std::string cell(const std::string& page, const std::string& key) {
  std::smatch m;
  const std::regex pattern("data-k=\"" + key + "\">([^<]*)<");
  return std::regex_search(page, m, pattern) ? m[1].str() : "(no " + key + ")";
}

// The numbers of one line of the report that starts with `label`.
std::vector<std::string> report_numbers(const std::string& report, const std::string& label) {
  const std::size_t at = report.find(label);
  if (at == std::string::npos) return {};
  const std::string line = report.substr(at, report.find('\n', at) - at);
  std::vector<std::string> numbers;
  const std::regex number("-?[0-9]*\\.[0-9]+");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), number);
       it != std::sregex_iterator(); ++it) {
    numbers.push_back(it->str());
  }
  return numbers;
}

TEST(PageRun, TheExamplesPageShowsTheReportsFaultCurrents) {
  TempDir dir;
  for (const char* f : {"EJEMPLO.CCC", "EJEMPLO.faults"}) copy_into(dir.path(), source_dir() / "examples" / f);
  const BatchRun run = batch(dir.path(), study("EJEMPLO", "EJEMPLO.faults", "ejemplo.html"));
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string page = read_file(dir / "ejemplo.html");
  const std::string report = read_file(dir / "EJEMPLO.SAL");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"es\">", 0), 0u);
  const struct {
    const char* label;
    const char* key;
  } rows[] = {{"COMPONENTE DE SECUENCIA CERO", "i0"}, {"COMPONENTE DE SECUENCIA DIRECTA", "i1"},
              {"COMPONENTE DE SECUENCIA INVERSA", "i2"}, {"CORRIENTE DE FALLA FASE A", "ia"},
              {"CORRIENTE DE FALLA FASE B", "ib"},       {"CORRIENTE DE FALLA FASE C", "ic"},
              {"CORRIENTE DERIVADA A TIERRA", "ig"}};
  for (const auto& row : rows) {
    const std::vector<std::string> printed = report_numbers(report, row.label);
    ASSERT_EQ(printed.size(), 2u) << row.label;
    EXPECT_EQ(cell(page, std::string(row.key) + "-mod"), printed[0]) << row.label;
    EXPECT_EQ(cell(page, std::string(row.key) + "-ang"), printed[1]) << row.label;
  }
  // The hand check ends in the printed current: Ia = 3 I0 = 2.184.
  EXPECT_NE(page.find("Ia = 3·I0 = 2.184 ∠ -85.83° pu"), std::string::npos);
  // The page needs nothing beyond itself.
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("href="), std::string::npos);
}

TEST(PageRun, AFaultWithoutAFiniteSolutionSaysWhyAndDrawsItsConnection) {
  const TwoFaultPage page =
      page_of_two_faults("fault-no-solution", "SINSOL", "BARRA2 0 -0.5 1\nBARRA2 0 0.1 1\n");
  EXPECT_NE(page.first.find("no tiene solución finita: la impedancia de la falla anula la de "
                            "Thevenin (Z1 + ZF = 0)"),
            std::string::npos);
  // The first fault has no results to show, only its connection; the
  // second one has: 1 / 0.6.
  EXPECT_EQ(page.first.find("data-k=\"ia-mod\""), std::string::npos);
  EXPECT_NE(page.first.find("I1 = sin solución"), std::string::npos);
  EXPECT_EQ(cell(page.second, "ia-mod"), "1.667");
}

TEST(PageRun, AGroundFaultInASectionCutOffFromGroundSaysNoCurrentFlows) {
  const TwoFaultPage page = page_of_two_faults("network-ungrounded-section", "AISLADA",
                                               "BARRA3 0 0 4\nBARRA3 0 0 1\n");
  EXPECT_NE(page.first.find("data-k=\"ungrounded\""), std::string::npos);
  EXPECT_NE(page.first.find("no circula corriente homopolar"), std::string::npos);
  EXPECT_EQ(cell(page.first, "ia-mod"), "0.000");
  // The three-phase fault there does not involve the zero sequence:
  // 1 / (0.02 + j0.43) = 2.323 pu, and nothing is said about ground.
  EXPECT_EQ(page.second.find("data-k=\"ungrounded\""), std::string::npos);
  EXPECT_EQ(cell(page.second, "ia-mod"), "2.323");
}

TEST(PageRun, AStudyThatComputesNothingLeavesTheOlderPageAsItWas) {
  TempDir dir;
  copy_into(dir.path(), source_dir() / "examples" / "EJEMPLO.CCC");
  write_file(dir / "f.faults", "NOEXISTE 0 0 1\n");
  write_file(dir / "p.html", "older page\n");
  const BatchRun run = batch(dir.path(), study("EJEMPLO", "f.faults", "p.html"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read_file(dir / "p.html"), "older page\n");
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find("parcial"), std::string::npos);
  }
}

TEST(PageRun, ThePageOfEveryBusColoursTheDiagramAndListsTheTablesLevels) {
  TempDir dir;
  copy_into(dir.path(), source_dir() / "examples" / "EJEMPLO.CCC");
  BatchOptions o = study("EJEMPLO", "", "p.html");
  o.all_buses = true;
  o.summary = true;
  const BatchRun run = batch(dir.path(), o);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string page = read_file(dir / "p.html");
  // The three-phase fault at BARRA1: 1 / j0.2 = 5 pu, as the table prints it.
  EXPECT_EQ(cell(page, "level-1-1"), "5.000");
  EXPECT_EQ(cell(page, "level-3-1"), "2.323");
  // BARRA1 has the highest three-phase level and BARRA3 the lowest: the
  // two ends of the colour scale.
  if (one_line_diagram_available()) {
    EXPECT_NE(page.find("fill=\"" + std::string(band_colour(LEVEL_BANDS - 1)) + "\""),
              std::string::npos);
    EXPECT_NE(page.find("fill=\"" + std::string(band_colour(0)) + "\""), std::string::npos);
  } else {
    EXPECT_NE(page.find("data-k=\"no-diagram\""), std::string::npos);
  }
}

TEST(PageRun, ARatingStudysPageShowsItsFiguresInKiloamperes) {
  TempDir dir;
  for (const char* f : {"EJEMPLO.CCC", "EJEMPLO.faults", "EJEMPLO.kv"}) {
    copy_into(dir.path(), source_dir() / "examples" / f);
  }
  BatchOptions o = study("EJEMPLO", "EJEMPLO.faults", "p.html");
  o.rating.given = true;
  o.rating.kv_file = "EJEMPLO.kv";
  o.mva_given = true;
  o.mva_base = 100.0f;
  o.summary = true;
  const BatchRun run = batch(dir.path(), o);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string page = read_file(dir / "p.html");
  // The ground fault at BARRA3 (66 kV) with c = 1.1: 1.1 x 2.184 pu times
  // the base current 100 MVA / (sqrt(3) 66 kV) = 0.8748 kA is 2.102 kA.
  EXPECT_NE(page.find("Valores para dimensionar equipos (kA)"), std::string::npos);
  EXPECT_EQ(cell(page, "iec-c"), "1.10");
  EXPECT_EQ(cell(page, "iec-I&quot;k"), "2.102");
  // The report's own numbers stay those of the computed fault (c = 1.1).
  EXPECT_EQ(cell(page, "ia-mod"), "2.402");
}

TEST(PageRun, TheDialogueWithHtmlShowsTheSameScreenAndWritesThePage) {
  TempDir plain;
  TempDir with_page;
  const std::string answers = read_file(source_dir() / "examples" / "EJEMPLO.answers");
  std::string screens[2];
  int statuses[2] = {};
  const fs::path* dirs[2] = {&plain.path(), &with_page.path()};
  for (int i = 0; i < 2; ++i) {
    copy_into(*dirs[i], source_dir() / "examples" / "EJEMPLO.CCC");
    std::istringstream keyboard(answers);
    std::ostringstream screen;
    std::ostringstream errors;
    statuses[i] = run_kestro(keyboard, screen, errors, false, dirs[i]->string(), false, false,
                             i == 0 ? std::string() : std::string("p.html"));
    screens[i] = screen.str();
    EXPECT_EQ(errors.str(), "");
  }
  EXPECT_EQ(statuses[0], 0);
  EXPECT_EQ(statuses[1], 0);
  EXPECT_EQ(screens[0], screens[1]);
  EXPECT_EQ(read_file(plain / "EJEMPLO.SAL"), read_file(with_page / "EJEMPLO.SAL"));
  const std::string page = read_file(with_page / "p.html");
  EXPECT_EQ(cell(page, "ia-mod"), "2.184");
  EXPECT_FALSE(fs::exists(plain / "p.html"));
}

TEST(PageRun, TheDialoguesPageIsNeverWrittenOverTheReportOrForADeclinedCase) {
  const std::string answers = read_file(source_dir() / "examples" / "EJEMPLO.answers");
  const struct {
    std::string html;
    std::string answers;
    int status;
    std::string diagnostic;
  } cases[] = {
      {"EJEMPLO.SAL", answers, 1, "--html 'EJEMPLO.SAL' es el archivo 'EJEMPLO.SAL' del caso"},
      {"p.html", "EJEMPLO\nn\n", 0, ""},  // the first section declined
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    TempDir dir;
    copy_into(dir.path(), source_dir() / "examples" / "EJEMPLO.CCC");
    write_file(dir / "p.html", "older page\n");
    std::istringstream keyboard(c.answers);
    std::ostringstream screen;
    std::ostringstream errors;
    EXPECT_EQ(run_kestro(keyboard, screen, errors, false, dir.path().string(), false, false, c.html),
              c.status);
    EXPECT_NE(errors.str().find(c.diagnostic), std::string::npos) << errors.str();
    EXPECT_EQ(read_file(dir / "p.html"), "older page\n");
    EXPECT_EQ(read_file(dir / "EJEMPLO.SAL").find("<!DOCTYPE"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().find("parcial"), std::string::npos);
    }
  }
}

TEST(PageRun, HtmlAloneIsTheDialogueAndWithACaseABatchStudy) {
  const char* dialogue[] = {"kestro", "--html", "p.html"};
  const CommandLine a = parse_command_line(3, dialogue);
  EXPECT_EQ(a.action, CommandLine::Action::kInteractive);
  EXPECT_EQ(a.html_file, "p.html");
  const char* batch_study[] = {"kestro", "--html=p.html", "--all-buses", "RED25"};
  const CommandLine b = parse_command_line(4, batch_study);
  EXPECT_EQ(b.action, CommandLine::Action::kBatch);
  EXPECT_EQ(b.html_file, "p.html");
  const char* no_case[] = {"kestro", "--html", "p.html", "--all-buses"};
  EXPECT_EQ(parse_command_line(4, no_case).action, CommandLine::Action::kUsageError);
}

}  // namespace
}  // namespace kestro::testing
