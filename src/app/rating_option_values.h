// The values of the options of a rating study (--iec, --kv, --c,
// --line-temperature, --kappa, --frequency, --tmin, --tk) read into
// RatingOptions, and the rules that tie them together.  Each reader
// returns why a value is refused (UTF-8, without the option's name), or
// nothing when it is taken.  Numbers are written with a decimal point.
#pragma once

#include <string>
#include <string_view>

#include "batch/batch_run.h"

namespace kestro {

std::string read_iec_case(std::string_view value, RatingOptions& rating);
// A number is the base voltage of every bus; anything else names a file.
std::string read_kv(std::string_view value, RatingOptions& rating);
std::string read_voltage_factor(std::string_view value, RatingOptions& rating);
std::string read_line_temperature(std::string_view value, RatingOptions& rating);
std::string read_kappa_method(std::string_view value, RatingOptions& rating);
std::string read_frequency(std::string_view value, RatingOptions& rating);
std::string read_minimum_time(std::string_view value, RatingOptions& rating);
std::string read_fault_duration(std::string_view value, RatingOptions& rating);

// Which rating options were written, for the rules below.
struct RatingOptionsSeen {
  bool kv = false;
  bool c = false;
  bool line_temperature = false;
  bool kappa = false;
  bool frequency = false;
  bool tmin = false;
  bool tk = false;
  bool ratings = false;
};

// What is wrong with the rating options together with the rest of the
// command line (one line, naming the options); empty when nothing is.
std::string rating_options_mistake(const BatchOptions& options, const RatingOptionsSeen& seen);

}  // namespace kestro
