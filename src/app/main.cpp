// kestro: short-circuit computation of three-phase networks by symmetrical
// components.
#include <iostream>

#include "app/command_line.h"
#include "app/keyboard.h"
#include "app/terminal.h"
#include "batch/batch_run.h"
#include "dialogue/dialogue_run.h"
#include "io/utf8_text.h"
#include "study/interruption.h"

int main(int argc, char** argv) {
  kestro::prepare_process();
  // Without arguments, the interactive program.
  const kestro::CommandLine cl = kestro::parse_command_line(argc, argv);
  switch (cl.action) {
    case kestro::CommandLine::Action::kInteractive: {
      kestro::install_interruption_handlers();
      kestro::Keyboard keys;
      std::istream keyboard(&keys);
      return kestro::run_kestro(keyboard, std::cout, std::cerr, kestro::screen_wants_utf8(), {},
                                kestro::errors_want_utf8(), kestro::keyboard_is_terminal(),
                                cl.html_file);
    }
    case kestro::CommandLine::Action::kHelp:
    case kestro::CommandLine::Action::kVersion: {
      const bool help = cl.action == kestro::CommandLine::Action::kHelp;
      kestro::write_screen_text(std::cout, help ? kestro::usage_text() : kestro::version_text(),
                                kestro::screen_wants_utf8());
      std::cout.flush();
      if (std::cout) return kestro::EXIT_COMPUTED;
      kestro::write_text(std::cerr, "kestro: error al escribir en la salida estándar\n",
                         kestro::errors_want_utf8());
      return kestro::EXIT_INPUT_ERROR;
    }
    case kestro::CommandLine::Action::kUsageError:
      kestro::write_text(std::cerr, "kestro: " + cl.error + "\n", kestro::errors_want_utf8());
      return kestro::EXIT_USAGE;
    case kestro::CommandLine::Action::kBatch:
      break;
  }
  kestro::install_interruption_handlers();
  // The table of a rating study follows the locale also when it goes to a
  // file; the other tables are UTF-8 on a terminal that expects it only.
  const bool out_utf8 = cl.rating.given ? kestro::locale_wants_utf8() : kestro::screen_wants_utf8();
  return kestro::run_batch(cl, std::cin, std::cout, std::cerr, out_utf8,
                           kestro::errors_want_utf8());
}
