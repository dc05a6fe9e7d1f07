// The program's layouts, taken from its own sources: every Layout made from
// a string literal in src/ and include/, and the layouts that the matrix
// listing builds at run time.  The layout tests and the fuzz seeds take
// them from here, so no list of layouts is kept by hand.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestro::testing {

struct SourceLayout {
  std::string text;           // the layout, its escapes decoded (code page 850 bytes)
  std::string name;           // the variable it is given to ("" in an array)
  std::filesystem::path file;
  int line = 0;
  bool read = false;          // the file READs with it
};

// The Layouts made from string literals in the C++ sources under `roots`,
// in the order of the files (sorted) and of the text.
std::vector<SourceLayout> layouts_in_sources(const std::vector<std::filesystem::path>& roots);

// The layouts of the program: each text once, in the order first met.
std::vector<std::string> program_layouts();
// Those that a READ takes.
std::vector<std::string> program_read_layouts();
// The layouts written by the layouts that build layouts (the matrix
// listing's), for `n` columns.
std::vector<std::string> built_layouts(int n);

}  // namespace kestro::testing
