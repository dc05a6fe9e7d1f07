// The one walk of a compiled layout over the items of a WRITE or a READ.
//
// The walk does everything both directions share: it moves the position by
// the X and T folded into each operation, ends a record at "/" and when the
// layout starts again from its reversion point while items remain, checks
// that each item suits its data descriptor, and stops at the first data
// descriptor without an item (or at the end of the layout when none is
// left).  What a direction does at each step is its side's:
//
//   std::size_t text(std::size_t pos, std::string_view literal)
//       the position after the literal text
//   void next_record()      "/" or a reversion
//   void keep_open()        "$"
//   void a(const FieldAt&, const Item&), i(...), f(...)
//       the conversion of one field
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "io/items.h"
#include "io/layout.h"

namespace kestro {

// The field that one data descriptor takes, where the walk has come.
struct FieldAt {
  const LayoutOp& op;
  std::size_t pos;    // first column, from 0
  std::size_t width;  // columns (for A without a width, the item's length)
};

[[noreturn]] inline void refuse_item(const Layout& layout, const LayoutOp& op, std::size_t index) {
  throw LayoutError("layout " + layout.text() + ": item " + std::to_string(index + 1) +
                    " does not suit " + describe(op));
}

template <class Item>
std::size_t index_of(const Item* item, const Item* first) {
  return static_cast<std::size_t>(item - first);
}

template <class Item, class Side>
void traverse(const Layout& layout, std::span<const Item> items, Side& side) {
  const LayoutOp* const first = layout.ops().data();
  const LayoutOp* const end = first + layout.ops().size();
  const Item* const first_item = items.data();
  const Item* item = first_item;
  const Item* const last_item = first_item + items.size();
  const LayoutOp* op = first;
  std::size_t pos = 0;
  for (;;) {
    if (op == end) {
      if (item == last_item) return;
      if (!layout.data_after_reversion()) {
        throw LayoutError("layout " + layout.text() + ": more items than data descriptors");
      }
      side.next_record();
      pos = 0;
      op = first + layout.reversion_point();
      continue;
    }
    const LayoutOp& o = *op++;
    apply_move(o, pos);
    switch (o.kind) {
      case OpKind::kText:
        pos = side.text(pos, layout.literal(o));
        continue;
      case OpKind::kMove:
        continue;
      case OpKind::kSlash:
        side.next_record();
        pos = 0;
        continue;
      case OpKind::kDollar:
        side.keep_open();
        continue;
      case OpKind::kA:
      case OpKind::kI:
      case OpKind::kF:
        break;
    }
    if (item == last_item) return;
    switch (o.kind) {
      case OpKind::kA: {
        if (item->kind != ItemKind::kText) refuse_item(layout, o, index_of(item, first_item));
        const std::size_t width = o.width != 0 ? o.width : text_length(*item);
        side.a(FieldAt{o, pos, width}, *item);
        pos += width;
        break;
      }
      case OpKind::kI:
        if (item->kind != ItemKind::kInt) refuse_item(layout, o, index_of(item, first_item));
        side.i(FieldAt{o, pos, o.width}, *item);
        pos += o.width;
        break;
      default:
        if (item->kind != ItemKind::kReal) refuse_item(layout, o, index_of(item, first_item));
        side.f(FieldAt{o, pos, o.width}, *item);
        pos += o.width;
        break;
    }
    ++item;
  }
}

}  // namespace kestro
