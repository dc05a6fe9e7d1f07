// Formatted READ: the records of an input unit cut into the columns of a
// layout's fields and converted into its items, by the walk of the layout
// (io/traverse.h); and READ of whole records.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "io/console_session.h"
#include "io/input_unit.h"
#include "io/io_messages.h"
#include "io/items.h"
#include "io/layout.h"

namespace kestro {

// A number field that was read with blanks between its characters: the
// readers leave the blanks out ("1 5" reads 15), and a READ that asks is
// told where each such field stood, so that the program can warn of it.
struct SpacedField {
  long line;           // the record's number in its input (from 1)
  std::size_t column;  // the field's first column, from 0
  std::size_t width;   // its columns
  std::size_t item;    // the item's index among the READ's items, from 0
  std::string text;    // the field's columns as read
};
using SpacedFields = std::vector<SpacedField>;

class RecordReader {
 public:
  // A READ from the keyboard is a prompt of `session`.
  explicit RecordReader(ConsoleSession& session) : session_(session) {}

  // One record (more if the layout asks) into `items`; `names`, when given,
  // name them in diagnostics.  Every number field read with blanks between
  // its characters is added to `spaced`, when given.  The end of the input
  // throws IoError.
  void read(InputUnit& src, const Layout& layout, InItemSpan items, const FieldNames* names,
            SpacedFields* spaced = nullptr);
  // The same, except that the end of the input before the first record is
  // no error: false then, and the items are left as they were.
  bool read_if_any(InputUnit& src, const Layout& layout, InItemSpan items);
  // One whole record, as it stands (the line end taken off).
  const std::string& read_line(InputUnit& src);

 private:
  class Fields;

  bool next_record(InputUnit& src, const FieldNames* names, bool end_is_error);

  ConsoleSession& session_;
};

}  // namespace kestro
