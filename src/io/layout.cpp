#include "io/layout.h"

#include <cstdio>

namespace kestro {

namespace {

constexpr long kMaxNumber = 65535;
constexpr long kMaxDecimals = 255;
constexpr std::size_t kMaxPool = 1 << 20;

// One descriptor as written, before the moves are folded: X and T are
// still operations of their own.
struct Written {
  enum class Kind : std::uint8_t { kOp, kSkip, kTab } kind;
  LayoutOp op;             // kOp
  std::uint32_t columns;   // kSkip: columns to the right; kTab: the column, from 1
};

// A repeat count before a descriptor, and whether one was written.
struct Count {
  long value = 1;
  bool written = false;
};

// The notation is ASCII: letters in either case, digits.  (The C library's
// classification would also answer for the locale of the moment.)
constexpr char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr bool is_digit_ascii(char c) { return c >= '0' && c <= '9'; }

// Recursive-descent compiler of one layout into unrolled descriptors.
class Compiler {
 public:
  Compiler(std::string_view text, std::string& pool, std::vector<Written>& out)
      : text_(text), pool_(pool), out_(out) {}

  void compile(std::size_t& reversion) {
    skip_blanks();
    if (!take('(')) fail("a layout must begin with '('");
    reversion = 0;
    list(1, reversion);
    if (!take(')')) fail("')' expected");
    skip_blanks();
    if (at_ < text_.size()) fail("text after the closing ')'");
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    std::string msg = "layout ";
    msg += text_;
    msg += ": ";
    msg += what;
    msg += " at position ";
    msg += std::to_string(at_ + 1);
    throw LayoutError(msg);
  }

  // The same fault found at the end of the text, where the walk would
  // have stopped.
  [[noreturn]] void fail_at_end(const char* what) {
    at_ = text_.size();
    fail(what);
  }

  void skip_blanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  bool peek(char c) {
    skip_blanks();
    return at_ < text_.size() && upper_ascii(text_[at_]) == c;
  }
  bool take(char c) {
    if (!peek(c)) return false;
    ++at_;
    return true;
  }
  bool peek_digit() {
    skip_blanks();
    return at_ < text_.size() && is_digit_ascii(text_[at_]);
  }
  // An unsigned number; blanks between its digits are ignored.
  long number() {
    if (!peek_digit()) fail("a number expected");
    long v = 0;
    while (peek_digit()) {
      v = v * 10 + (text_[at_++] - '0');
      if (v > kMaxNumber) fail("number too large");
    }
    return v;
  }

  void push(const Written& w) {
    if (out_.size() >= Layout::kMaxOps) fail("layout too long once its repeat counts are unrolled");
    out_.push_back(w);
  }
  void emit(OpKind kind, long width = 0, long decimals = 0, std::size_t text_at = 0) {
    push(Written{Written::Kind::kOp,
                 LayoutOp{kind, Move::kNone, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(decimals), 0,
                          static_cast<std::uint32_t>(text_at)},
                 0});
  }
  void emit_move(Written::Kind kind, long columns) {
    push(Written{kind, LayoutOp{}, static_cast<std::uint32_t>(columns)});
  }
  void emit_repeated(OpKind kind, long repeat, long width = 0, long decimals = 0) {
    for (long r = 0; r < repeat; ++r) emit(kind, width, decimals);
  }
  void emit_text(std::string_view literal, long repeat) {
    const std::size_t total = literal.size() * static_cast<std::size_t>(repeat);
    if (total > kMaxNumber) fail("literal text too long");
    if (pool_.size() + total > kMaxPool) fail("layout too long");
    const std::size_t start = pool_.size();
    for (long r = 0; r < repeat; ++r) pool_.append(literal);
    emit(OpKind::kText, static_cast<long>(total), 0, start);
  }

  // Items up to the ')' that closes the current group.
  void list(int depth, std::size_t& reversion) {
    for (;;) {
      skip_blanks();
      if (at_ >= text_.size()) fail("missing ')'");
      const char c = text_[at_];
      if (c == ')') return;
      if (c == ',') {
        ++at_;
        continue;
      }
      item(depth, reversion);
    }
  }

  // One item: an optional repeat count, then a group, a text or a descriptor.
  void item(int depth, std::size_t& reversion) {
    const Count count = repeat_count();
    skip_blanks();
    if (at_ >= text_.size()) fail("descriptor expected");
    const char c = upper_ascii(text_[at_]);
    ++at_;
    if (c == '(') {
      group(count.value, depth, reversion);
    } else if (c == '\'') {
      quoted_text(count.value);
    } else {
      descriptor(c, count);
    }
  }

  Count repeat_count() {
    Count count;
    if (!peek_digit()) return count;
    count.value = number();
    count.written = true;
    // A count of zero (a group, a text or a descriptor written no times)
    // is no layout of the notation; reading it as "once" or "never" would
    // each be a guess.
    if (count.value == 0) fail("a count must not be zero");
    return count;
  }

  // n( ... ): the group once, then unrolled n - 1 times more.  The last
  // group at the outermost level is where the layout starts again.
  void group(long repeat, int depth, std::size_t& reversion) {
    const std::size_t start = out_.size();
    if (depth == 1) reversion = start;
    std::size_t inner_reversion = 0;
    list(depth + 1, inner_reversion);
    if (!take(')')) fail("')' expected");
    const std::size_t end = out_.size();
    for (long r = 1; r < repeat; ++r) {
      for (std::size_t i = start; i < end; ++i) push(out_[i]);
    }
  }

  // 'text', with '' for an apostrophe, written n times.  A text without
  // a doubled apostrophe (nearly all) is taken as it stands.
  void quoted_text(long repeat) {
    const std::size_t close = text_.find('\'', at_);
    if (close == std::string_view::npos) fail_at_end("unterminated text");
    if (close + 1 >= text_.size() || text_[close + 1] != '\'') {
      const std::string_view literal = text_.substr(at_, close - at_);
      at_ = close + 1;
      emit_text(literal, repeat);
      return;
    }
    std::string literal;
    for (;;) {
      if (at_ >= text_.size()) fail("unterminated text");
      if (text_[at_] == '\'') {
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
          literal.push_back('\'');
          at_ += 2;
          continue;
        }
        ++at_;
        break;
      }
      literal.push_back(text_[at_++]);
    }
    emit_text(literal, repeat);
  }

  // Everything but groups and quoted texts, its letter `c` just taken.
  void descriptor(char c, Count count) {
    switch (c) {
      case 'H':
        hollerith(count);
        return;
      case 'X':
        emit_move(Written::Kind::kSkip, count.value);
        return;
      case 'T':
        tab(count);
        return;
      case '/':
        emit_repeated(OpKind::kSlash, count.value);
        return;
      case '$':
        emit(OpKind::kDollar);
        return;
      case 'A':
        a_field(count.value);
        return;
      case 'I':
        i_field(count.value);
        return;
      case 'F':
        f_field(count.value);
        return;
      default:
        --at_;
        fail("unknown descriptor");
    }
  }

  // nH and the n characters after it.
  void hollerith(Count count) {
    if (!count.written) fail("H needs a character count");
    const auto n = static_cast<std::size_t>(count.value);
    if (at_ + n > text_.size()) fail("H text runs past the end");
    emit_text(text_.substr(at_, n), 1);
    at_ += n;
  }

  void tab(Count count) {
    if (count.written) fail("T takes no repeat count");
    const long column = number();
    if (column == 0) fail("columns count from 1");
    emit_move(Written::Kind::kTab, column);
  }

  void a_field(long repeat) {
    const bool sized = peek_digit();
    const long w = sized ? number() : 0;
    if (sized && w == 0) fail("A needs a width of at least 1");
    emit_repeated(OpKind::kA, repeat, w);
  }

  void i_field(long repeat) {
    const long w = number();
    if (w == 0) fail("I needs a width");
    emit_repeated(OpKind::kI, repeat, w);
  }

  void f_field(long repeat) {
    const long w = number();
    if (!take('.')) fail("F needs w.d");
    const long d = number();
    if (w == 0) fail("F needs a width");
    if (d > kMaxDecimals) fail("too many decimals");
    emit_repeated(OpKind::kF, repeat, w, d);
  }

  std::string_view text_;
  std::string& pool_;
  std::vector<Written>& out_;
  std::size_t at_ = 0;
};

}  // namespace

Layout::Layout(std::string_view text) : source_(text) {
  std::vector<Written> written;
  written.reserve(text.size());
  pool_.reserve(text.size());
  std::size_t written_reversion = 0;
  Compiler(source_, pool_, written).compile(written_reversion);

  // Fold every run of X and T into the operation after it.  A move is
  // applied just before its operation, which gives the same columns; a move
  // left at the end of the layout has no effect (X and T never write
  // blanks at the end of a record, and a READ ignores the rest of its line)
  // and is dropped.  The moves before the reversion point stay apart from
  // the group that starts there, so that a reversion does not repeat them.
  Move move = Move::kNone;
  std::uint32_t columns = 0;
  ops_.reserve(written.size());
  for (std::size_t i = 0; i <= written.size(); ++i) {
    if (i == written_reversion) {
      if (move != Move::kNone) ops_.push_back(LayoutOp{OpKind::kMove, move, 0, 0, columns, 0});
      move = Move::kNone;
      columns = 0;
      reversion_ = ops_.size();
    }
    if (i == written.size()) break;
    const Written& w = written[i];
    switch (w.kind) {
      case Written::Kind::kSkip:
        if (move == Move::kNone) move = Move::kRight;
        columns += w.columns;
        break;
      case Written::Kind::kTab:
        move = Move::kToColumn;
        columns = w.columns - 1;
        break;
      case Written::Kind::kOp:
        ops_.push_back(w.op);
        ops_.back().move = move;
        ops_.back().columns = columns;
        move = Move::kNone;
        columns = 0;
        break;
    }
  }
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    if (is_data(ops_[i].kind)) {
      has_data_ = true;
      if (i >= reversion_) data_after_reversion_ = true;
    }
  }
  image_ = RecordImage(ops_, pool_);
}

std::string describe(const LayoutOp& op) {
  char buf[32];
  switch (op.kind) {
    case OpKind::kA:
      if (op.width == 0) return std::string(1, 'A');
      std::snprintf(buf, sizeof buf, "A%u", unsigned{op.width});
      break;
    case OpKind::kI:
      std::snprintf(buf, sizeof buf, "I%u", unsigned{op.width});
      break;
    case OpKind::kF:
      std::snprintf(buf, sizeof buf, "F%u.%u", unsigned{op.width}, unsigned{op.decimals});
      break;
    case OpKind::kMove:
      if (op.move == Move::kToColumn) {
        std::snprintf(buf, sizeof buf, "T%u", unsigned{op.columns} + 1);
      } else {
        std::snprintf(buf, sizeof buf, "%uX", unsigned{op.columns});
      }
      break;
    case OpKind::kSlash:
      return std::string(1, '/');
    case OpKind::kDollar:
      return std::string(1, '$');
    default:
      std::snprintf(buf, sizeof buf, "text");
      break;
  }
  return std::string(buf);
}

}  // namespace kestro
