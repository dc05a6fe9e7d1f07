// The positive-sequence network at an equivalent frequency: every
// reactance of the case multiplied by fc / f, every resistance as it is,
// and the Thevenin impedance of each bus of that network.  The peak factor
// and the DC component of a short-circuit current by method C of
// IEC 60909-0 are worked from these.
//
// This is a figure of its own, not the classic single-precision path of
// the report: the matrix is assembled and solved in double precision (a
// factorisation with row exchanges), from the impedances stored in the
// case.
#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "model/case_data.h"

namespace kestro {

// The Thevenin impedances Zc(k) = Rc + j Xc, k = 1..bus_rows() (entry 0
// unused), of the positive-sequence network of a numbered case with its
// reactances scaled by `ratio`.  A line or transformer is a series branch
// and a generator a shunt to the reference node, as in the assembly of the
// report's matrices (a generator without a positive-sequence impedance is
// left out).  Nothing when that network has no solution (a singular
// matrix, or an impedance that is not a finite number).
std::optional<std::vector<std::complex<double>>> scaled_thevenin_impedances(const CaseData& data,
                                                                            double ratio);

}  // namespace kestro
