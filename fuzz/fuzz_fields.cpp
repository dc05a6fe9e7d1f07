// Numeric and character field readers, and the program's input layouts,
// over arbitrary lines.
//
// Input: one control byte (its low four bits are the implied decimals of
// the F field, the next two bits pick the width of the output checks), then
// the text.  The text is
//   - read as one I field and as one F field, directly; the results must not
//     change when every blank is taken out (blanks in a numeric field count
//     for nothing);
//   - read, line by line, by every input layout of the program, as the case
//     file and the keyboard answers are read: a character that cannot belong
//     to a number and the end of the input are IoError, nothing else may
//     escape;
//   - taken as a value for the field writers: every field is exactly w
//     columns, and a number written in F or I form reads back as itself
//     within the rounding of its printed decimals.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include "model/fixed_chars.h"
#include "io/fields.h"
#include "io/layout.h"
#include "study/program_io.h"

namespace {

using namespace kestro;

void fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

std::string without_blanks(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (c != ' ') r.push_back(c);
  }
  return r;
}

void check_readers(std::string_view field, int d) {
  const std::string packed = without_blanks(field);
  FieldFault fault;
  std::int32_t i1 = 0, i2 = 0;
  const bool ok_i1 = read_i(field, i1, fault);
  const bool ok_i2 = read_i(packed, i2, fault);
  if (ok_i1 != ok_i2 || (ok_i1 && i1 != i2)) fail("read_i depends on blanks");
  float f1 = 0.0f, f2 = 0.0f;
  const bool ok_f1 = read_f(field, d, f1, fault);
  const bool ok_f2 = read_f(packed, d, f2, fault);
  if (ok_f1 != ok_f2) fail("read_f accepts depending on blanks");
  if (ok_f1 && std::memcmp(&f1, &f2, sizeof f1) != 0) fail("read_f value depends on blanks");
}

// The program's input layouts, each with items of the kinds it reads.
void read_with_program_layouts(const std::string& text) {
  static const Layout kTitle("(A72)");
  static const Layout kHeader("(5I6,F8.4,3I6)");
  static const Layout kLine("(2A6,12X,6F7.4)");
  static const Layout kTransformer("(2A6,1X,A2,1X,A2,1X,8F7.4)");
  static const Layout kGenerator("(2A6,1X,A2,4X,8F7.4)");
  static const Layout kSetting("(2A6,1X,A2,1X,F7.4)");
  static const Layout kEarthing("(A6,13X,4F7.4)");
  static const Layout kThreeWinding("(3A6,1X,A2,1X,A2,1X,A2,1X,A2,1X,A2,1X,6F7.4)");
  static const Layout kThreeWindingMore("(19X,6F7.4)");
  static const Layout kName("(A80)");
  static const Layout kAnswer("(A1)");

  Chars<80> name{};
  Chars<72> title{};
  Chars<6> a{}, b{};
  Chars<2> c1{}, c2{};
  Chars<1> answer{};
  std::int32_t n[8] = {};
  float v[8] = {};

  std::istringstream keyboard(text);
  std::ostringstream screen;
  ProgramIo io(keyboard, screen);
  // Each READ takes the next line, so together they walk the first lines
  // of the text; the first to meet a bad field or the end stops the walk.
  try {
    io.read(UNIT_KEYBOARD, kTitle, {in(title)});
    io.read(UNIT_KEYBOARD, kHeader, {in(n[0]), in(n[1]), in(n[2]), in(n[3]), in(n[4]), in(v[0]),
                                     in(n[5]), in(n[6]), in(n[7])});
    io.read(UNIT_KEYBOARD, kLine,
            {in(a), in(b), in(v[0]), in(v[1]), in(v[2]), in(v[3]), in(v[4]), in(v[5])});
    io.read(UNIT_KEYBOARD, kTransformer,
            {in(a), in(b), in(c1), in(c2), in(v[0]), in(v[1]), in(v[2]), in(v[3]), in(v[4]),
             in(v[5]), in(v[6]), in(v[7])});
    io.read(UNIT_KEYBOARD, kGenerator,
            {in(a), in(b), in(c1), in(v[0]), in(v[1]), in(v[2]), in(v[3]), in(v[4]), in(v[5]),
             in(v[6]), in(v[7])});
    io.read(UNIT_KEYBOARD, kSetting, {in(a), in(b), in(c1), in(v[0])});
    io.read(UNIT_KEYBOARD, kEarthing, {in(a), in(v[0]), in(v[1]), in(v[2]), in(v[3])});
    io.read(UNIT_KEYBOARD, kThreeWinding,
            {in(a), in(b), in(a), in(c1), in(c2), in(c1), in(c2), in(c1), in(v[0]), in(v[1]),
             in(v[2]), in(v[3]), in(v[4]), in(v[5])});
    io.read(UNIT_KEYBOARD, kThreeWindingMore,
            {in(v[0]), in(v[1]), in(v[2]), in(v[3]), in(v[4]), in(v[5])});
    io.read(UNIT_KEYBOARD, kName, {in(name)});
    io.read(UNIT_KEYBOARD, kAnswer, {in(answer)});
    // The fault dialogue's answers are read whole.
    for (int k = 0; k < 3; ++k) io.read_line(UNIT_KEYBOARD);
  } catch (const IoError&) {
  }
  // Every layout also on the first line alone, where a short line and a
  // last line without line end are met by each of them.
  const Layout* layouts[] = {&kHeader, &kLine, &kTransformer, &kGenerator, &kSetting,
                             &kEarthing};
  for (const Layout* layout : layouts) {
    std::istringstream one(text);
    ProgramIo single(one, screen);
    try {
      if (layout == &kHeader) {
        single.read(UNIT_KEYBOARD, *layout,
                    {in(n[0]), in(n[1]), in(n[2]), in(n[3]), in(n[4]), in(v[0]), in(n[5]),
                     in(n[6]), in(n[7])});
      } else if (layout == &kLine) {
        single.read(UNIT_KEYBOARD, *layout,
                    {in(a), in(b), in(v[0]), in(v[1]), in(v[2]), in(v[3]), in(v[4]), in(v[5])});
      } else if (layout == &kSetting) {
        single.read(UNIT_KEYBOARD, *layout, {in(a), in(b), in(c1), in(v[0])});
      } else if (layout == &kEarthing) {
        single.read(UNIT_KEYBOARD, *layout, {in(a), in(v[0]), in(v[1]), in(v[2]), in(v[3])});
      } else if (layout == &kTransformer) {
        single.read(UNIT_KEYBOARD, *layout,
                    {in(a), in(b), in(c1), in(c2), in(v[0]), in(v[1]), in(v[2]), in(v[3]), in(v[4]),
                     in(v[5]), in(v[6]), in(v[7])});
      } else {
        single.read(UNIT_KEYBOARD, *layout,
                    {in(a), in(b), in(c1), in(v[0]), in(v[1]), in(v[2]), in(v[3]), in(v[4]),
                     in(v[5]), in(v[6]), in(v[7])});
      }
    } catch (const IoError&) {
    }
  }
}

void check_writers(std::string_view bytes, int w, int d) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, bytes.data(), bytes.size() < 4 ? bytes.size() : 4);
  float x;
  std::memcpy(&x, &bits, sizeof x);
  const auto i = static_cast<std::int32_t>(bits);

  // The A writer fills exactly its w columns, whatever the text.
  std::string rec(static_cast<std::size_t>(w) + 1, '#');
  format_a(rec.data(), bytes, w);
  if (rec[static_cast<std::size_t>(w)] != '#') fail("A field beyond w columns");
  if (bytes.find('#') == std::string_view::npos && rec.find('#') < static_cast<std::size_t>(w)) {
    fail("A field not filled");
  }
  rec.clear();
  put_i(rec, i, w);
  if (rec.size() != static_cast<std::size_t>(w)) fail("I field not w columns");

  rec.clear();
  put_i(rec, i, 12);
  std::int32_t back_i = 0;
  FieldFault fault;
  if (!read_i(rec, back_i, fault) || back_i != i) fail("I field does not read back");

  if (d >= w) return;  // the F writer is only used with room for the point
  rec.clear();
  put_f(rec, x, w, d);
  if (rec.size() != static_cast<std::size_t>(w)) fail("F field not w columns");
  if (!std::isfinite(x) || rec.find('*') != std::string::npos) return;
  float back_f = 0.0f;
  if (!read_f(rec, d, back_f, fault)) fail("F field does not read back");
  const long double tolerance = 0.5L * std::pow(10.0L, -d) * (1.0L + 1e-6L) +
                                std::fabs(static_cast<long double>(x)) * 0x1p-22L + 1e-44L;
  if (std::fabs(static_cast<long double>(back_f) - x) > tolerance) fail("F field reads back wrong");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int d = data[0] & 15;
  static const int kWidths[] = {5, 7, 8, 20};
  const int w = kWidths[(data[0] >> 4) & 3];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  check_readers(text, d);
  read_with_program_layouts(text);
  check_writers(text, w, d);
  return 0;
}
