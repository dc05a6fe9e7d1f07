// How near the impedance matrices left by the single-precision inversion
// are to the inverses of the networks they stand for, and the refusal of a
// network whose matrices are too far off for the figures the report prints.
//
// The elimination takes its pivots in their natural order, and every entry
// it stores is rounded to single precision.  A network that joins a very
// small impedance (a bus tie of 1e-7 pu, say) to ordinary ones, or a pair
// of branches whose reactances nearly cancel, loses most of its digits on
// the way: the stored admittance sums cannot hold the ordinary admittances
// beside the huge one, and the elimination magnifies every rounding.  Such
// a matrix still looks like an impedance matrix; only a check tells.
#pragma once

#include <optional>

#include "io/record_io.h"
#include "model/case_data.h"
#include "model/refusal.h"
#include "network/sequence_matrices.h"

namespace kestro {

// The largest estimated error of an impedance matrix that the report's
// figures bear, relative to the size of the entries (see
// estimated_inversion_error): four significant figures, which keeps a
// Thevenin impedance of up to 5 pu, the fault current and the voltages it
// gives within half a unit of their third decimal.  Single precision gives
// ordinary networks of up to 25 buses 2e-5 at most, long radial feeders of
// 99 buses up to about this bound; benchmarks/inversion-accuracy.md has the
// measurements.
inline constexpr double MAX_INVERSION_ERROR = 1e-4;

// The estimated error of the impedance matrix of one sequence, as it is
// stored after the inversion: the largest |dZ(i, j)| / sqrt(|Z(i, i)| |Z(j, j)|)
// over the buses that the inversion computed (in the zero sequence, those
// outside ungrounded sections, whose entries are set, not computed).
//   The error dZ = Z - inverse(Y) is found from the residual R = Y Z - I,
// worked out in extended precision with Y the admittance matrix with
// unrounded sums (wide_admittance_matrix), as dZ = Z R to first order.  It
// thus counts the roundings of the assembly as well as those of the
// elimination.  Infinity when an entry is not a finite number (or has a
// part of 2^127 or more, whose modulus is not) or a driving-point impedance
// Z(i, i) is zero: no passive network has one.
double estimated_inversion_error(const CaseData& data, Sequence sequence);

// The estimated error of one sequence (as estimated_inversion_error gives
// it) when it exceeds MAX_INVERSION_ERROR, nothing when it does not.  The
// estimate is only worked out in full when a bound of it, found in a
// fraction of the work, does not already show it within the limit.
std::optional<double> inversion_error_beyond_limit(const CaseData& data, Sequence sequence);

// After invert_sequence_matrices: when some sequence matrix is further off
// than MAX_INVERSION_ERROR, says which and by how much, and what to do, on
// the screen and in the report, and returns the refusal.  Nothing when
// every matrix is good for the report.
std::optional<Refusal> check_inversion_accuracy(RecordIo& io, const CaseData& data);

// The same refusal, writing nothing: for a network the program derives from
// a case, whose caller says it.
std::optional<Refusal> inexact_network(const CaseData& data);

}  // namespace kestro
