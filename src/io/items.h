// The items of a WRITE (values) and of a READ (where to store them), and
// the helpers out() and in() that make them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>

namespace kestro {

// What an item holds: I fields take integers, F fields reals, A fields
// characters.
enum class ItemKind : std::uint8_t { kInt, kReal, kText };

// One item of a WRITE: an integer, a real or a character value.
struct OutItem {
  using Kind = ItemKind;
  Kind kind;
  std::int32_t int_value;
  float real_value;
  std::string_view text;
};

inline OutItem out(std::int32_t v) { return {OutItem::Kind::kInt, v, 0.0f, {}}; }
inline OutItem out(float v) { return {OutItem::Kind::kReal, 0, v, {}}; }
inline OutItem out(std::string_view v) { return {OutItem::Kind::kText, 0, 0.0f, v}; }
// A fixed-length character field: a record whose `bytes` member is an
// array of characters (its length is the field's).
template <class Field>
concept CharacterField = std::is_same_v<decltype(Field::bytes), char[sizeof(Field::bytes)]>;

template <CharacterField Field>
OutItem out(const Field& v) {
  return out(std::string_view(v.bytes, sizeof v.bytes));
}
OutItem out(double) = delete;  // values are stored as float; convert explicitly

// One item of a READ: where to store an integer, a real or characters.
struct InItem {
  using Kind = ItemKind;
  Kind kind;
  std::int32_t* int_target;
  float* real_target;
  char* text_target;
  std::size_t text_length;
};

inline InItem in(std::int32_t& v) { return {InItem::Kind::kInt, &v, nullptr, nullptr, 0}; }
inline InItem in(float& v) { return {InItem::Kind::kReal, nullptr, &v, nullptr, 0}; }
template <CharacterField Field>
InItem in(Field& v) {
  return {InItem::Kind::kText, nullptr, nullptr, v.bytes, sizeof v.bytes};
}

using OutItems = std::initializer_list<OutItem>;
// Items whose number is known only at run time (a matrix row, say).
using OutItemSpan = std::span<const OutItem>;
using InItems = std::initializer_list<InItem>;
using InItemSpan = std::span<const InItem>;

// The length of a character item: the columns of an A field without a width.
inline std::size_t text_length(const OutItem& item) { return item.text.size(); }
inline std::size_t text_length(const InItem& item) { return item.text_length; }

}  // namespace kestro
