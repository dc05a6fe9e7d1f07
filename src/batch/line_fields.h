// The fields of one line of a study's input file (the faults, the base
// voltages, the ratings): separated by blanks or tabs, `#` starting a
// comment, a field opened with a double quote running to the next one so
// that a bus name may hold blanks ("AT 2").  The files are read whole, one
// line after another, their lines numbered from 1; a byte-order mark at the
// start is skipped and CR LF line ends are taken.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/case_data.h"

namespace kestro {

struct LineFields {
  std::vector<std::string> fields;
  std::vector<bool> was_quoted;  // by field
  std::string mistake;           // UTF-8; empty when the line splits cleanly
};

// The fields of `line` (without its line end).
LineFields split_line_fields(std::string_view line);

// The lines of a file's text: each without its line end (LF or CR LF),
// the byte-order mark of the first left out.
std::vector<std::string_view> text_lines(std::string_view text);

// A bus name as the case holds it, in code page 850: a name written in
// UTF-8 (as editors save it) is converted.
std::string bus_name_of_field(const std::string& field);

// A name or value shown inside a message: 'NAME', code page 850 made UTF-8.
std::string quoted_field(std::string_view text);

// The lines of a study's input file that hold fields, each split: `take`
// is called with the line's number ("línea N: ", for its messages) and its
// fields, when it holds exactly `count` of them.  A line that does not
// split, or holds another number of fields, is a mistake that says what
// was expected (`expected`, such as "barra, R, X, tipo").
template <class Take>
void for_each_line_of_fields(std::string_view text, std::size_t count, std::string_view expected,
                             std::vector<std::string>& mistakes, Take take) {
  int number = 0;
  for (const std::string_view line : text_lines(text)) {
    ++number;
    const std::string at = "línea " + std::to_string(number) + ": ";
    const LineFields s = split_line_fields(line);
    if (!s.mistake.empty()) {
      mistakes.push_back(at + s.mistake);
      continue;
    }
    if (s.fields.empty()) continue;
    if (s.fields.size() != count) {
      mistakes.push_back(at + "se esperan " + std::to_string(count) + " datos (" +
                         std::string(expected) + ") y hay " + std::to_string(s.fields.size()));
      continue;
    }
    take(number, at, s);
  }
}

// The case's bus of a line of a per-bus file (base voltages, ratings): its
// number, or 0 after a mistake when the case has no such bus or an earlier
// line (`named_on`, by bus) named it already (`already`: what it has).
int bus_of_line(const CaseData& data, const std::string& bus, int line, std::vector<int>& named_on,
                std::string_view already, std::vector<std::string>& mistakes);

// A number of a file written with a decimal point or a decimal comma
// ("13.8", "13,8"); false when the text is no finite number.
bool read_decimal(std::string_view text, double& value);

}  // namespace kestro
