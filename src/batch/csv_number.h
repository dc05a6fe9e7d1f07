// The text of a single-precision number in the CSV file: what the C
// library's "%.9g" writes for it (nine significant digits, trailing zeros
// of the fraction dropped), enough for a reader to get the same float
// back.  The usual numbers are converted here, exactly and without the
// library; the few whose tenth digit may stand on a rounding tie, and NaNs
// and infinities, are handed to the library (std::to_chars).
#pragma once

namespace kestro {

// Room that the text of any float takes ("-1.17549435e-38" and more).
inline constexpr int kNineDigitRoom = 24;

// Writes the "%.9g" text of `value` at `out` (kNineDigitRoom bytes of room)
// and returns the end of it.
char* nine_digit_text(char* out, float value);

// The same, always through the library: what nine_digit_text must give.
char* nine_digit_text_of_library(char* out, float value);

}  // namespace kestro
