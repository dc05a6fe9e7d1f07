#include "io/utf8_text.h"

#include <array>
#include <ostream>

#include "io/code_page.h"

namespace kestro {

namespace {

// The UTF-8 form of every byte 0x80 to 0xFF of code page 850, as a code
// point, for the reverse lookup.
struct Cp850Table {
  std::array<char32_t, 128> code_point{};
  Cp850Table() {
    for (int b = 0x80; b <= 0xFF; ++b) {
      std::string utf8;
      append_cp850_as_utf8(utf8, std::string(1, static_cast<char>(b)));
      char32_t cp = 0;
      const auto lead = static_cast<unsigned char>(utf8[0]);
      if (utf8.size() == 2) {
        cp = static_cast<char32_t>(lead & 0x1F);
      } else {
        cp = static_cast<char32_t>(lead & 0x0F);
      }
      for (std::size_t i = 1; i < utf8.size(); ++i) {
        cp = (cp << 6) | static_cast<char32_t>(static_cast<unsigned char>(utf8[i]) & 0x3F);
      }
      code_point[static_cast<std::size_t>(b - 0x80)] = cp;
    }
  }
  int byte_of(char32_t cp) const {
    for (std::size_t i = 0; i < code_point.size(); ++i) {
      if (code_point[i] == cp) return static_cast<int>(0x80 + i);
    }
    return -1;
  }
};

const Cp850Table& table() {
  static const Cp850Table t;
  return t;
}

}  // namespace

std::string utf8_from_cp850(std::string_view text) {
  std::string out;
  append_cp850_as_utf8(out, text);
  return out;
}

bool cp850_from_utf8(std::string_view text, std::string& out) {
  out.clear();
  bool all = true;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(text[i++]);
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = decode_utf8(text.substr(i), cp);
    const int mapped = n == 0 ? -1 : table().byte_of(cp);
    if (mapped < 0) {
      all = false;
      const std::size_t keep = n == 0 ? 1 : n;
      out.append(text.substr(i, keep));
      i += keep;
    } else {
      out.push_back(static_cast<char>(mapped));
      i += n;
    }
  }
  return all;
}

std::string single_line(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return out;
}

void write_text(std::ostream& out, std::string_view text, bool utf8) {
  if (utf8) {
    out << text;
  } else {
    std::string cp850;
    cp850_from_utf8(text, cp850);
    out << cp850;
  }
}

void write_screen_text(std::ostream& out, std::string_view text, bool utf8) {
#ifdef _WIN32
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  write_text(out, crlf, utf8);
#else
  write_text(out, text, utf8);
#endif
}

}  // namespace kestro
