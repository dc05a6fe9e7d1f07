#include "io/code_page.h"

#include <cstdint>
#include <utility>

namespace kestro {

namespace {

// Unicode code points of the bytes 0x80 to 0xFF of code page 850.
constexpr std::uint16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // 0xC8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // 0xE0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // 0xE8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

// The code page 850 byte of code point `cp` beyond ASCII, 0 when it has none.
unsigned char cp850_byte(char32_t cp) {
  for (unsigned i = 0; i < 128; ++i) {
    if (kUpperHalf[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return 0;
}

// Length of the valid UTF-8 sequence at the start of `s` (not empty) and
// its code point; 0 when the bytes there do not form one.
std::size_t decode_utf8(std::string_view s, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t n = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values beyond the last code point.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return n;
}

}  // namespace

std::size_t append_utf8_as_cp850(std::string& out, std::string_view text) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(text[i++]);
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = decode_utf8(text.substr(i), cp);
    const unsigned char byte = n != 0 ? cp850_byte(cp) : 0;
    if (byte != 0) {
      out.push_back(static_cast<char>(byte));
      i += n;
    } else {
      out.push_back(text[i++]);
      ++kept;
    }
  }
  return kept;
}

namespace {

// The ASCII letter of a Latin-1 letter with a mark (U+00C0 to U+00FF), 0
// for a sign that has none.
constexpr char kLatin1Letters[] =
    "AAAAAAACEEEEIIII"   // U+00C0 ... U+00CF (Æ as A)
    "DNOOOOO\0OUUUUYTs"  // U+00D0 ... U+00DF (× none, Þ as T, ß as s)
    "aaaaaaaceeeeiiii"   // U+00E0 ... U+00EF
    "dnooooo\0ouuuuyty";  // U+00F0 ... U+00FF (÷ none)

char ascii_of(char32_t cp) {
  if (cp == U'\u00BF') return '?';  // ¿
  if (cp == U'\u00A1') return '!';  // ¡
  if (cp == U'\u00BA') return 'o';  // º
  if (cp == U'\u00AA') return 'a';  // ª
  if (cp >= U'\u00C0' && cp <= U'\u00FF') {
    const char c = kLatin1Letters[cp - U'\u00C0'];
    return c != '\0' ? c : '?';
  }
  return '?';
}

}  // namespace

void append_utf8_as_ascii(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(text[i++]);
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = decode_utf8(text.substr(i), cp);
    out.push_back(n != 0 ? ascii_of(cp) : '?');
    i += n != 0 ? n : 1;
  }
}

bool utf8_line_to_cp850(std::string& line) {
  bool beyond_ascii = false;
  for (const char ch : line) beyond_ascii = beyond_ascii || static_cast<unsigned char>(ch) >= 0x80;
  if (!beyond_ascii) return false;
  std::string converted;
  converted.reserve(line.size());
  if (append_utf8_as_cp850(converted, line) != 0) return false;
  line = std::move(converted);
  return true;
}

void append_cp850_as_utf8(std::string& out, std::string_view text) {
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
      continue;
    }
    const unsigned cp = kUpperHalf[b - 0x80];
    if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace kestro
