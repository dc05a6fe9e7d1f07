#include "io/record_reader.h"

#include "io/fields.h"
#include "io/io_errors.h"
#include "io/traverse.h"

namespace kestro {

// The reading side of the walk: each field takes its columns of the
// current record, which reads as padded with blanks past its end.
class RecordReader::Fields {
 public:
  Fields(RecordReader& reader, InputUnit& src, const InItem* first, const FieldNames* names,
         SpacedFields* spaced)
      : reader_(reader), src_(src), first_(first), names_(names), spaced_(spaced) {}

  std::size_t text(std::size_t pos, std::string_view /*text*/) { return pos; }  // not read
  void next_record() { reader_.next_record(src_, names_, true); }
  void keep_open() {}
  // The field is w columns, blank beyond the end of the record; an item
  // longer than w gets the w characters and blanks, a shorter one the
  // rightmost of them.
  void a(const FieldAt& f, const InItem& item) {
    const std::string_view field = columns(f, item);
    const std::size_t len = item.text_length;
    const std::size_t skip = f.width > len ? f.width - len : 0;
    for (std::size_t k = 0; k < len; ++k) {
      const std::size_t at = skip + k;
      item.text_target[k] = at < field.size() ? field[at] : ' ';
    }
  }
  void i(const FieldAt& f, const InItem& item) {
    FieldFault fault;
    const std::string_view field = columns(f, item);
    if (!read_i(field, *item.int_target, fault)) refuse(f, item, field, fault, true);
    note_spaced(f, item, field);
  }
  void f(const FieldAt& f, const InItem& item) {
    FieldFault fault;
    const std::string_view field = columns(f, item);
    if (!read_f(field, f.op.decimals, *item.real_target, fault)) refuse(f, item, field, fault, false);
    note_spaced(f, item, field);
  }

 private:
  void note_spaced(const FieldAt& f, const InItem& item, std::string_view field) {
    if (spaced_ == nullptr || !has_inner_blank(field)) return;
    spaced_->push_back(
        SpacedField{src_.line_number, f.pos, f.width, index_of(&item, first_), std::string(field)});
  }
  std::string_view columns(const FieldAt& f, const InItem& item) const {
    // A record without a line end that stops inside a field is the end of
    // the file met in the middle of that field.
    if (!src_.terminated && f.pos + f.width > src_.line.size()) {
      throw IoError(cut_field_message(place(f, item), src_.is_console()), IoFault::kEndOfInput,
                    src_.decl.number);
    }
    if (f.pos >= src_.line.size()) return {};
    return std::string_view(src_.line).substr(f.pos, f.width);
  }
  std::string place(const FieldAt& f, const InItem& item) const {
    return field_place(src_.place(), f.pos, f.width, names_, index_of(&item, first_));
  }
  [[noreturn]] void refuse(const FieldAt& f, const InItem& item, std::string_view field,
                           const FieldFault& fault, bool integer) const {
    throw IoError(bad_field_message(place(f, item), field, fault.kind, integer, src_.typed_utf8),
                  IoFault::kBadValue, src_.decl.number);
  }

  RecordReader& reader_;
  InputUnit& src_;
  const InItem* first_;
  const FieldNames* names_;
  SpacedFields* spaced_;
};

bool RecordReader::next_record(InputUnit& src, const FieldNames* names, bool end_is_error) {
  if (src.is_console()) session_.at_prompt();
  if (src.fetch()) return true;
  if (!end_is_error) return false;
  throw IoError(end_of_input_message(src.place(), names), IoFault::kEndOfInput, src.decl.number);
}

void RecordReader::read(InputUnit& src, const Layout& layout, InItemSpan items,
                        const FieldNames* names, SpacedFields* spaced) {
  next_record(src, names, true);
  Fields fields(*this, src, items.data(), names, spaced);
  traverse(layout, items, fields);
}

bool RecordReader::read_if_any(InputUnit& src, const Layout& layout, InItemSpan items) {
  if (!next_record(src, nullptr, false)) return false;
  Fields fields(*this, src, items.data(), nullptr, nullptr);
  traverse(layout, items, fields);
  return true;
}

const std::string& RecordReader::read_line(InputUnit& src) {
  next_record(src, nullptr, true);
  return src.line;
}

}  // namespace kestro
