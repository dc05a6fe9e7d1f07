// The stream that diagnostics go to, and how they are written there.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace kestro {

class ErrorStream {
 public:
  // Diagnostics go to `errors`, each line beginning with `prefix`, written
  // as UTF-8 when `utf8`, otherwise in code page 850.  `beside_screen` says
  // that the console output is shown where the errors are (a terminal).
  void set(std::ostream& errors, bool utf8, std::string prefix, bool beside_screen);
  // Whether a stream was given.
  bool given() const { return errors_ != nullptr; }
  // Writes one diagnostic (UTF-8 text) on a line of its own; a line that a
  // prompt left open on the screen (`after_prompt`) is ended first when the
  // screen is shown beside the errors, so that the text does not run on
  // after the question.
  void write(std::string_view text, bool after_prompt);

 private:
  std::ostream* errors_ = nullptr;
  bool utf8_ = false;
  bool beside_screen_ = true;
  std::string prefix_;
};

}  // namespace kestro
