// kestro: short-circuit computation of three-phase networks by symmetrical
// components.
#include <iostream>

#include "run/run_driver.h"
#include "run/terminal.h"

int main() {
  kestro::prepare_process();
  return kestro::run_kestro(std::cin, std::cout, std::cerr, kestro::screen_wants_utf8(), {},
                            kestro::errors_want_utf8());
}
