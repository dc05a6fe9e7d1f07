#include "io/record_writer.h"

#include <algorithm>
#include <cstring>

#include "io/code_page.h"
#include "io/fields.h"
#include "io/line_end.h"
#include "io/traverse.h"

namespace kestro {

// The writing side of the walk.  Text and fields are written straight into
// the record at their column; the columns that X or T passed over are
// filled with blanks only when something is written to their right.
class RecordWriter::Walk {
 public:
  Walk(RecordWriter& writer, OutputUnit& dest) : writer_(writer), dest_(dest) {}

  std::size_t text(std::size_t pos, std::string_view text) {
    std::memcpy(columns(pos, text.size()), text.data(), text.size());
    return pos + text.size();
  }
  void next_record() { writer_.end_record(dest_, true); }
  void keep_open() { keep_open_ = true; }
  void a(const FieldAt& f, const OutItem& item) {
    format_a(columns(f.pos, f.width), item.text, static_cast<int>(f.width));
  }
  void i(const FieldAt& f, const OutItem& item) {
    format_i(columns(f.pos, f.width), item.int_value, f.op.width);
  }
  void f(const FieldAt& f, const OutItem& item) {
    format_f(columns(f.pos, f.width), item.real_value, f.op.width, f.op.decimals);
  }

  // The last record: ended, or left open by "$" (a prompt).
  void finish() {
    writer_.end_record(dest_, !keep_open_);
    writer_.end_write(dest_, keep_open_);
  }

 private:
  // Room for w columns at `pos`, the gap before them blank.
  char* columns(std::size_t pos, std::size_t w) {
    char* rec = writer_.room(pos + w);
    std::size_t& length = writer_.record_len_;
    if (pos > length) std::memset(rec + length, ' ', pos - length);
    if (pos + w > length) length = pos + w;
    return rec + pos;
  }

  RecordWriter& writer_;
  OutputUnit& dest_;
  bool keep_open_ = false;
};

RecordWriter::RecordWriter(ConsoleSession& session) : session_(session) { record_.resize(512); }

void RecordWriter::walk(OutputUnit& dest, const Layout& layout, OutItemSpan items) {
  record_len_ = 0;
  Walk walk(*this, dest);
  traverse(layout, items, walk);
  walk.finish();
}

void RecordWriter::write_list(OutputUnit& dest) {
  record_len_ = 0;
  end_record(dest, true);
}

void RecordWriter::write_list(OutputUnit& dest, std::string_view text) {
  char* rec = room(1 + text.size());
  rec[0] = ' ';
  std::memcpy(rec + 1, text.data(), text.size());
  record_len_ = 1 + text.size();
  end_record(dest, true);
}

void RecordWriter::write_internal(char* buffer, std::size_t length, const Layout& layout,
                                  OutItemSpan items) {
  // The records go to a unit of their own, which hands them nowhere; only
  // one record fits a buffer.
  OutputUnit scratch;
  scratch.open = true;
  write(scratch, layout, items);
  std::string_view text = scratch.buffer.view();
  // The line end of the one record; a "$" leaves none to take off.
  if (text.size() >= kLineEnd.size() && text.substr(text.size() - kLineEnd.size()) == kLineEnd) {
    text.remove_suffix(kLineEnd.size());
  }
  if (text.find('\n') != std::string_view::npos || text.size() > length) {
    throw LayoutError("layout " + layout.text() + ": record does not fit the internal buffer");
  }
  std::memcpy(buffer, text.data(), text.size());
  std::memset(buffer + text.size(), ' ', length - text.size());
}

char* RecordWriter::room(std::size_t needed) {
  if (needed > record_.size()) record_.resize(std::max(needed, 2 * record_.size()));
  return record_.data();
}

// The record built goes to the unit's buffer, with its line end unless a
// "$" keeps it open; a full buffer is handed on.
void RecordWriter::end_record(OutputUnit& dest, bool line_end) {
  const std::string_view record(record_.data(), record_len_);
  if (dest.shows_utf8) {
    std::string shown;
    append_cp850_as_utf8(shown, record);
    dest.buffer.append(shown);
  } else {
    dest.buffer.append(record);
  }
  if (line_end) dest.buffer.append(kLineEnd);
  record_len_ = 0;
  if (dest.buffer.size() >= dest.flush_size) dest.flush();
}

// After the records of a WRITE: one left open by "$" goes to a file at
// once and is a prompt on the console; otherwise a full buffer is handed
// on.
void RecordWriter::end_write(OutputUnit& dest, bool left_open) {
  if (left_open) [[unlikely]] {
    if (dest.is_console()) {
      session_.at_prompt();
    } else {
      dest.flush();
    }
  } else if (dest.buffer.size() >= dest.flush_size) [[unlikely]] {
    dest.flush();
  }
}

}  // namespace kestro
