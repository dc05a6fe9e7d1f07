/*
 * Scans C++ sources for the layouts written in them as string literals and gives their decoded
 * texts to tests. Each file has its comments blanked, then is searched for the word Layout
 * followed by a literal; the names passed to .read( calls in the same file decide which layouts
 * count as read. The program's own src folder is scanned once and the result is shared by the
 * functions that list distinct texts. The last function goes further: it runs those layouts that
 * themselves write a layout and collects what they produce.
 */
#include "program_layouts.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "io_test_support.h"
#include "test_support.h"

namespace kestro::testing {

namespace {

// The text of a C++ source with its comments blanked out (line ends kept,
// so that positions keep their line numbers); string and character
// literals stay as they are.
std::string without_comments(const std::string& code) {
  // The copy keeps the length of `code`, so the one index `i` serves both strings: the scan reads
  // `code` and only blanks characters in `out`.
  std::string out = code;
  std::size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    if (c == '"' || c == '\'') {
      const char quote = c;
      for (++i; i < code.size() && code[i] != quote; ++i) {
        // Steps over the escaped character, so that \" does not end the literal early and a //
        // inside a string is not taken for a comment.
        if (code[i] == '\\') ++i;
      }
      ++i;
    } else if (code.compare(i, 2, "//") == 0) {
      for (; i < code.size() && code[i] != '\n'; ++i) out[i] = ' ';
    } else if (code.compare(i, 2, "/*") == 0) {
      const std::size_t end = code.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? code.size() : end + 2;
      for (; i < stop; ++i) {
        if (out[i] != '\n') out[i] = ' ';
      }
    } else {
      ++i;
    }
  }
  return out;
}

bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void skip_space(const std::string& s, std::size_t& i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One string literal from `i` (at its opening quote), its escapes decoded
// as the compiler decodes them (hexadecimal escapes take every hex digit).
std::string literal_at(const std::string& s, std::size_t& i) {
  // On return `i` stands just past the closing quote, which lets the caller look for an adjacent
  // literal from there.
  std::string text;
  for (++i; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] != '\\') {
      text.push_back(s[i]);
      continue;
    }
    const char e = s[++i];
    switch (e) {
      case 'n':
        text.push_back('\n');
        break;
      case 't':
        text.push_back('\t');
        break;
      case 'x': {
        // The loop leaves `i` on the last digit, and the outer loop steps past it. For \x1b the
        // value goes 1, then 1 * 16 + 11 = 27.
        unsigned value = 0;
        while (i + 1 < s.size() && hex_value(s[i + 1]) >= 0) value = value * 16 + static_cast<unsigned>(hex_value(s[++i]));
        text.push_back(static_cast<char>(value));
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          unsigned value = static_cast<unsigned>(e - '0');
          // An octal escape has at most three digits, the first already in `value`: \101 gives 1,
          // 8, then 65, and a fourth digit would be ordinary text.
          for (int k = 0; k < 2 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++k) {
            value = value * 8 + static_cast<unsigned>(s[++i] - '0');
          }
          text.push_back(static_cast<char>(value));
        } else {
          text.push_back(e);  // \" \' \\ and the like
        }
        break;
    }
  }
  ++i;
  return text;
}

int line_of(const std::string& s, std::size_t at) {
  return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The names given to the layout argument of READs in `code`:
// ".read(UNIT, name, ...".
std::vector<std::string> read_layout_names(const std::string& code) {
  std::vector<std::string> names;
  for (std::size_t at = code.find(".read("); at != std::string::npos; at = code.find(".read(", at + 1)) {
    const std::size_t comma = code.find(',', at);
    if (comma == std::string::npos) break;
    std::size_t i = comma + 1;
    skip_space(code, i);
    std::size_t end = i;
    while (end < code.size() && is_word(code[end])) ++end;
    // An argument that does not begin with a word character gives no name.
    if (end > i) names.push_back(code.substr(i, end - i));
  }
  return names;
}

std::string read_source(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

std::vector<SourceLayout> layouts_in_sources(const std::vector<std::filesystem::path>& roots) {
  std::vector<std::filesystem::path> files;
  for (const auto& root : roots) {
    if (std::filesystem::is_regular_file(root)) {
      files.push_back(root);
      continue;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
  }
  // Directory iteration has no fixed order; sorting keeps the order of the results the same from
  // run to run.
  std::sort(files.begin(), files.end());
  std::vector<SourceLayout> found;
  for (const auto& file : files) {
    const std::string code = without_comments(read_source(file));
    const std::vector<std::string> read_names = read_layout_names(code);
    // "Layout" as a word, then an optional variable name, then "(" or "{"
    // and one or more string literals.
    for (std::size_t at = code.find("Layout"); at != std::string::npos; at = code.find("Layout", at + 1)) {
      // Refuses longer words such as SourceLayout or LayoutOp. The 6 is the length of "Layout".
      if ((at > 0 && is_word(code[at - 1])) || is_word(code[at + 6])) continue;
      std::size_t i = at + 6;
      skip_space(code, i);
      std::size_t name_end = i;
      while (name_end < code.size() && is_word(code[name_end])) ++name_end;
      const std::string name = code.substr(i, name_end - i);
      i = name_end;
      skip_space(code, i);
      if (i >= code.size() || (code[i] != '(' && code[i] != '{')) continue;
      ++i;
      skip_space(code, i);
      // Leaves out layouts built from something other than a literal, such as `layout(text)`.
      if (i >= code.size() || code[i] != '"') continue;
      SourceLayout layout;
      layout.name = name;
      layout.file = file;
      layout.line = line_of(code, at);
      // Adjacent literals are one string to the compiler, so "ab" "cd" is gathered as abcd.
      while (i < code.size() && code[i] == '"') {
        layout.text += literal_at(code, i);
        skip_space(code, i);
      }
      // Matched by name within this file only; a layout without a variable name is not counted as
      // read.
      layout.read = !name.empty() && std::find(read_names.begin(), read_names.end(), name) != read_names.end();
      found.push_back(layout);
    }
  }
  return found;
}

namespace {

const std::vector<SourceLayout>& program_sources() {
  // Filled at the first call and kept for the rest of the process.
  static const std::vector<SourceLayout> found =
      layouts_in_sources({source_dir() / "src"});
  return found;
}

// Keeps the order of first appearance; the search is linear.
void add_once(std::vector<std::string>& list, const std::string& text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

}  // namespace

std::vector<std::string> program_layouts() {
  std::vector<std::string> texts;
  for (const SourceLayout& l : program_sources()) add_once(texts, l.text);
  return texts;
}

std::vector<std::string> program_read_layouts() {
  std::vector<std::string> texts;
  for (const SourceLayout& l : program_sources()) {
    if (l.read) add_once(texts, l.text);
  }
  return texts;
}

std::vector<std::string> built_layouts(int n) {
  // A layout that builds a layout writes one, its first text opening it,
  // with the number of columns as its only item.
  std::vector<std::string> built;
  Console c;
  for (const std::string& text : program_layouts()) {
    const Layout layout(text);
    const auto& ops = layout.ops();
    const auto data = std::count_if(ops.begin(), ops.end(), [](const LayoutOp& op) { return is_data(op.kind); });
    // The literal must open with "(", and the single data item must be the integer that receives
    // `n`.
    const bool builds = !ops.empty() && ops[0].kind == OpKind::kText &&
                        layout.literal(ops[0]).substr(0, 1) == "(" && data == 1 &&
                        std::find_if(ops.begin(), ops.end(), [](const LayoutOp& op) {
                          return op.kind == OpKind::kI;
                        }) != ops.end();
    if (!builds) continue;
    Chars<50> buffer{};
    c.io.write_internal(buffer, layout, {out(std::int32_t{n})});
    std::string record(buffer.view());
    // Drops the blanks that fill the rest of the 50-character buffer, leaving the bare layout
    // text.
    record.erase(record.find_last_not_of(' ') + 1);
    add_once(built, record);
  }
  return built;
}

}  // namespace kestro::testing
