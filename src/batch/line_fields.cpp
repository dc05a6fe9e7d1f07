/*
 * Cuts the text of a study's input file into lines and fields, and turns fields into numbers and
 * bus numbers. for_each_line_of_fields drives the first two steps: text_lines, then
 * split_line_fields on each line. Callers convert names to code page 850 before bus_of_line looks
 * them up in the case. A bad line gives a message or a false return, so one pass can gather the
 * mistakes of many lines.
 */
#include "batch/line_fields.h"

#include <charconv>
#include <cmath>

#include "io/utf8_text.h"

namespace kestro {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// After a mistake the fields split so far stay in the result, so callers test `mistake` before
// they use `fields`.
LineFields split_line_fields(std::string_view line) {
  LineFields s;
  std::size_t i = 0;
  while (i < line.size()) {
    if (is_space(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        s.mistake = "falta la comilla que cierra el nombre";
        return s;
      }
      const std::size_t after = close + 1;
      // A closing quote must end the field: "AT 2"40 is refused, while "AT 2"#x is a name and a
      // comment.
      if (after < line.size() && !is_space(line[after]) && line[after] != '#') {
        s.mistake = "falta un blanco después de la comilla que cierra el nombre";
        return s;
      }
      s.fields.emplace_back(line.substr(i + 1, close - i - 1));
      s.was_quoted.push_back(true);
      i = after;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && !is_space(line[end]) && line[end] != '#') ++end;
    s.fields.emplace_back(line.substr(i, end - i));
    s.was_quoted.push_back(false);
    i = end;
  }
  return s;
}

// The views point into `text`, whose buffer must outlive them. Empty lines are kept so that line
// numbers match the file; a final line end adds no extra line.
std::vector<std::string_view> text_lines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

std::string bus_name_of_field(const std::string& field) {
  std::string cp850;
  cp850_from_utf8(field, cp850);
  return cp850;
}

std::string quoted_field(std::string_view text) {
  std::string q(1, '\'');
  q += utf8_from_cp850(text);
  q += '\'';
  return q;
}

bool read_decimal(std::string_view text, double& value) {
  std::string point(text);
  for (char& c : point) {
    if (c == ',') c = '.';
  }
  // from_chars reads a minus sign but not a plus; a plus is taken here.
  std::string_view digits = point;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    // Without this test "+-5" would be read as -5.
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return false;
  }
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be used up: "1,234.5" becomes "1.234.5" and stops at the second point.
  // isfinite refuses "inf" and "nan", which from_chars accepts. `value` may be overwritten even
  // when the result is false.
  return r.ec == std::errc() && r.ptr == digits.data() + digits.size() && std::isfinite(value);
}

int bus_of_line(const CaseData& data, const std::string& bus, int line, std::vector<int>& named_on,
                std::string_view already, std::vector<std::string>& mistakes) {
  const std::string at = "línea " + std::to_string(line) + ": ";
  const int n = data.bus_named(BusName::from(bus));
  if (n == 0) {
    mistakes.push_back(at + "la barra " + quoted_field(bus) + " no existe en el caso");
    return 0;
  }
  const auto b = static_cast<std::size_t>(n);
  if (named_on[b] != 0) {
    mistakes.push_back(at + "la barra " + quoted_field(bus) + " ya tiene " + std::string(already) +
                       " en la línea " + std::to_string(named_on[b]));
    return 0;
  }
  named_on[b] = line;
  return n;
}

}  // namespace kestro
