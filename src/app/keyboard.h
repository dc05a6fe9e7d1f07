// The keyboard of the interactive run: standard input read in blocks,
// which tells how much can be taken without waiting and which gives way to
// a signal.  While it waits for the user a signal stops the run at once
// (the reading side of the streams would go on waiting through it).
#pragma once

#include <streambuf>

namespace kestro {

class Keyboard : public std::streambuf {
 public:
  // Standard input on POSIX systems; elsewhere the C++ standard input.
  Keyboard();

 protected:
  int_type underflow() override;
  std::streamsize showmanyc() override;

 private:
  char buffer_[1 << 14];
};

}  // namespace kestro
