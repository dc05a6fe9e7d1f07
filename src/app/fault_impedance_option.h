// The fault impedance of --zf as engineers write it: R+jX (or R-jX, jX,
// R+Xj), each number with a decimal point or a decimal comma ("0+j0.05",
// "0,02+j0,05"), or R,X with decimal points ("0.02,0.05").  A value that
// reads two ways ("0,5": R = 0 and X = 5, or the number 0.5 written with a
// decimal comma) is refused with both readings.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

struct ZfReading {
  std::string r;      // the resistance, with a decimal point
  std::string x;      // the reactance, with a decimal point and its sign
  std::string error;  // why the value is refused (UTF-8); empty when it is read
};

ZfReading read_zf(std::string_view value);

}  // namespace kestro
