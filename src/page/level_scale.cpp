#include "page/level_scale.h"

#include <algorithm>
#include <cmath>

namespace kestro {

namespace {

constexpr std::string_view kColours[LEVEL_BANDS] = {"#fff5c0", "#fdd17a", "#f99a4b", "#e4572e",
                                                    "#a8201a"};

}  // namespace

double band_floor(int band, double low, double high) {
  return low + (high - low) * band / LEVEL_BANDS;
}

int level_band(double value, double low, double high) {
  if (!(high > low)) return LEVEL_BANDS - 1;
  int band = 0;
  // The boundaries are compared as they are computed, so that a value equal
  // to a printed boundary falls in the band it opens.
  for (int b = 1; b < LEVEL_BANDS; ++b) {
    if (value >= band_floor(b, low, high)) band = b;
  }
  return band;
}

std::string_view band_colour(int band) {
  return kColours[std::clamp(band, 0, LEVEL_BANDS - 1)];
}

}  // namespace kestro
