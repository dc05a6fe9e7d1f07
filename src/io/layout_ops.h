// The operations that a layout is compiled into (io/layout.h): one flat
// list in which repeat counts are unrolled and every run of X and T moves
// is folded into the operation after it.
#pragma once

#include <cstdint>

namespace kestro {

enum class OpKind : std::uint8_t {
  kText,    // literal text: `width` bytes of the pool from `text_at`
  kMove,    // a move with no operation after it before the reversion point
  kSlash,   // end of record
  kDollar,  // keep the last record open
  kA,       // character field, `width` columns (0: the item's own length)
  kI,       // integer field, `width` columns
  kF,       // real field, `width` columns, `decimals` decimals
};

constexpr bool is_data(OpKind k) { return k == OpKind::kA || k == OpKind::kI || k == OpKind::kF; }

// Where the X and T descriptors written before an operation move the
// position, all of them folded into one move.
enum class Move : std::uint8_t {
  kNone,
  kRight,     // `columns` to the right
  kToColumn,  // to column `columns`, counted from 0
};

struct LayoutOp {
  OpKind kind;
  Move move;               // applied before the operation
  std::uint16_t width;     // text: its length in bytes
  std::uint16_t decimals;  // F
  std::uint32_t columns;   // of the move
  std::uint32_t text_at;   // text: offset in the literal pool
};

// The column after the move that comes before operation `o`.
template <typename Column>
inline void apply_move(const LayoutOp& o, Column& pos) {
  switch (o.move) {
    case Move::kNone:
      break;
    case Move::kRight:
      pos += o.columns;
      break;
    case Move::kToColumn:
      pos = o.columns;
      break;
  }
}

}  // namespace kestro
