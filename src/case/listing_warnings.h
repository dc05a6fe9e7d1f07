// The warnings written under a section of the data listing, on the screen
// and in the report: a number that the case file holds with blanks between
// its characters (read with the blanks left out, as files written for
// earlier versions may rely on), and the values too wide for their column
// of the listing, which shows them as asterisks although they were read and
// are used as written.  A section with neither gets no line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/record_io.h"

namespace kestro {

// The warning of one such number, e.g.
// "linea 12, columnas 25-31 (Ro): '0.0 344' tiene blancos entre las cifras",
// the field named as `names` names the items of its record.
std::string spaced_field_warning(const SpacedField& field, const FieldNames& names);
// The same for every field of `spaced`.
std::vector<std::string> spaced_field_warnings(const SpacedFields& spaced,
                                               const FieldNames& names);

class ListingWarnings {
 public:
  // Warnings of a line each, in the order given.
  void add(const std::vector<std::string>& warnings);
  // A value that the listing writes in an Fw.d (or Iw) field, named `name`
  // and read from line `line` of the case: noted when it shows as asterisks.
  void check_listed(float value, int w, int d, std::string_view name, long line);
  void check_listed(std::int32_t value, int w, std::string_view name, long line);
  // The warnings, each on a line of `unit`: those of a line each, then one
  // line for all the values shown as asterisks.
  void write(RecordIo& io, int unit) const;

 private:
  struct TooWide {
    std::string value;  // "Xo = 70.344"
    long line;
  };
  std::vector<std::string> lines_;
  std::vector<TooWide> too_wide_;
};

}  // namespace kestro
