// The text of every number the page shows, made by the routines and with
// the fields of the report (and of the fault-level table), so that the page
// and the report print the same digits: a value is rounded once, by the
// field the report gives it, and the page shows that text without its
// leading blanks.
#pragma once

#include <string>
#include <string_view>

#include "model/case_data.h"
#include "model/complex.h"

namespace kestro {

// A value as a field of `width` columns and `decimals` decimals prints
// it, blanks cut.
std::string printed(float value, int width, int decimals);

// Modulus and angle of a value, each as its field prints it.
struct PrintedPolar {
  std::string modulus;
  std::string angle;
};

// The fault's currents (sequence, phase, to ground): F8.3 and F7.2, the
// angle always.
PrintedPolar printed_fault_current(Complex z);
// A bus's sequence voltages: F6.3 and F7.2, the angle always.
PrintedPolar printed_sequence_voltage(Complex z);
// A bus's phase voltages: F6.3 and F7.2, the angle only above the cut-off.
PrintedPolar printed_phase_voltage(Complex z);
// A Thevenin or fault impedance as the summary prints it: "R +jX", each
// part F6.3.
std::string printed_impedance(Complex z);
// The prefault voltage as the case listing prints it (F4.2).
std::string printed_prefault_voltage(float e);

// A text of the case (code page 850) as UTF-8 with the characters that
// mark up HTML escaped, trailing blanks cut.
std::string page_text(std::string_view cp850);
// A UTF-8 text with the characters that mark up HTML escaped.
std::string escaped(std::string_view utf8);

}  // namespace kestro
