// Layout strings: the edit-descriptor notation in which every record of the
// program is described, e.g. "(T13,A6,T26,A6,T37,F5.3)".
//
// A layout is compiled once into a flat list of operations (repeat counts are
// unrolled) and then run by `RecordIo` against a list of typed items.  The
// descriptors understood are 'text' and n('text'), nH, n( ... ), nX, Tn, /,
// $, Aw (and A), Iw and Fw.d; blanks and commas between descriptors are
// ignored.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestro {

// A malformed layout string.  Layouts are part of the program, so this is a
// programming error, never a user error.
class LayoutError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

enum class OpKind : std::uint8_t {
  kText,    // literal text: arg1 bytes of the pool from text_at
  kSkip,    // nX: arg1 columns to the right
  kTab,     // Tn: to column arg1 (from 1)
  kSlash,   // end of record
  kDollar,  // keep the last record open
  kA,       // character field, arg1 columns (0: the item's own length)
  kI,       // integer field, arg1 columns
  kF,       // real field, arg1 columns, arg2 decimals
};

struct LayoutOp {
  OpKind kind;
  std::uint16_t arg1;
  std::uint16_t arg2;
  std::uint32_t text_at;  // kText: offset in the literal pool
};

// One step of a WRITE: an operation with the X and T moves before it folded
// in, so that the writer takes one step per text, field or record end.
struct WriteStep {
  enum class Move : std::uint8_t { kNone, kRight, kToColumn };
  LayoutOp op;  // kSkip here stands for a move with nothing after it
  Move move;
  std::uint32_t columns;  // kRight: columns to move; kToColumn: the column, from 0
};

class Layout {
 public:
  // Compiles `text`; throws LayoutError with the position of the fault.
  explicit Layout(std::string_view text);

  const std::string& text() const { return source_; }
  const std::vector<LayoutOp>& ops() const { return ops_; }
  std::string_view literal(const LayoutOp& op) const {
    return std::string_view(pool_).substr(op.text_at, op.arg1);
  }
  // Index in ops() where the layout starts again when items remain at its end.
  std::size_t reversion_point() const { return reversion_; }
  // Whether a data descriptor follows the reversion point (without one,
  // leftover items could never be consumed).
  bool data_after_reversion() const { return data_after_reversion_; }
  bool has_data() const { return has_data_; }

  // The same operations with their moves folded in, and where they start
  // again when items remain at the end.
  const std::vector<WriteStep>& write_steps() const { return steps_; }
  std::size_t write_reversion_point() const { return steps_reversion_; }

  // Upper bound on the number of operations of one layout once unrolled.
  static constexpr std::size_t kMaxOps = 4096;

 private:
  std::string source_;
  std::string pool_;
  std::vector<LayoutOp> ops_;
  std::size_t reversion_ = 0;
  std::vector<WriteStep> steps_;
  std::size_t steps_reversion_ = 0;
  bool data_after_reversion_ = false;
  bool has_data_ = false;
};

// Describes one descriptor for a diagnostic, e.g. "F7.4" or "A6".
std::string describe(const LayoutOp& op);

}  // namespace kestro
