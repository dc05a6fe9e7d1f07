// The ratings of the switchgear at the buses of a case (--ratings FILE),
// one bus a line: its name, the rated short-circuit breaking current, the
// rated short-circuit making current (a peak), the rated short-time
// withstand current (kA) and its time (s); `-` where a rating is not given:
//
//   # barra  Ib(kA)  ip(kA)  Ith(kA)  t(s)
//   AT1      40      100     40       1
//   MT6      25      63      -        -
//
// `#` starts a comment and a name holding blanks is written in double
// quotes, as in a faults file.  A bus that is not in the file has no duty
// check.  The short-time current and its time are given together or not
// at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/case_data.h"

namespace kestro {

struct BusRatings {
  std::optional<double> breaking_ka;    // against Ib,asym
  std::optional<double> making_ka;      // against ip
  std::optional<double> short_time_ka;  // against Ith for short_time_s
  std::optional<double> short_time_s;
};

struct RatingLine {
  int line = 0;     // in the file, from 1
  std::string bus;  // code page 850
  BusRatings ratings;
};

struct RatingsFile {
  std::vector<RatingLine> ratings;
  std::vector<std::string> mistakes;  // UTF-8, "línea N: ..."
};

// The lines of the text of a file (UTF-8 or code page 850).
RatingsFile parse_ratings(std::string_view text);

struct BusRatingTable {
  std::vector<std::optional<BusRatings>> by_bus;  // by bus number, entry 0 unused
  std::vector<std::string> mistakes;              // UTF-8
};

// The ratings of each bus of the case; the mistakes: a bus the case does
// not have, or one named twice ("línea N: ...").
BusRatingTable ratings_of_buses(const CaseData& data, const std::vector<RatingLine>& ratings);

}  // namespace kestro
