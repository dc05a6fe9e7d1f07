#include "io/record_image.h"

#include <cstring>

#include "io/layout.h"
#include "io/line_end.h"
#include "io/traverse.h"

namespace kestro {

namespace {

// Longest record kept as an image; a layout with a longer one is walked.
constexpr std::size_t kMaxImageRecord = 1 << 16;

constexpr ItemKind item_kind_of(OpKind field) {
  return field == OpKind::kA ? ItemKind::kText : field == OpKind::kI ? ItemKind::kInt : ItemKind::kReal;
}

// Fills `field` at `at` with `item`, of the kind it takes.
inline void fill_field(char* at, const ImageField& field, const OutItem& item) {
  switch (field.kind) {
    case OpKind::kF:
      field.write_real(at, item.real_value, field.width, field.decimals);
      break;
    case OpKind::kA:
      if (item.text.size() == field.width && field.width >= 4 && field.width <= 8) {
        // A text that fills its field (a name in A6, say): two word moves.
        std::memcpy(at, item.text.data(), 4);
        std::memcpy(at + field.width - 4, item.text.data() + field.width - 4, 4);
      } else {
        format_a(at, item.text, field.width);
      }
      break;
    default:
      format_i(at, item.int_value, field.width);
      break;
  }
}

}  // namespace

RecordImage::RecordImage(std::span<const LayoutOp> ops, std::string_view pool) {
  if (!build(ops, pool)) {
    fields_.clear();
    image_.clear();
    fields_before_dollar_ = SIZE_MAX;
    return;
  }
  present_ = true;
}

// The records of a walk from the first operation to the last: texts in
// place, blanks in every gap and field.  False when a column is not known
// here (an A without a width) or a record is written over (a T to the
// left), so that the layout has no image.
bool RecordImage::build(std::span<const LayoutOp> ops, std::string_view pool) {
  fields_.reserve(ops.size());
  image_.reserve(pool.size() + 80);
  bool one_row = true;
  std::size_t pos = 0;
  std::size_t extent = 0;
  std::size_t record_at = 0;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const LayoutOp& o = ops[i];
    apply_move(o, pos);
    switch (o.kind) {
      case OpKind::kMove:
        continue;
      case OpKind::kSlash:
        image_.resize(record_at + extent, ' ');
        image_.append(kLineEnd);
        record_at = image_.size();
        pos = 0;
        extent = 0;
        one_row = false;
        continue;
      case OpKind::kDollar:
        if (fields_before_dollar_ == SIZE_MAX) fields_before_dollar_ = fields_.size();
        one_row = false;
        continue;
      case OpKind::kA:
        if (o.width == 0) return false;
        break;
      default:
        break;
    }
    if (pos < extent || pos + o.width > kMaxImageRecord) return false;
    if (o.kind == OpKind::kText) {
      image_.resize(record_at + pos, ' ');
      image_.append(pool.substr(o.text_at, o.width));
    } else {
      fields_.push_back(ImageField{o.kind, item_kind_of(o.kind), o.width, o.decimals,
                                   static_cast<std::uint32_t>(pos),
                                   static_cast<std::uint32_t>(extent),
                                   static_cast<std::uint32_t>(record_at),
                                   static_cast<std::uint32_t>(i),
                                   o.kind == OpKind::kF ? real_field_writer(o.width, o.decimals)
                                                        : nullptr});
    }
    pos += o.width;
    extent = pos;
  }
  image_.resize(record_at + extent, ' ');
  image_.append(kLineEnd);
  one_row_ = one_row;
  return true;
}

// The whole image is copied to the end of `out` in one piece, the fields
// filled in place, and the output cut where the walk would stop, the
// record there ended unless a "$" keeps it open.
bool RecordImage::write(TextBuffer& out, const Layout& layout, OutItemSpan items) const {
  const std::size_t start = out.size();
  char* const at = out.extend(image_.size());
  std::memcpy(at, image_.data(), image_.size());
  const OutItem* const first_item = items.data();
  const OutItem* item = first_item;
  if (one_row_ && items.size() == fields_.size()) [[likely]] {
    // A table row with all its items: every field filled, the image whole.
    for (const ImageField& f : fields_) {
      if (item->kind != f.item_kind) [[unlikely]] {
        out.cut(start);
        refuse_item(layout, layout.ops()[f.op], index_of(item, first_item));
      }
      fill_field(at + f.column, f, *item);
      ++item;
    }
    return false;
  }
  const OutItem* const last_item = first_item + items.size();
  // The end of the last record written, before its line end.
  std::size_t end = image_.size() - kLineEnd.size();
  for (const ImageField& f : fields_) {
    if (item == last_item) {
      end = f.record_at + f.extent;
      break;
    }
    if (item->kind != f.item_kind) [[unlikely]] {
      // The records this WRITE completed stay, as on the walk.
      out.cut(start + f.record_at);
      refuse_item(layout, layout.ops()[f.op], index_of(item, first_item));
    }
    fill_field(at + f.record_at + f.column, f, *item);
    ++item;
  }
  const bool left_open = items.size() >= fields_before_dollar_;
  if (!left_open) {
    std::memcpy(at + end, kLineEnd.data(), kLineEnd.size());
    end += kLineEnd.size();
  }
  out.cut(start + end);
  return left_open;
}

}  // namespace kestro
