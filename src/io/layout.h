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

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/fields.h"
#include "io/items.h"

namespace kestro {

// A misuse of the engine by the program: a malformed layout string, items
// that do not suit it, a unit that was not declared for what is asked of
// it.  Layouts and units are part of the program, so this is a programming
// error, never a user error.
class LayoutError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The end of a record in the files and on the screen: the platform's own
// line end.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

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

// One step of the ready image of a layout's records (Layout::image_steps):
// a field to fill, the end of a record ("/") or a "$".
struct ImageStep {
  OpKind kind;             // kA, kI, kF, kSlash or kDollar
  ItemKind item_kind;      // field: the kind of item it takes
  std::uint16_t width;     // field
  std::uint16_t decimals;  // F
  std::uint32_t column;    // field: its first column
  // Field: the length of the record when the WRITE stops there for want of
  // an item; "/": the length of the record it ends.
  std::uint32_t extent;
  std::uint32_t op;  // index in ops(), for diagnostics
  // Where the step's record starts in the layout's whole image.
  std::uint32_t record_at;
  RealFieldWriter write_real;  // F: the writer of its form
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
  bool has_data() const { return has_data_; }

  // Whether the layout has a ready image of its records: every text and
  // field at a column known when the layout is compiled (no A without a
  // width) and each to the right of everything before it in its record.
  // A WRITE of at most data_count() items then copies each record's image,
  // texts and blanks in place, and fills only its fields.
  bool has_image() const { return has_image_; }
  // Whether that image is one record and nothing else: every step a field,
  // no "/" and no "$" (a table row).
  bool image_is_one_row() const { return image_is_one_row_; }
  std::size_t data_count() const { return data_count_; }
  const std::vector<ImageStep>& image_steps() const { return steps_; }
  // The image of record r (from 0) of one WRITE: its full length, with the
  // columns of every field blank.
  std::string_view record_image(std::size_t r) const {
    return std::string_view(image_).substr(records_[r].at, records_[r].length);
  }
  // The images of all the records of one WRITE, each followed by its line
  // end (kLineEnd): what a WRITE that fills every field writes.
  std::string_view whole_image() const { return image_; }
  // The length of the last record when the WRITE runs to the end of the layout.
  std::uint32_t final_extent() const { return final_extent_; }

  // Upper bound on the number of descriptors of one layout once unrolled.
  static constexpr std::size_t kMaxOps = 4096;

 private:
  std::string source_;
  std::string pool_;
  std::vector<LayoutOp> ops_;
  std::size_t reversion_ = 0;
  bool data_after_reversion_ = false;
  bool has_data_ = false;

  struct RecordSpan {
    std::uint32_t at;
    std::uint32_t length;
  };
  bool build_image();
  bool has_image_ = false;
  bool image_is_one_row_ = false;
  std::size_t data_count_ = 0;
  std::vector<ImageStep> steps_;
  std::string image_;
  std::vector<RecordSpan> records_;
  std::uint32_t final_extent_ = 0;
};

// Describes one operation for a diagnostic, e.g. "F7.4", "A6" or "/".
std::string describe(const LayoutOp& op);

}  // namespace kestro
