// A WRITE or READ takes its items as a braced list, while a fuzz input
// decides their number at run time.  One caller per count, each expanding
// an array into the list, bridges the two.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "run/record_io.h"

namespace kestro::fuzz {

// Largest item count with a caller of its own. The tables below hold one entry more, since a count
// of 0 is valid too, and their subscript is not range-checked: the caller must keep its count
// within 0..32.
inline constexpr std::size_t kMaxItems = 32;

// The unnamed last argument only lets the compiler deduce I. For indices 0, 1, 2 the call becomes
// io.write(unit, layout, {items[0], items[1], items[2]}), so `items` must hold at least that many
// entries; with no indices the list is empty and `items` is not read.
template <std::size_t... I>
void write_expanded(RecordIo& io, int unit, const Layout& layout, const OutItem* items,
                    std::index_sequence<I...>) {
  io.write(unit, layout, {items[I]...});
}
template <std::size_t... I>
void internal_expanded(RecordIo& io, char* buffer, std::size_t length, const Layout& layout,
                       const OutItem* items, std::index_sequence<I...>) {
  io.write_internal(buffer, length, layout, {items[I]...});
}
template <std::size_t... I>
void read_expanded(RecordIo& io, int unit, const Layout& layout, const InItem* items,
                   std::index_sequence<I...>) {
  io.read(unit, layout, {items[I]...});
}

template <std::size_t N>
void write_n(RecordIo& io, int unit, const Layout& layout, const OutItem* items) {
  write_expanded(io, unit, layout, items, std::make_index_sequence<N>{});
}
template <std::size_t N>
void internal_n(RecordIo& io, char* buffer, std::size_t length, const Layout& layout,
                const OutItem* items) {
  internal_expanded(io, buffer, length, layout, items, std::make_index_sequence<N>{});
}
template <std::size_t N>
void read_n(RecordIo& io, int unit, const Layout& layout, const InItem* items) {
  read_expanded(io, unit, layout, items, std::make_index_sequence<N>{});
}

using WriteFn = void (*)(RecordIo&, int, const Layout&, const OutItem*);
using InternalFn = void (*)(RecordIo&, char*, std::size_t, const Layout&, const OutItem*);
using ReadFn = void (*)(RecordIo&, int, const Layout&, const InItem*);

// Entry n is write_n<n>, because the sequence counts up from 0; the subscript is therefore the
// item count itself.
template <std::size_t... N>
constexpr std::array<WriteFn, sizeof...(N)> write_table(std::index_sequence<N...>) {
  return {&write_n<N>...};
}
template <std::size_t... N>
constexpr std::array<InternalFn, sizeof...(N)> internal_table(std::index_sequence<N...>) {
  return {&internal_n<N>...};
}
template <std::size_t... N>
constexpr std::array<ReadFn, sizeof...(N)> read_table(std::index_sequence<N...>) {
  return {&read_n<N>...};
}

// Built at compile time: kWrite[n](io, unit, layout, items) writes the first n items.
inline constexpr auto kWrite = write_table(std::make_index_sequence<kMaxItems + 1>{});
inline constexpr auto kInternal = internal_table(std::make_index_sequence<kMaxItems + 1>{});
inline constexpr auto kRead = read_table(std::make_index_sequence<kMaxItems + 1>{});

}  // namespace kestro::fuzz
