// Texts kept as UTF-8 (usage, tables, diagnostics) written in the screen's
// encoding: UTF-8 for a terminal that expects it, code page 850 otherwise.
// Names read as code page 850 are turned into UTF-8 to join such a text.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace kestro {

// `text` (code page 850) as UTF-8.
std::string utf8_from_cp850(std::string_view text);
// `text` (UTF-8) in code page 850.  Every character without a code page 850
// form, and every byte that is not part of a valid UTF-8 sequence, is kept
// as it is; the result is false when there was any such byte.
bool cp850_from_utf8(std::string_view text, std::string& out);
// Writes a diagnostic `text` (UTF-8) to `out`: as it is for a terminal that
// expects UTF-8, in plain ASCII without accents otherwise, so that no
// stream of diagnostics ever holds bytes of a code page.
void write_text(std::ostream& out, std::string_view text, bool utf8);
// A text (UTF-8: usage, tables) for standard output, which takes the
// screen's line ends (CR LF on Windows, where it is written in binary like
// the screen's records) and the screen's code: UTF-8 for a terminal that
// expects it, code page 850 otherwise.
void write_screen_text(std::ostream& out, std::string_view text, bool utf8);

}  // namespace kestro
