// The text a unit has been given and not yet handed on: a run of bytes
// that grows at its end.  Unlike std::string it neither fills the room it
// grows into nor keeps a terminating NUL, so that a record image can be
// put at its end with one copy and cut back to the length written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace kestro {

class TextBuffer {
 public:
  const char* data() const { return bytes_.get(); }
  char* data() { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char back() const { return bytes_[size_ - 1]; }
  void clear() { size_ = 0; }
  void reserve(std::size_t n) {
    if (n > capacity_) regrow(n);
  }
  // n more bytes at the end, to be written by the caller.
  char* extend(std::size_t n) {
    if (capacity_ - size_ < n) regrow(std::max(size_ + n, 2 * capacity_));
    char* at = bytes_.get() + size_;
    size_ += n;
    return at;
  }
  void append(std::string_view text) {
    if (!text.empty()) std::memcpy(extend(text.size()), text.data(), text.size());
  }
  // Cuts the text back to its first n bytes (n at most size()).
  void cut(std::size_t n) { size_ = n; }
  // The text; an empty one, before any room was taken, is "" rather than a
  // null pointer, so that it can be copied like any other.
  std::string_view view() const {
    return bytes_ ? std::string_view(bytes_.get(), size_) : std::string_view("");
  }

 private:
  void regrow(std::size_t n) {
    std::unique_ptr<char[]> bigger(new char[n]);
    if (size_ != 0) std::memcpy(bigger.get(), bytes_.get(), size_);
    bytes_ = std::move(bigger);
    capacity_ = n;
  }

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace kestro
