// The code page 850 to UTF-8 table of the screen, checked byte by byte
// against the C library's own converter.
#include "io/code_page.h"

#include <gtest/gtest.h>

#include <string>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define KESTRO_HAVE_ICONV 1
#endif

namespace kestro {
namespace {

#ifdef KESTRO_HAVE_ICONV
// What the system's converter makes of one code page 850 byte.
std::string iconv_cp850_to_utf8(iconv_t cd, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* in_ptr = in;
  char* out_ptr = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    return "<iconv failed>";
  }
  return std::string(out, sizeof out - out_left);
}
#endif

TEST(CodePage, EveryByteConvertsAsTheSystemConverterDoes) {
#ifdef KESTRO_HAVE_ICONV
  const iconv_t cd = iconv_open("UTF-8", "CP850");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP850 converter on this system";
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    std::string got;
    append_cp850_as_utf8(got, std::string(1, static_cast<char>(byte)));
    EXPECT_EQ(got, iconv_cp850_to_utf8(cd, byte)) << "byte 0x" << std::hex << b;
  }
  iconv_close(cd);
#else
  GTEST_SKIP() << "no iconv on this system";
#endif
}

TEST(CodePage, TheListingsLettersBecomeTwoByteSequences) {
  // The three letters of the system-elements block: u, i and o acute.
  std::string got = "prefix ";
  append_cp850_as_utf8(got, "N\xA3mero L\xA1neas Tensi\xA2n");
  EXPECT_EQ(got, "prefix N\xC3\xBAmero L\xC3\xADneas Tensi\xC3\xB3n");
}

// Diagnostics for a stream that takes no UTF-8 are plain ASCII: letters
// lose their marks, the opening marks become the closing ones, anything
// else beyond ASCII (and any byte that is no UTF-8) is '?'.
TEST(CodePage, DiagnosticsLoseTheirAccentsButNoLetter) {
  struct Row {
    const char* utf8;
    const char* ascii;
  };
  const Row rows[] = {
      {"l\xC3\xADnea", "linea"},
      {"\xC3\x91" "and\xC3\xBA ping\xC3\xBC" "ino", "Nandu pinguino"},
      {"\xC2\xBFqu\xC3\xA9? \xC2\xA1s\xC3\xAD!", "?que? !si!"},
      {"\xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2\xC3\xB9", "AEIOUaeiou"},
      {"\xC3\x9F\xC3\xBF\xC3\x87", "syC"},
      {"100 \xE2\x82\xAC, 3\xC3\x97" "4", "100 ?, 3?4"},   // euro sign, times sign
      {"corte\xFF", "corte?"},                              // a byte that is no UTF-8
      {"BARRA\xA5", "BARRA?"},                              // nor is code page 850
  };
  for (const Row& row : rows) {
    std::string got;
    append_utf8_as_ascii(got, row.utf8);
    EXPECT_EQ(got, row.ascii) << row.utf8;
  }
}

}  // namespace
}  // namespace kestro
