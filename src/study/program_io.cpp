#include "study/program_io.h"

#include <utility>

namespace kestro {

namespace {

// The screen has 25 lines: as many empty records scroll the old text out of
// view, with no terminal control sequence.
constexpr int kScreenLines = 25;

// While the program waits for the user, the report holds everything
// written to it so far: a run ended at a prompt by an interrupt, a closed
// terminal or a kill signal (the only way out of the bus question) keeps
// its report up to there instead of an empty file.
// Diagnostics name the units in the user's words.  A case file saved as
// UTF-8 by an editor reads as the code page 850 text it stands for.
constexpr UnitDeclaration kUnits[] = {
    {.number = UNIT_KEYBOARD, .role = UnitRole::kConsoleInput, .name = "teclado"},
    {.number = UNIT_SCREEN,
     .role = UnitRole::kConsoleOutput,
     .name = "la pantalla",
     .page_lines = kScreenLines},
    {.number = UNIT_CASE,
     .role = UnitRole::kInputFile,
     .name = "el archivo de datos",
     .text_from_utf8 = true},
    {.number = UNIT_REPORT,
     .role = UnitRole::kOutputFile,
     .name = "el archivo de resultados",
     .kept_current_at_prompts = true},
};

}  // namespace

std::span<const UnitDeclaration> program_units() { return kUnits; }

ProgramIo::ProgramIo(std::istream& keyboard, std::ostream& screen, bool screen_utf8,
                     std::string directory)
    : RecordIo(program_units(), keyboard, screen, screen_utf8, std::move(directory)) {}

}  // namespace kestro
