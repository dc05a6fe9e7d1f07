// Helpers for the tests of the record layer: a RecordIo bound to string
// streams, and WRITE, READ and internal WRITE with item lists whose length
// is known only at run time (the layer takes its items as a braced list).
#pragma once

#include <array>
#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "run/layout.h"
#include "run/record_io.h"

namespace kestro::testing {

// A keyboard holding `input` and a screen collected in a string.
struct Console {
  explicit Console(std::string input = {}, std::string directory = {})
      : keyboard(std::move(input)), io(keyboard, screen, false, std::move(directory)) {}
  std::istringstream keyboard;
  std::ostringstream screen;
  RecordIo io;
  std::string shown() {
    io.flush_screen();
    return screen.str();
  }
};

namespace detail {

inline constexpr std::size_t kMaxItems = 80;

template <std::size_t... I>
void write_expanded(RecordIo& io, int unit, const Layout& layout, const OutItem* items,
                    std::index_sequence<I...>) {
  io.write(unit, layout, {items[I]...});
}
template <std::size_t... I>
void read_expanded(RecordIo& io, int unit, const Layout& layout, const InItem* items,
                   std::index_sequence<I...>) {
  io.read(unit, layout, {items[I]...});
}
template <std::size_t... I>
void internal_expanded(RecordIo& io, char* buffer, std::size_t length, const Layout& layout,
                       const OutItem* items, std::index_sequence<I...>) {
  io.write_internal(buffer, length, layout, {items[I]...});
}

template <std::size_t N>
void write_n(RecordIo& io, int unit, const Layout& layout, const OutItem* items) {
  write_expanded(io, unit, layout, items, std::make_index_sequence<N>{});
}
template <std::size_t N>
void read_n(RecordIo& io, int unit, const Layout& layout, const InItem* items) {
  read_expanded(io, unit, layout, items, std::make_index_sequence<N>{});
}
template <std::size_t N>
void internal_n(RecordIo& io, char* buffer, std::size_t length, const Layout& layout,
                const OutItem* items) {
  internal_expanded(io, buffer, length, layout, items, std::make_index_sequence<N>{});
}

using Writer = void (*)(RecordIo&, int, const Layout&, const OutItem*);
using Reader = void (*)(RecordIo&, int, const Layout&, const InItem*);
using Internal = void (*)(RecordIo&, char*, std::size_t, const Layout&, const OutItem*);

template <std::size_t... N>
constexpr std::array<Writer, sizeof...(N)> writers(std::index_sequence<N...>) {
  return {&write_n<N>...};
}
template <std::size_t... N>
constexpr std::array<Reader, sizeof...(N)> readers(std::index_sequence<N...>) {
  return {&read_n<N>...};
}
template <std::size_t... N>
constexpr std::array<Internal, sizeof...(N)> internals(std::index_sequence<N...>) {
  return {&internal_n<N>...};
}

inline void check_count(std::size_t n) {
  if (n > kMaxItems) throw std::length_error("too many items for the test helpers");
}

}  // namespace detail

inline void write_items(RecordIo& io, int unit, const Layout& layout,
                        const std::vector<OutItem>& items) {
  static constexpr auto table = detail::writers(std::make_index_sequence<detail::kMaxItems + 1>{});
  detail::check_count(items.size());
  table[items.size()](io, unit, layout, items.data());
}

inline void read_items(RecordIo& io, int unit, const Layout& layout,
                       const std::vector<InItem>& items) {
  static constexpr auto table = detail::readers(std::make_index_sequence<detail::kMaxItems + 1>{});
  detail::check_count(items.size());
  table[items.size()](io, unit, layout, items.data());
}

inline void write_internal_items(RecordIo& io, char* buffer, std::size_t length,
                                 const Layout& layout, const std::vector<OutItem>& items) {
  static constexpr auto table =
      detail::internals(std::make_index_sequence<detail::kMaxItems + 1>{});
  detail::check_count(items.size());
  table[items.size()](io, buffer, length, layout, items.data());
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
