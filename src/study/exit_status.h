// The exit statuses of a run, the same for the dialogue and a batch study.
#pragma once

namespace kestro {

inline constexpr int EXIT_COMPUTED = 0;      // results written, or the user declined a section
inline constexpr int EXIT_INPUT_ERROR = 1;   // malformed input, end of input, a failed write
inline constexpr int EXIT_USAGE = 2;         // a wrong command line; an internal fault
inline constexpr int EXIT_NOT_COMPUTED = 3;  // the case cannot be computed

}  // namespace kestro
