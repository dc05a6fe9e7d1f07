// Records are code page 850 bytes.  A terminal that expects UTF-8 gets them
// converted; files and pipes never do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestro {

// Appends `text` (code page 850) to `out` as UTF-8.
void append_cp850_as_utf8(std::string& out, std::string_view text);

// Appends `text` (UTF-8) to `out` in code page 850: every valid UTF-8
// sequence whose character has a code page 850 form becomes that byte; any
// other byte is kept as it is.  Returns the number of bytes kept that way
// (0 when the whole text was converted).
std::size_t append_utf8_as_cp850(std::string& out, std::string_view text);

// Appends `text` (UTF-8) to `out` in plain ASCII: an accented letter as
// its letter (á a, Ñ N, ü u), the Spanish opening marks as their closing
// ones, any other character beyond ASCII, and any byte that is not part of
// a valid UTF-8 sequence, as '?'.  For a reader whose terminal or file
// takes no UTF-8: the text stays readable and holds no byte of any code
// page.
void append_utf8_as_ascii(std::string& out, std::string_view text);

// A line that is valid UTF-8, holds characters beyond ASCII and has a code
// page 850 form for every one of them, replaced by that form; true when it
// was.  Any other line is left as it is.
bool utf8_line_to_cp850(std::string& line);

}  // namespace kestro
