// The columns of the three impedance matrices at one faulted bus, in double
// precision: the transfer impedances from every bus to the faulted one.
#pragma once

#include <complex>
#include <vector>

namespace kestro {

struct ImpedanceColumns {
  // z[n] for bus n, counted from 1 (entry 0 unused).
  std::vector<std::complex<double>> zero;
  std::vector<std::complex<double>> positive;
  std::vector<std::complex<double>> negative;
};

}  // namespace kestro
