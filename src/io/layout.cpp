#include "io/layout.h"

#include <cctype>
#include <cstdio>

namespace kestro {

namespace {

constexpr long kMaxNumber = 65535;
constexpr long kMaxDecimals = 255;
constexpr std::size_t kMaxPool = 1 << 20;

// Recursive-descent compiler of one layout into unrolled operations.
class Compiler {
 public:
  Compiler(std::string_view text, std::string& pool, std::vector<LayoutOp>& ops)
      : text_(text), pool_(pool), ops_(ops) {}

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

  void skip_blanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  bool peek(char c) {
    skip_blanks();
    return at_ < text_.size() && std::toupper(static_cast<unsigned char>(text_[at_])) == c;
  }
  bool take(char c) {
    if (!peek(c)) return false;
    ++at_;
    return true;
  }
  bool peek_digit() {
    skip_blanks();
    return at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]));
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

  void emit(OpKind kind, long a1 = 0, long a2 = 0, std::size_t text_at = 0) {
    if (ops_.size() >= Layout::kMaxOps) fail("layout too long once its repeat counts are unrolled");
    ops_.push_back(LayoutOp{kind, static_cast<std::uint16_t>(a1), static_cast<std::uint16_t>(a2),
                            static_cast<std::uint32_t>(text_at)});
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

  void item(int depth, std::size_t& reversion) {
    long repeat = 1;
    bool counted = false;
    if (peek_digit()) {
      repeat = number();
      counted = true;
      // A count of zero (a group, a text or a descriptor written no times)
      // is no layout of the notation; reading it as "once" or "never" would
      // each be a guess.
      if (repeat == 0) fail("a count must not be zero");
    }
    skip_blanks();
    if (at_ >= text_.size()) fail("descriptor expected");
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[at_])));
    if (c == '(') {
      ++at_;
      const std::size_t start = ops_.size();
      if (depth == 1) reversion = start;
      std::size_t inner_reversion = 0;
      list(depth + 1, inner_reversion);
      if (!take(')')) fail("')' expected");
      const std::size_t end = ops_.size();
      for (long r = 1; r < repeat; ++r) {
        for (std::size_t i = start; i < end; ++i) {
          if (ops_.size() >= Layout::kMaxOps) fail("layout too long once its repeat counts are unrolled");
          ops_.push_back(ops_[i]);
        }
      }
      return;
    }
    if (c == '\'') {
      ++at_;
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
      return;
    }
    ++at_;
    switch (c) {
      case 'H': {
        if (!counted) fail("H needs a character count");
        if (at_ + static_cast<std::size_t>(repeat) > text_.size()) fail("H text runs past the end");
        emit_text(text_.substr(at_, static_cast<std::size_t>(repeat)), 1);
        at_ += static_cast<std::size_t>(repeat);
        return;
      }
      case 'X':
        emit(OpKind::kSkip, repeat);
        return;
      case 'T': {
        if (counted) fail("T takes no repeat count");
        const long column = number();
        if (column == 0) fail("columns count from 1");
        emit(OpKind::kTab, column);
        return;
      }
      case '/':
        for (long r = 0; r < repeat; ++r) emit(OpKind::kSlash);
        return;
      case '$':
        emit(OpKind::kDollar);
        return;
      case 'A': {
        const bool sized = peek_digit();
        const long w = sized ? number() : 0;
        if (sized && w == 0) fail("A needs a width of at least 1");
        for (long r = 0; r < repeat; ++r) emit(OpKind::kA, w);
        return;
      }
      case 'I': {
        const long w = number();
        if (w == 0) fail("I needs a width");
        for (long r = 0; r < repeat; ++r) emit(OpKind::kI, w);
        return;
      }
      case 'F': {
        const long w = number();
        if (!take('.')) fail("F needs w.d");
        const long d = number();
        if (w == 0) fail("F needs a width");
        if (d > kMaxDecimals) fail("too many decimals");
        for (long r = 0; r < repeat; ++r) emit(OpKind::kF, w, d);
        return;
      }
      default:
        --at_;
        fail("unknown descriptor");
    }
  }

  std::string_view text_;
  std::string& pool_;
  std::vector<LayoutOp>& ops_;
  std::size_t at_ = 0;
};

bool is_data(OpKind k) { return k == OpKind::kA || k == OpKind::kI || k == OpKind::kF; }

}  // namespace

Layout::Layout(std::string_view text) : source_(text) {
  Compiler(source_, pool_, ops_).compile(reversion_);
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    if (is_data(ops_[i].kind)) {
      has_data_ = true;
      if (i >= reversion_) data_after_reversion_ = true;
    }
  }

  // Fold every run of X and T into the operation after it.  A move is
  // applied just before its operation, which gives the same columns; a move
  // left at the end of the layout has no effect (X and T never write
  // blanks at the end of a record) and is dropped.  The moves before the
  // reversion point stay apart from the group that starts there, so that a
  // reversion does not repeat them.
  WriteStep pending{LayoutOp{OpKind::kSkip, 0, 0, 0}, WriteStep::Move::kNone, 0};
  steps_.reserve(ops_.size());
  for (std::size_t i = 0; i <= ops_.size(); ++i) {
    if (i == reversion_) {
      if (pending.move != WriteStep::Move::kNone) steps_.push_back(pending);
      pending.move = WriteStep::Move::kNone;
      pending.columns = 0;
      steps_reversion_ = steps_.size();
    }
    if (i == ops_.size()) break;
    const LayoutOp& op = ops_[i];
    if (op.kind == OpKind::kSkip) {
      if (pending.move == WriteStep::Move::kNone) pending.move = WriteStep::Move::kRight;
      pending.columns += op.arg1;
    } else if (op.kind == OpKind::kTab) {
      pending.move = WriteStep::Move::kToColumn;
      pending.columns = op.arg1 > 0 ? op.arg1 - 1u : 0u;
    } else {
      steps_.push_back(WriteStep{op, pending.move, pending.columns});
      pending.move = WriteStep::Move::kNone;
      pending.columns = 0;
    }
  }
}

std::string describe(const LayoutOp& op) {
  char buf[32];
  switch (op.kind) {
    case OpKind::kA:
      if (op.arg1 == 0) return std::string(1, 'A');
      std::snprintf(buf, sizeof buf, "A%u", unsigned{op.arg1});
      break;
    case OpKind::kI:
      std::snprintf(buf, sizeof buf, "I%u", unsigned{op.arg1});
      break;
    case OpKind::kF:
      std::snprintf(buf, sizeof buf, "F%u.%u", unsigned{op.arg1}, unsigned{op.arg2});
      break;
    case OpKind::kSkip:
      std::snprintf(buf, sizeof buf, "%uX", unsigned{op.arg1});
      break;
    case OpKind::kTab:
      std::snprintf(buf, sizeof buf, "T%u", unsigned{op.arg1});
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
