// Fixed-length character fields.
//
// A field of N bytes holds zero bytes until something is assigned to it (the
// workspace starts zero-filled).  Assignment copies the value and pads it with
// blanks, or cuts it, to N bytes.  Comparison pads the shorter operand with
// blanks and compares byte for byte: no case folding, no trimming of leading
// blanks, and zero bytes equal no blank and no name.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kestro {

template <std::size_t N>
struct Chars {
  char bytes[N];

  static constexpr std::size_t size() { return N; }
  std::string_view view() const { return {bytes, N}; }

  void assign(std::string_view value) {
    const std::size_t n = value.size() < N ? value.size() : N;
    std::memcpy(bytes, value.data(), n);
    std::memset(bytes + n, ' ', N - n);
  }
  template <std::size_t M>
  void assign(const Chars<M>& value) {
    assign(value.view());
  }

  // Position of the last non-blank byte, 0 for an all-blank field.  Zero
  // bytes are not blanks.
  std::size_t trimmed_length() const {
    std::size_t n = N;
    while (n > 0 && bytes[n - 1] == ' ') --n;
    return n;
  }
  // The text without its trailing blanks (a name as the user wrote it).
  std::string_view trimmed() const { return {bytes, trimmed_length()}; }

  static Chars from(std::string_view value) {
    Chars c{};
    c.assign(value);
    return c;
  }
};

// Equality of two character values, the shorter padded with blanks.
inline bool same_text(std::string_view a, std::string_view b) {
  const std::string_view& shorter = a.size() <= b.size() ? a : b;
  const std::string_view& longer = a.size() <= b.size() ? b : a;
  if (longer.compare(0, shorter.size(), shorter) != 0) return false;
  for (std::size_t i = shorter.size(); i < longer.size(); ++i) {
    if (longer[i] != ' ') return false;
  }
  return true;
}

template <std::size_t N, std::size_t M>
bool operator==(const Chars<N>& a, const Chars<M>& b) {
  return same_text(a.view(), b.view());
}
template <std::size_t N>
bool operator==(const Chars<N>& a, std::string_view b) {
  return same_text(a.view(), b);
}

}  // namespace kestro
