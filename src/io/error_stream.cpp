/*
 * Builds each diagnostic as one string, prefix and line end included, then sends it with one write
 * and a flush.
 */
#include "io/error_stream.h"

#include <ostream>
#include <utility>

#include "io/code_page.h"

namespace kestro {

void ErrorStream::set(std::ostream& errors, bool utf8, std::string prefix, bool beside_screen) {
  // Only the address is kept, so the stream must outlive every later write.
  errors_ = &errors;
  utf8_ = utf8;
  beside_screen_ = beside_screen;
  prefix_ = std::move(prefix);
}

void ErrorStream::write(std::string_view text, bool after_prompt) {
  if (errors_ == nullptr) return;
  std::string line;
  if (after_prompt && beside_screen_) line += '\n';
  const std::string whole = prefix_ + std::string(text);
  if (utf8_) {
    line += whole;
  } else {
    // The prefix is converted too, so its accented letters also come out plain.
    append_utf8_as_ascii(line, whole);
  }
  line += '\n';
  errors_->write(line.data(), static_cast<std::streamsize>(line.size()));
  errors_->flush();
}

}  // namespace kestro
