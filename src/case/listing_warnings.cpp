/*
 * Turns numbers read with blanks inside them, and values that overflow their listing column, into
 * Spanish warning lines. The free functions build one text per spaced field, ready for add() to
 * queue in lines_, while check_listed() formats a value into a scratch buffer and queues it in
 * too_wide_ if asterisks come out. write() empties neither list, so it must follow the other
 * calls, and a second write repeats the same lines.
 */
#include "case/listing_warnings.h"

#include <algorithm>
#include <cstdio>

#include "io/fields.h"
#include "io/io_messages.h"

namespace kestro {

namespace {

const Layout kWarning("(T5,'AVISO: ',A)");

// How many of the values shown as asterisks the warning names; the rest
// are counted.
constexpr std::size_t kNamedValues = 3;

// The text without the blanks around it, control bytes as '?'.
std::string trimmed_text(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return shown_text(text.substr(first, last - first + 1));
}

bool shows_asterisks(const char* field, int w) {
  for (int i = 0; i < w; ++i) {
    if (field[i] == '*') return true;
  }
  return false;
}

std::string named_value(std::string_view name, const std::string& value) {
  std::string text(name);
  text += " = " + value;
  return text;
}

}  // namespace

std::string spaced_field_warning(const SpacedField& field, const FieldNames& names) {
  // The column counts from 0 and the text from 1: column 24 with width 7 gives "25-31".
  std::string text = "linea " + std::to_string(field.line) + ", columnas " +
                     std::to_string(field.column + 1) + "-" +
                     std::to_string(field.column + field.width);
  // An item with no name in the list loses only the parenthesis.
  if (field.item < names.fields.size()) text += " (" + std::string(names.fields[field.item]) + ")";
  text += ": '" + trimmed_text(field.text) + "' tiene blancos entre las cifras";
  return text;
}

std::vector<std::string> spaced_field_warnings(const SpacedFields& spaced,
                                               const FieldNames& names) {
  std::vector<std::string> warnings;
  for (const SpacedField& field : spaced) warnings.push_back(spaced_field_warning(field, names));
  return warnings;
}

void ListingWarnings::add(const std::vector<std::string>& warnings) {
  lines_.insert(lines_.end(), warnings.begin(), warnings.end());
}

// w and d must be those of the listing's own layout, or the outcome tells of another field. A
// width outside 1 to 64 does not fit the buffer and is passed over without a warning.
void ListingWarnings::check_listed(float value, int w, int d, std::string_view name, long line) {
  char field[64];
  if (w <= 0 || w > static_cast<int>(sizeof field)) return;
  format_f(field, value, w, d);
  if (!shows_asterisks(field, w)) return;
  char text[32];
  // Seven significant digits hide the float's rounding, so 40.703f gives "40.703".
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  too_wide_.push_back({named_value(name, text), line});
}

void ListingWarnings::check_listed(std::int32_t value, int w, std::string_view name, long line) {
  char field[64];
  if (w <= 0 || w > static_cast<int>(sizeof field)) return;
  format_i(field, value, w);
  if (!shows_asterisks(field, w)) return;
  too_wide_.push_back({named_value(name, std::to_string(value)), line});
}

void ListingWarnings::write(RecordIo& io, int unit) const {
  for (const std::string& line : lines_) io.write(unit, kWarning, {out(line)});
  if (too_wide_.empty()) return;
  std::string text = "los asteriscos son valores leidos y usados tal como estan escritos: ";
  // The values of one line together, then the line: "Xo = 40.703, R1 = 40.402 (linea 6)".
  const std::size_t named = std::min(too_wide_.size(), kNamedValues);
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) text += ", ";
    text += too_wide_[i].value;
    if (i + 1 == named || too_wide_[i + 1].line != too_wide_[i].line) {
      text += " (linea " + std::to_string(too_wide_[i].line) + ")";
    }
  }
  // Five values give three named and " y 2 mas".
  if (too_wide_.size() > kNamedValues) {
    text += " y " + std::to_string(too_wide_.size() - kNamedValues) + " mas";
  }
  io.write(unit, kWarning, {out(text)});
}

}  // namespace kestro
