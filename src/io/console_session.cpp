#include "io/console_session.h"

#include <utility>

namespace kestro {

ConsoleSession::ConsoleSession(OutputUnit* screen, InputUnit* keyboard,
                               std::vector<OutputUnit*> kept_current)
    : screen_(screen), keyboard_(keyboard), kept_current_(std::move(kept_current)) {
  if (keyboard_ != nullptr) keyboard_->session = this;
}

void ConsoleSession::at_prompt() {
  if (screen_ != nullptr) {
    screen_->note_shown();
    if (keyboard_ == nullptr || !keyboard_->ready()) screen_->flush();
    if (keyboard_ != nullptr) keyboard_->question = screen_->last_shown;
  }
  // Past the first cut, the files are handed over only when the keyboard
  // is about to wait; text written while answers wait goes out in full
  // blocks.
  for (OutputUnit* u : kept_current_) {
    if (u->open && u->cut_pending) u->hand_over();
  }
}

void ConsoleSession::before_wait() {
  if (screen_ != nullptr) screen_->flush();
  for (OutputUnit* u : kept_current_) {
    if (u->open) u->hand_over();
  }
}

void ConsoleSession::show_screen() {
  if (screen_ != nullptr) screen_->flush();
}

bool ConsoleSession::end_screen_line() noexcept {
  if (screen_ == nullptr) return false;
  try {
    screen_->flush();
  } catch (...) {
  }
  const bool open = screen_->line_open;
  screen_->line_open = false;
  return open;
}

}  // namespace kestro
