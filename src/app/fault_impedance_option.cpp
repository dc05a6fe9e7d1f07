#include "app/fault_impedance_option.h"

#include <algorithm>

#include "study/fault_impedance.h"

namespace kestro {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

bool all_zeros(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c == '0'; });
}

// A number that may be written with a decimal comma, with the point.
std::string dotted(std::string_view s) {
  std::string d(s);
  std::replace(d.begin(), d.end(), ',', '.');
  return d;
}

// R+jX and its forms; `j` is where the j stands.
ZfReading read_complex(std::string_view value, std::size_t j) {
  ZfReading z;
  // The sign that starts the imaginary part: the last + or - before the j
  // part that does not belong to an exponent and is not the first character.
  std::size_t sign = std::string_view::npos;
  const std::size_t end_of_search = j == value.size() - 1 ? j : j + 1;
  for (std::size_t i = 1; i < end_of_search && i < value.size(); ++i) {
    if ((value[i] == '+' || value[i] == '-') && value[i - 1] != 'e' && value[i - 1] != 'E') {
      sign = i;
    }
  }
  std::string_view r_part;
  std::string_view x_part;
  char x_sign = '+';
  if (sign == std::string_view::npos) {
    // jX, Xj, -jX: no resistance.
    std::string_view rest = value;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      x_sign = rest.front();
      rest.remove_prefix(1);
    }
    x_part = rest;
  } else {
    r_part = value.substr(0, sign);
    x_sign = value[sign];
    x_part = value.substr(sign + 1);
  }
  // The j before the number, or after it.
  if (!x_part.empty() && (x_part.front() == 'j' || x_part.front() == 'J')) {
    x_part.remove_prefix(1);
  } else if (!x_part.empty() && (x_part.back() == 'j' || x_part.back() == 'J')) {
    x_part.remove_suffix(1);
  } else {
    z.error = "se espera R+jX, como 0+j0.05";
    return z;
  }
  z.r = r_part.empty() ? "0" : dotted(r_part);
  if (x_sign == '-') z.x.push_back('-');
  z.x += dotted(x_part);
  return z;
}

}  // namespace

ZfReading read_zf(std::string_view value) {
  ZfReading z;
  const std::size_t j = value.find_first_of("jJ");
  if (j != std::string_view::npos) {
    z = read_complex(value, j);
  } else {
    const std::size_t comma = value.find(',');
    if (comma == std::string_view::npos || value.find(',', comma + 1) != std::string_view::npos) {
      z.error = "se espera R,X con punto decimal (0,0.05) o R+jX (0+j0.05)";
      return z;
    }
    const std::string_view r = value.substr(0, comma);
    const std::string_view x = value.substr(comma + 1);
    // Two whole numbers may be R and X or one number with a decimal comma;
    // only zero reads the same both ways.
    if (all_digits(r) && all_digits(x) && !(all_zeros(r) && all_zeros(x))) {
      std::string whole(value);
      std::replace(whole.begin(), whole.end(), ',', '.');
      z.error = "se lee de dos maneras: R = ";
      z.error += r;
      z.error += " y X = ";
      z.error += x;
      z.error += " pu, o el número " + whole + " con coma decimal; escriba R+jX (0+j" + whole +
                 ") o R,X con punto decimal";
      return z;
    }
    z.r = std::string(r);
    z.x = std::string(x);
  }
  if (z.error.empty()) {
    for (const std::string& why : {resistance_mistake(z.r), impedance_mistake(z.x)}) {
      if (!why.empty()) {
        z.error = why;
        break;
      }
    }
  }
  return z;
}

}  // namespace kestro
