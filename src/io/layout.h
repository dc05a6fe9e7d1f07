// Layout strings: the edit-descriptor notation in which records are
// described, e.g. "(T13,A6,T26,A6,T37,F5.3)".
//
// A layout is compiled once into one flat list of operations, which a WRITE
// and a READ both walk (io/traverse.h): repeat counts are unrolled, and
// every run of X and T moves is folded into the operation after it, so that
// a walk takes one step per text, field or record end.  The descriptors
// understood are 'text' and n('text'), nH, n( ... ), nX, Tn, /, $, Aw (and
// A), Iw and Fw.d; blanks and commas between descriptors are ignored.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/items.h"
#include "io/layout_ops.h"
#include "io/record_image.h"

namespace kestro {

// A layout that does not compile, or that does not suit the items of a
// WRITE or a READ (or the buffer of an internal WRITE).  Layouts are part
// of the program, so this is a programming error, never a user error.
class LayoutError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Layout {
 public:
  // Compiles `text`; throws LayoutError with the position of the fault.
  explicit Layout(std::string_view text);

  const std::string& text() const { return source_; }
  const std::vector<LayoutOp>& ops() const { return ops_; }
  std::string_view literal(const LayoutOp& op) const {
    return std::string_view(pool_).substr(op.text_at, op.width);
  }
  // Index in ops() where the layout starts again when items remain at its
  // end: the last group at its outermost level, or the beginning.
  std::size_t reversion_point() const { return reversion_; }
  // Whether a data descriptor follows the reversion point (without one,
  // leftover items could never be consumed).
  bool data_after_reversion() const { return data_after_reversion_; }
  // Whether the layout has any data descriptor.
  bool has_data() const { return has_data_; }
  // The ready image of its records (io/record_image.h), when it has one.
  const RecordImage& image() const { return image_; }

  // Upper bound on the number of descriptors of one layout once unrolled.
  static constexpr std::size_t kMaxOps = 4096;

 private:
  std::string source_;
  std::string pool_;
  std::vector<LayoutOp> ops_;
  std::size_t reversion_ = 0;
  bool data_after_reversion_ = false;
  bool has_data_ = false;
  RecordImage image_;
};

// Describes one operation for a diagnostic, e.g. "F7.4", "A6" or "/".
std::string describe(const LayoutOp& op);

}  // namespace kestro
