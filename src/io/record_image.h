// The ready image of a layout's records, and the WRITE that copies it.
//
// A layout whose texts and fields all stand at columns known when it is
// compiled (no A without a width), each to the right of everything before
// it in its record, has an image: the records that a walk from its first
// operation to its last writes, texts in place and blanks in every gap and
// field, each record followed by its line end.  A WRITE of no more items
// than the layout has fields (so that no reversion starts it again) gives
// exactly those records, cut where the walk would stop, at the first field
// without an item: the image is copied in one piece and only its fields are
// filled, without the walk's bookkeeping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/fields.h"
#include "io/items.h"
#include "io/layout_ops.h"
#include "io/text_buffer.h"

namespace kestro {

class Layout;

// One field of the image, in the order of the layout.
struct ImageField {
  OpKind kind;             // kA, kI or kF
  ItemKind item_kind;      // the kind of item it takes
  std::uint16_t width;
  std::uint16_t decimals;  // F
  std::uint32_t column;    // its first column in its record
  // The length of its record when the WRITE stops here for want of an item.
  std::uint32_t extent;
  // Where its record starts in the whole image.
  std::uint32_t record_at;
  std::uint32_t op;            // its index in the layout's operations, for diagnostics
  RealFieldWriter write_real;  // F: the writer of its form
};

class RecordImage {
 public:
  // No image.
  RecordImage() = default;
  // The image of the layout compiled into `ops`, whose texts are in
  // `pool`; none when a column is not known before the WRITE or a record
  // is written over.
  RecordImage(std::span<const LayoutOp> ops, std::string_view pool);

  bool present() const { return present_; }
  // Whether a WRITE of `items` items can be made from the image.
  bool serves(std::size_t items) const { return present_ && items <= fields_.size(); }

  // Appends to `out` the records that the WRITE of `items` (as many as the
  // image serves) with `layout`, whose image this is, makes; true when the
  // last of them is left open by a "$", without its line end.  An item that
  // does not suit its field throws LayoutError; the records completed
  // before it stay.
  bool write(TextBuffer& out, const Layout& layout, OutItemSpan items) const;

  // The images of all the records, each followed by its line end: what a
  // WRITE that fills every field writes.
  std::string_view whole() const { return image_; }
  const std::vector<ImageField>& fields() const { return fields_; }

 private:
  bool build(std::span<const LayoutOp> ops, std::string_view pool);

  bool present_ = false;
  std::vector<ImageField> fields_;
  std::string image_;
  // The number of fields before the first "$" (a WRITE with at least as
  // many items passes it and leaves its last record open); more than any
  // WRITE has when there is none.
  std::size_t fields_before_dollar_ = SIZE_MAX;
  // No "/" and no "$": one record (a table row).
  bool one_row_ = false;
};

}  // namespace kestro
