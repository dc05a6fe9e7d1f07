// Formatted READ: the records of an input unit cut into the columns of a
// layout's fields and converted into its items, by the walk of the layout
// (io/traverse.h); and READ of whole records.
#pragma once

#include <string>

#include "io/console_session.h"
#include "io/input_unit.h"
#include "io/io_messages.h"
#include "io/items.h"
#include "io/layout.h"

namespace kestro {

class RecordReader {
 public:
  // A READ from the keyboard is a prompt of `session`.
  explicit RecordReader(ConsoleSession& session) : session_(session) {}

  // One record (more if the layout asks) into `items`; `names`, when given,
  // name them in diagnostics.  The end of the input throws IoError.
  void read(InputUnit& src, const Layout& layout, InItemSpan items, const FieldNames* names);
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
