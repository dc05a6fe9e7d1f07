// Records are code page 850 bytes.  A terminal that expects UTF-8 gets them
// converted; files and pipes never do.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

// Appends `text` (code page 850) to `out` as UTF-8.
void append_cp850_as_utf8(std::string& out, std::string_view text);

}  // namespace kestro
