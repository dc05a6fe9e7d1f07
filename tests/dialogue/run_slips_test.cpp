// Whole runs that meet a slip or an awkward file: answers typed wrong and
// then right, case files saved as UTF-8, report names that are no plain
// file, a keyboard that cannot be read, a case file that is its own report.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "dialogue/dialogue_run.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

const std::string kAccept = "EJEMPLO\ns\ns\ns\ns\n";

std::string example_case() {
  return read_file(source_dir() / "tests" / "golden" / "ejemplo" / "EJEMPLO.CCC");
}

// A run of the example in a fresh directory: status, screen, errors, report.
struct ExampleRun {
  RunResult result;
  std::string report;
};

ExampleRun run_example(const std::string& answers, const std::string& case_text = example_case()) {
  TempDir dir;
  write_file(dir / "EJEMPLO.CCC", case_text);
  ExampleRun r{run_in_process(answers, dir.path()), {}};
  r.report = read_file(dir / "EJEMPLO.SAL");
  return r;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
  return n;
}

// A slip in the fault dialogue costs one message and one more answer: the
// report is byte for byte that of the same faults typed right the first
// time (other digits for the same numbers, where the slip is a form of
// writing them), and the run ends in order.
struct Slip {
  const char* name;
  std::string answers;  // after the case is accepted
  std::string right;    // the same faults typed right
  std::vector<std::string> messages;  // on the screen, each once
};

void PrintTo(const Slip& s, std::ostream* os) { *os << s.name; }

const std::string kR = "LA RESISTENCIA DEBE SER UN NUMERO (EJ.: 0.05)";
const std::string kX = "LA REACTANCIA DEBE SER UN NUMERO (EJ.: 0.05)";
const std::string kType = "EL TIPO DE FALLA DEBE SER 1, 2, 3 O 4";
const std::string kLong = "LA RESPUESTA SUPERA LOS 80 CARACTERES";

std::vector<Slip> slips() {
  return {
      {"decimal_comma", "BARRA3\n0,05\n0,1\n4\nn\n", "BARRA3\n5E-2\n.1\n4\nn\n", {}},
      // Read whole: 0.00125 is not cut to 0.001.
      {"seven_characters", "BARRA3\n0.00125\n0\n4\nn\n", "BARRA3\n1.25E-3\n0\n4\nn\n", {}},
      {"blanks_around", "BARRA3\n   0.05  \n\t0.1\n  2 \nn\n", "BARRA3\n0.05\n0.1\n2\nn\n", {}},
      {"letters_for_the_resistance", "BARRA3\nabc\n0.05\n0\n4\nn\n", "BARRA3\n0.05\n0\n4\nn\n",
       {kR}},
      {"a_j_before_the_reactance", "BARRA3\n0\nj0.1\n0.1\n1\nn\n", "BARRA3\n0\n0.1\n1\nn\n", {kX}},
      {"types_outside_the_menu", "BARRA2\n0\n0\n0\n5\n14\nX\n3\nn\n", "BARRA2\n0\n0\n3\nn\n",
       {kType}},
      {"an_answer_of_81_characters",
       "BARRA3\n" + std::string(78, ' ') + "0.5\n0.5\n0\n4\nn\n", "BARRA3\n0.5\n0\n4\nn\n", {kLong}},
      {"slips_in_the_second_fault", "BARRA3\n0\n0\n4\ns\nBARRA1\n0;1\n0.1\n0\n0\n1\nn\n",
       "BARRA3\n0\n0\n4\ns\nBARRA1\n0.1\n0\n1\nn\n", {kR}},
      // The end of the answers at the last question is a "no".
      {"no_last_answer", "BARRA3\n0,05\n0\n4\n", "BARRA3\n0.05\n0\n4\nn\n", {}},
  };
}

class Slips : public ::testing::TestWithParam<Slip> {};

TEST_P(Slips, CostOneMessageAndOneAnswer) {
  const Slip& s = GetParam();
  const ExampleRun slipped = run_example(kAccept + s.answers);
  const ExampleRun right = run_example(kAccept + s.right);
  ASSERT_EQ(right.result.status, 0) << right.result.errors;
  EXPECT_EQ(slipped.result.status, 0) << slipped.result.errors;
  EXPECT_EQ(slipped.result.errors, "");
  EXPECT_TRUE(slipped.report == right.report) << "the report differs from the one typed right";
  for (const std::string& m : s.messages) {
    EXPECT_GE(count(slipped.result.screen, m), 1) << m;
  }
  const std::string closing = " Observe los resultados en el archivo EJEMPLO.SAL";
  EXPECT_NE(slipped.result.screen.find(closing), std::string::npos);
  // Nothing else on the screen differs but the slips and their messages:
  // the right run's screen holds no message at all.
  for (const std::string& m : {kR, kX, kType, kLong}) {
    EXPECT_EQ(count(right.result.screen, m), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Slips, ::testing::ValuesIn(slips()),
                         [](const ::testing::TestParamInfo<Slip>& p) { return std::string(p.param.name); });

// The end of the answers while a question is asked again ends the run: the
// diagnostic names the question, the report says why it stops.
TEST(SlipsThenTheEnd, TheRunEndsNamingTheQuestion) {
  struct Row {
    std::string answers;
    std::string question;
  };
  const Row rows[] = {
      {"BARRA3\nabc\n", "Ingrese la resistencia de la falla :"},
      {"BARRA3\n0\nx\n", "Ingrese la reactancia de la falla  :"},
      {"BARRA3\n0\n0\n9\n", "Falla tipo:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answers);
    const ExampleRun r = run_example(kAccept + row.answers);
    EXPECT_EQ(r.result.status, 1);
    EXPECT_NE(r.result.errors.find("kestro: teclado: las respuestas terminan en la linea"),
              std::string::npos)
        << r.result.errors;
    EXPECT_NE(r.result.errors.find("falta la respuesta a \"" + row.question + "\""),
              std::string::npos)
        << r.result.errors;
    // On a line of its own after the open prompt.
    EXPECT_EQ(r.result.errors.front(), '\n');
    const std::string cut =
        "\n     *** CORRIDA INTERRUMPIDA: SE TERMINARON LAS RESPUESTAS DEL TECLADO ***\n";
    ASSERT_GE(r.report.size(), cut.size());
    EXPECT_EQ(r.report.substr(r.report.size() - cut.size()), cut);
    EXPECT_EQ(r.report.find("RESULTADOS DE LA FALLA"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// Case files saved as UTF-8

// The example with an accented title and a bus named BARRÑ3, in code page
// 850 or in UTF-8 (with a byte-order mark), the columns counted in
// characters as an editor shows them.
std::string accented_case(bool utf8) {
  const std::string a_acute = utf8 ? "\xC3\x81" : "\xB5";   // Á
  const std::string n_tilde = utf8 ? "\xC3\x91" : "\xA5";   // Ñ
  std::string text = example_case();
  auto replace = [&](const std::string& from, const std::string& to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
      text.replace(at, from.size(), to);
      at += to.size();
    }
  };
  replace("EJEMPLO DE RED CON TRES BARRAS", "FALLA MONOF" + a_acute + "SICA");
  replace("BARRA3", "BARR" + n_tilde + "3");
  return (utf8 ? "\xEF\xBB\xBF" : "") + text;
}

TEST(Utf8CaseFile, ReadsAsTheSameCaseInCodePage850) {
  const std::string answers = kAccept + "BARR\xA5" "3\n0\n0\n4\nn\n";
  const ExampleRun cp850 = run_example(answers, accented_case(false));
  const ExampleRun utf8 = run_example(answers, accented_case(true));
  ASSERT_EQ(cp850.result.status, 0) << cp850.result.errors;
  EXPECT_EQ(utf8.result.status, 0) << utf8.result.errors;
  EXPECT_TRUE(utf8.report == cp850.report) << "the UTF-8 file reads otherwise";
  EXPECT_EQ(utf8.result.screen, cp850.result.screen);
  EXPECT_NE(cp850.report.find("FALLA MONOF\xB5SICA"), std::string::npos);
}

TEST(Utf8CaseFile, ANameTypedAtAUtf8TerminalMatches) {
  TempDir dir;
  write_file(dir / "EJEMPLO.CCC", accented_case(true));
  std::istringstream keyboard(kAccept + "BARR\xC3\x91" "3\n0\n0\n4\nn\n");
  std::ostringstream screen, errors;
  EXPECT_EQ(run_kestro(keyboard, screen, errors, true, dir.path().string()), 0) << errors.str();
  EXPECT_EQ(count(screen.str(), "NO EXISTE"), 0);
  const std::string report = read_file(dir / "EJEMPLO.SAL");
  EXPECT_NE(report.find("BARR\xA5" "3"), std::string::npos);
}

TEST(Utf8CaseFile, TextWithoutACodePage850FormKeepsItsBytes) {
  // The euro sign has no code page 850 form: the line is kept as it is.
  std::string text = example_case();
  text.replace(0, 30, "PRECIO EN \xE2\x82\xAC");
  const ExampleRun r = run_example(kAccept + "BARRA3\n0\n0\n4\nn\n", text);
  EXPECT_EQ(r.result.status, 0) << r.result.errors;
  EXPECT_NE(r.report.find("PRECIO EN \xE2\x82\xAC"), std::string::npos);
}

#ifndef _WIN32
// ---------------------------------------------------------------------------
// Files that are not plain files, and streams that fail

const std::string kGood = kAccept + "BARRA3\n0\n0\n4\nn\n";

// The built program in `dir` with the shell redirections `io`, after the
// shell command `before`.
int run_shell_after(const fs::path& dir, const std::string& before, const std::string& io) {
  const std::string cmd =
      "cd '" + dir.string() + "' && { " + before + "timeout 60 '" KESTRO_BINARY + io + "; }";
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(ReportFiles, ALinkToADeviceOrAPipeIsWrittenLikeAFile) {
  const std::string reference = run_example(kGood).report;
  {  // /dev/null takes the report; nothing can be cut there.
    TempDir dir;
    write_file(dir / "EJEMPLO.CCC", example_case());
    fs::create_symlink("/dev/null", dir / "EJEMPLO.SAL");
    const RunResult r = run_binary(kGood, dir.path());
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
  }
  {  // A named pipe with a reader gets the whole report.
    TempDir dir;
    write_file(dir / "EJEMPLO.CCC", example_case());
    write_file(dir / "answers", kGood);
    ASSERT_EQ(::mkfifo((dir / "EJEMPLO.SAL").c_str(), 0600), 0);
    // The reader waits at the pipe first, so that no byte is lost.
    const int status = run_shell_after(dir.path(), "cat EJEMPLO.SAL > got & ", "' < answers > screen 2> errors; s=$?; wait; exit $s");
    EXPECT_EQ(status, 0) << read_file(dir / "errors");
    EXPECT_TRUE(read_file(dir / "got") == reference);
  }
  {  // A reader that comes to the pipe only after the run has begun: the
     // program waits for it, and it gets the whole report.
    TempDir dir;
    write_file(dir / "EJEMPLO.CCC", example_case());
    write_file(dir / "answers", kGood);
    ASSERT_EQ(::mkfifo((dir / "EJEMPLO.SAL").c_str(), 0600), 0);
    const int status = run_shell_after(
        dir.path(), "",
        "' < answers > screen 2> errors & k=$!; sleep 1; timeout 20 cat EJEMPLO.SAL > got; wait $k");
    EXPECT_EQ(status, 0) << read_file(dir / "errors");
    EXPECT_TRUE(read_file(dir / "got") == reference);
  }
  {  // A report that may be written but not read.
    TempDir dir;
    write_file(dir / "EJEMPLO.CCC", example_case());
    write_file(dir / "EJEMPLO.SAL", std::string(20000, 'x'));
    fs::permissions(dir / "EJEMPLO.SAL", fs::perms::owner_write);
    const RunResult r = run_binary(kGood, dir.path());
    EXPECT_EQ(r.status, 0) << r.errors;
    fs::permissions(dir / "EJEMPLO.SAL", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(read_file(dir / "EJEMPLO.SAL") == reference);
  }
}

TEST(ReportFiles, AFullDiskIsReportedBeforeTheCaseIsListed) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  write_file(dir / "EJEMPLO.CCC", example_case());
  fs::create_symlink("/dev/full", dir / "EJEMPLO.SAL");
  const RunResult r = run_binary(kGood, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("no se puede escribir el archivo de resultados EJEMPLO.SAL: no queda "
                          "espacio en el disco"),
            std::string::npos)
      << r.errors;
  EXPECT_EQ(r.screen.find("TITULO DEL CASO"), std::string::npos);
}

TEST(ReportFiles, ACaseFileThatIsItsReportIsNeverWiped) {
  const std::string text = example_case();
  for (const bool symbolic : {false, true}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    TempDir dir;
    write_file(dir / "EJEMPLO.CCC", text);
    if (symbolic) {
      fs::create_symlink("EJEMPLO.CCC", dir / "EJEMPLO.SAL");
    } else {
      fs::create_hard_link(dir / "EJEMPLO.CCC", dir / "EJEMPLO.SAL");
    }
    const RunResult r = run_binary(kGood, dir.path());
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.screen.find("*** EL ARCHIVO DE DATOS ES EL MISMO ARCHIVO QUE EL DE RESULTADOS ***"),
              std::string::npos);
    EXPECT_NE(r.errors.find("\"EJEMPLO.CCC\" y \"EJEMPLO.SAL\" son el mismo archivo"),
              std::string::npos)
        << r.errors;
    EXPECT_EQ(read_file(dir / "EJEMPLO.CCC"), text);
  }
}

TEST(Keyboard, AStreamThatCannotBeReadIsAKeyboardDiagnostic) {
  struct Row {
    const char* what;
    const char* io;
    const char* reason;
  };
  const Row rows[] = {
      {"a directory", "< . > screen 2> errors", "(es una carpeta)"},
      {"closed", "<&- > screen 2> errors", "(esta cerrado)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    EXPECT_EQ(run_shell_after(dir.path(), "", std::string("' ") + row.io), 1);
    const std::string errors = read_file(dir / "errors");
    EXPECT_NE(errors.find("kestro: teclado: no se puede leer la respuesta a \"INTRODUZCA EL "
                          "NOMBRE DEL ARCHIVO FUENTE [.CCC] ...\" " +
                          std::string(row.reason)),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("interno"), std::string::npos);
  }
}
#endif

}  // namespace
}  // namespace kestro::testing
