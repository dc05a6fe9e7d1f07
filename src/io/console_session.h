// The console of a run kept in step with its user: what was written to the
// screen is shown, and the output files declared kept current are handed
// to their files, whenever the keyboard would make the user wait.  While
// the keyboard holds answers typed or piped ahead nobody waits, and the
// text goes out in blocks.
//
// Two moments drive it: a prompt (a record of the screen left open by "$",
// or a READ from the keyboard about to take its record) and the moment the
// keyboard has nothing ready and is about to wait.
#pragma once

#include <vector>

#include "io/input_unit.h"
#include "io/output_unit.h"

namespace kestro {

class ConsoleSession {
 public:
  // Any of the units may be missing (nullptr).  The keyboard tells the
  // session before it waits.
  ConsoleSession(OutputUnit* screen, InputUnit* keyboard, std::vector<OutputUnit*> kept_current);
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // At a prompt: the question is taken from what was written to the screen
  // since the last one, the screen is shown unless the keyboard holds
  // answers already, and an older file kept current is cut at this run's
  // text (at the first prompt, even when its answer is waiting).
  void at_prompt();
  // Before the keyboard waits for the user: the screen is shown and the
  // files kept current hold everything written, should the run end while
  // it waits.
  void before_wait();

  // Makes what was written to the screen visible.
  void show_screen();
  // Before a diagnostic: the screen is shown (a screen that cannot take it
  // is no further concern then), and whether a prompt left its line open
  // there, which is now taken as ended.
  bool end_screen_line() noexcept;

 private:
  OutputUnit* screen_;
  InputUnit* keyboard_;
  std::vector<OutputUnit*> kept_current_;
};

}  // namespace kestro
