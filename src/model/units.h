// The program's four units: the numbers by which every stage names the
// keyboard, the screen, the case file and the report file.  The study core
// declares them to the record engine (study/program_io.h).
#pragma once

namespace kestro {

inline constexpr int UNIT_KEYBOARD = 5;
inline constexpr int UNIT_SCREEN = 6;
inline constexpr int UNIT_CASE = 8;
inline constexpr int UNIT_REPORT = 9;

}  // namespace kestro
