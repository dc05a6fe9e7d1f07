// Formatted WRITE: the records that a layout makes of its items, put into
// an output unit's buffer; list-directed WRITE; internal WRITE into a
// character field.
//
// A WRITE is made from the layout's ready image (io/record_image.h) when
// the image serves its items and the unit takes the records' bytes as they
// are; otherwise by the walk of the layout (io/traverse.h), which writes
// each text and field at its column.  Both give the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/console_session.h"
#include "io/items.h"
#include "io/layout.h"
#include "io/output_unit.h"

namespace kestro {

class RecordWriter {
 public:
  // A record left open on the console by "$" is a prompt of `session`.
  explicit RecordWriter(ConsoleSession& session);
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Formatted WRITE of `items` to `dest`.
  void write(OutputUnit& dest, const Layout& layout, OutItemSpan items) {
    // The image holds the records' bytes as a file takes them; a unit that
    // converts them is walked.
    const RecordImage& image = layout.image();
    if (image.serves(items.size()) && !dest.shows_utf8) [[likely]] {
      const bool left_open = image.write(dest.buffer, layout, items);
      if (left_open || dest.buffer.size() >= dest.flush_size) [[unlikely]] end_write(dest, left_open);
      return;
    }
    walk(dest, layout, items);
  }
  // The same by the walk of the layout, whatever its image.
  void walk(OutputUnit& dest, const Layout& layout, OutItemSpan items);
  // List-directed WRITE: an empty record, or one blank followed by `text`.
  void write_list(OutputUnit& dest);
  void write_list(OutputUnit& dest, std::string_view text);
  // Internal WRITE: one record into the `length` bytes at `buffer`, padded
  // with blanks.  A record that does not fit, or more than one record,
  // throws LayoutError.
  void write_internal(char* buffer, std::size_t length, const Layout& layout, OutItemSpan items);

 private:
  class Walk;

  char* room(std::size_t needed);
  void end_record(OutputUnit& dest, bool line_end);
  void end_write(OutputUnit& dest, bool left_open);

  ConsoleSession& session_;
  // Room for the record being built by the walk, reused by every WRITE;
  // its size is only its room, record_len_ the length of the record.
  std::string record_;
  std::size_t record_len_ = 0;
};

}  // namespace kestro
