#include "report/polar.h"

namespace kestro {

float modulus(Complex) { return 0; }
float angle_deg(const Complex&) { return 0; }
PolarPair full_pair(Complex) { return {}; }
PolarPair cutoff_pair(Complex) { return {}; }
PolarPair nonzero_pair(Complex) { return {}; }

}  // namespace kestro
