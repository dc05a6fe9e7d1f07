// Helpers for the tests of the record layer: a RecordIo bound to string
// streams, and WRITE, READ and internal WRITE with item lists held in vectors.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/fixed_chars.h"
#include "io/layout.h"
#include "study/program_io.h"

namespace kestro::testing {

// The host's line end, as the engine writes it.
#ifdef _WIN32
inline constexpr std::string_view kEnd = "\r\n";
#else
inline constexpr std::string_view kEnd = "\n";
#endif

// The records, each closed by the host's line end.
inline std::string records(std::initializer_list<std::string_view> lines) {
  std::string s;
  for (const std::string_view l : lines) {
    s += l;
    s += kEnd;
  }
  return s;
}

// A keyboard holding `input` and a screen collected in a string.
struct Console {
  explicit Console(std::string input = {}, std::string directory = {})
      : keyboard(std::move(input)), io(keyboard, screen, false, std::move(directory)) {}
  std::istringstream keyboard;
  std::ostringstream screen;
  ProgramIo io;
  std::string shown() {
    io.flush_screen();
    return screen.str();
  }
};

// The message of the IoError that `statement` throws, "" when it throws none.
template <class Statement>
std::string io_error_of(Statement&& statement) {
  try {
    statement();
  } catch (const IoError& e) {
    return e.what();
  }
  return {};
}

inline void write_items(RecordIo& io, int unit, const Layout& layout,
                        const std::vector<OutItem>& items) {
  io.write(unit, layout, OutItemSpan(items));
}

inline void read_items(RecordIo& io, int unit, const Layout& layout,
                       const std::vector<InItem>& items) {
  io.read(unit, layout, InItemSpan(items));
}

inline void write_internal_items(RecordIo& io, char* buffer, std::size_t length,
                                 const Layout& layout, const std::vector<OutItem>& items) {
  io.write_internal(buffer, length, layout, OutItemSpan(items));
}

// One value of a test: what out() would make of it, kept alive with its text.
struct Value {
  OutItem::Kind kind = OutItem::Kind::kInt;
  std::int32_t i = 0;
  float r = 0.0f;
  std::string text;

  static Value integer(std::int32_t v) { return {OutItem::Kind::kInt, v, 0.0f, {}}; }
  static Value real(float v) { return {OutItem::Kind::kReal, 0, v, {}}; }
  static Value chars(std::string v) { return {OutItem::Kind::kText, 0, 0.0f, std::move(v)}; }

  OutItem item() const {
    switch (kind) {
      case OutItem::Kind::kInt:
        return out(i);
      case OutItem::Kind::kReal:
        return out(r);
      default:
        return out(std::string_view(text));
    }
  }
};

inline std::vector<OutItem> items_of(const std::vector<Value>& values) {
  std::vector<OutItem> items;
  items.reserve(values.size());
  for (const Value& v : values) items.push_back(v.item());
  return items;
}

// Everything that `writes` put on the screen, each a layout with its values.
inline std::string screen_of(const std::vector<std::pair<std::string, std::vector<Value>>>& writes) {
  Console c;
  for (const auto& [text, values] : writes) {
    const Layout layout(text);
    write_items(c.io, UNIT_SCREEN, layout, items_of(values));
  }
  return c.shown();
}

}  // namespace kestro::testing
