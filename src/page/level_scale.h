// The colour scale of the fault levels on the one-line diagram: the range
// from the lowest to the highest three-phase fault current of the buses
// cut into equal bands, each with its colour.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

inline constexpr int LEVEL_BANDS = 5;

// The band of `value` in the range low..high: 0 for the lowest fifth, 4
// for the highest; a value on a boundary belongs to the band above it, the
// top of the range to the highest band; a range of one value is all the
// highest band.  Values outside the range go to the band at its nearest
// end.
int level_band(double value, double low, double high);

// The lower boundary of band `band` in low..high.
double band_floor(int band, double low, double high);

// The fill colour of a band, from pale (low) to dark red (high).
std::string_view band_colour(int band);

}  // namespace kestro
