// One rule for the text of diagnostics: Spanish with its accents in UTF-8
// for an error stream that is a UTF-8 terminal, plain ASCII without accents
// for any other (never bytes of a code page); at a terminal the end of the
// answers is told by the question alone.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dialogue/dialogue_run.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

struct DialogueEnd {
  int status;
  std::string errors;
};

// The example case, its name and `answers` typed, errors in UTF-8 or not,
// from a keyboard that is a terminal or not.
DialogueEnd run_example(const std::string& answers, bool errors_utf8, bool keyboard_terminal) {
  TempDir dir;
  fs::copy_file(source_dir() / "examples" / "EJEMPLO.CCC", dir / "EJEMPLO.CCC");
  std::istringstream keyboard(answers);
  std::ostringstream screen;
  std::ostringstream errors;
  const int status = run_kestro(keyboard, screen, errors, false, dir.path().string(), errors_utf8,
                                keyboard_terminal);
  std::string text = errors.str();
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  return {status, text};
}

TEST(DiagnosticText, AccentsForAUtf8TerminalAndPlainAsciiElsewhere) {
  struct Row {
    const char* answers;
    bool utf8;
    bool terminal;
    const char* diagnostic;
  };
  const Row rows[] = {
      // A missing case file, then the end of the answers at the name asked again.
      {"ejemplo\n", true, false,
       "kestro: no se encontr\xC3\xB3 el archivo de datos \"ejemplo.CCC\": el nombre se usa tal "
       "como se escribe, con sus may\xC3\xBAsculas y min\xC3\xBAsculas, y se le agrega .CCC\n"},
      {"ejemplo\n", false, false,
       "kestro: no se encontro el archivo de datos \"ejemplo.CCC\": el nombre se usa tal como se "
       "escribe, con sus mayusculas y minusculas, y se le agrega .CCC\n"},
      // The answers end at the first confirmation: from a file, by its line.
      {"EJEMPLO\n", true, false,
       "kestro: teclado: las respuestas terminan en la l\xC3\xADnea 1; falta la respuesta a \"Los "
       "datos estan correctos (s/n)?\"\n"},
      {"EJEMPLO\n", false, false,
       "kestro: teclado: las respuestas terminan en la linea 1; falta la respuesta a \"Los datos "
       "estan correctos (s/n)?\"\n"},
      // At a terminal, by the question alone.
      {"EJEMPLO\n", true, true,
       "kestro: teclado: se cerr\xC3\xB3 la entrada (fin de las respuestas); falta la respuesta a "
       "\"Los datos estan correctos (s/n)?\"\n"},
      {"EJEMPLO\n", false, true,
       "kestro: teclado: se cerro la entrada (fin de las respuestas); falta la respuesta a \"Los "
       "datos estan correctos (s/n)?\"\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.answers) + (row.utf8 ? " utf8" : " ascii") +
                 (row.terminal ? " terminal" : ""));
    const DialogueEnd run = run_example(row.answers, row.utf8, row.terminal);
    EXPECT_EQ(run.errors, row.diagnostic);
    if (!row.utf8) {
      for (const char c : run.errors) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << run.errors;
    }
  }
}

}  // namespace
}  // namespace kestro::testing
