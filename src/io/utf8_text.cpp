/*
 * Turns text between UTF-8 and code page 850 and writes it to a stream in the encoding the
 * caller's `utf8` flag selects.
 */
#include "io/utf8_text.h"

#include <ostream>

#include "io/code_page.h"

namespace kestro {

std::string utf8_from_cp850(std::string_view text) {
  std::string out;
  append_cp850_as_utf8(out, text);
  return out;
}

bool cp850_from_utf8(std::string_view text, std::string& out) {
  out.clear();
  // A count of 0 means everything was converted; `out` holds the text either way.
  return append_utf8_as_cp850(out, text) == 0;
}


void write_text(std::ostream& out, std::string_view text, bool utf8) {
  if (utf8) {
    out << text;
  } else {
    std::string ascii;
    append_utf8_as_ascii(ascii, text);
    out << ascii;
  }
}

void write_screen_text(std::ostream& out, std::string_view text, bool utf8) {
#ifdef _WIN32
  std::string lines;
  for (const char c : text) {
    // "a\nb" goes out as "a\r\nb".
    if (c == '\n') lines.push_back('\r');
    lines.push_back(c);
  }
#else
  const std::string_view lines = text;
#endif
  if (utf8) {
    out << lines;
  } else {
    // The screen's own code: the bytes the program writes to the screen
    // and the report.
    std::string cp850;
    // The result is not needed: characters without a code page 850 form are written as they stand.
    cp850_from_utf8(lines, cp850);
    out << cp850;
  }
}

}  // namespace kestro
