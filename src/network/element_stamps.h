// What each kind of element adds to the sequence admittance matrices, one
// routine per kind (add_line, add_transformer, add_generator,
// add_earthing_transformer), written against a target that receives the
// entries: the dense single-precision matrices of the case and the
// extended-precision matrix of one sequence (network/sequence_matrices.cpp)
// and the double-precision sparse matrices of the factorised network
// (network/sparse_assembly.cpp) call the same routines.
#pragma once

#include <complex>
#include <cstdint>

#include "model/case_data.h"
#include "network/sequence_matrices.h"

namespace kestro {

inline bool is_zero_admittance(const Wide& y) { return y.re == 0.0L && y.im == 0.0L; }

inline Complex negated(Complex y) { return Complex{-y.re, -y.im}; }
inline Wide negated(const Wide& y) { return -y; }
inline std::complex<double> negated(std::complex<double> y) { return -y; }

// The elements are stamped into a target: the stored matrices of the case
// (StoredMatrices), where every admittance and every sum is rounded, one
// matrix kept in extended precision (WideTarget), or the entries of the
// sparse matrices in double precision (DoubleTarget), in the same order.
// Target::admittance_of(z) is the admittance of a branch of impedance z as
// the target holds it; Target::add(s, i, j, y) adds y to entry (i, j) of
// the matrix of sequence s; Target::has_row(b) says whether bus b has a
// row (an end at the reference node, bus 0, has none);
// Target::divided(y, d) is y / d and Target::admittance_of_susceptance(b)
// is j b / 2, as the target holds them.

// A branch from bus d to the reference node, of admittance y.
template <class Target, class Y>
inline void add_shunt(Target& t, Sequence s, std::int32_t d, const Y& y) {
  if (t.has_row(d)) t.add(s, d, d, y);
}

// A series branch of admittance y between d and e.  Every entry is added
// to, off the diagonal as on it, so that branches in parallel (a double
// circuit) act as one branch of their combined admittance.
template <class Target, class Y>
inline void add_series(Target& t, Sequence s, std::int32_t d, std::int32_t e, const Y& y) {
  add_shunt(t, s, d, y);
  add_shunt(t, s, e, y);
  if (!t.has_row(d) || !t.has_row(e)) return;
  const Y minus_y = negated(y);
  t.add(s, d, e, minus_y);
  t.add(s, e, d, minus_y);
}

// A transformer of turns ratio t (first winding to second, per unit) is its
// series admittance y on the second winding's side of an ideal t : 1
// transformer: seen from the first winding's bus the admittance is y / t^2,
// and the two buses are joined by -y / t.  A ratio of 1 gives the plain
// series branch.  Target::divided(y, d) is y / d as the target holds it.
template <class Target, class Y>
inline void add_tapped_series(Target& t, Sequence s, std::int32_t d, std::int32_t e, const Y& y,
                              long double ratio) {
  if (ratio == 1.0L) {
    add_series(t, s, d, e, y);
    return;
  }
  add_shunt(t, s, d, t.divided(y, ratio * ratio));
  add_shunt(t, s, e, y);
  if (!t.has_row(d) || !t.has_row(e)) return;
  const Y minus_y = negated(t.divided(y, ratio));
  t.add(s, d, e, minus_y);
  t.add(s, e, d, minus_y);
}

// Zero-sequence current passes a transformer winding only through a
// grounded neutral ("YN"), and reaches the other side only if that side can
// carry it as well: a delta lets it circulate inside the winding, so a
// YN-delta unit is a path to ground at its wye side; an isolated wye ("Y ")
// on either side blocks it altogether.  The ratio acts as in the other
// sequences: a path to ground at the first winding is y0 / t^2.
template <class Target>
inline void add_transformer_zero_sequence(Target& t, const CaseData& data, int k) {
  const std::int32_t d = data.from_bus[k];
  const std::int32_t e = data.to_bus[k];
  const ConnectionCode& from = data.conn_from[k];
  const ConnectionCode& to = data.conn_to[k];
  const long double ratio = data.ratio_of(k);
  const auto y0 = t.admittance_of(data.z0[k]);
  if (from == GROUNDED_WYE && to == GROUNDED_WYE) {
    add_tapped_series(t, Sequence::zero, d, e, y0, ratio);
    return;
  }
  if (from == GROUNDED_WYE && !(to == ISOLATED_WYE)) {
    add_shunt(t, Sequence::zero, d, ratio == 1.0L ? y0 : t.divided(y0, ratio * ratio));
  }
  if (to == GROUNDED_WYE && !(from == ISOLATED_WYE)) add_shunt(t, Sequence::zero, e, y0);
}

// A line or a transformer in the positive and the negative sequence: a
// static device's negative-sequence impedance is its positive-sequence one.
template <class Target>
inline void add_branch_positive_negative(Target& t, const CaseData& data, int k) {
  const auto y1 = t.admittance_of(data.z1[k]);
  const long double ratio = data.ratio_of(k);
  add_tapped_series(t, Sequence::positive, data.from_bus[k], data.to_bus[k], y1, ratio);
  add_tapped_series(t, Sequence::negative, data.from_bus[k], data.to_bus[k], y1, ratio);
}

// Half of a line's shunt susceptance b at each of its ends (the pi model):
// an admittance j b / 2 to ground.  A line without one adds nothing.
template <class Target>
inline void add_line_shunts(Target& t, Sequence s, const CaseData& data, int k, float b) {
  if (b == 0.0f) return;
  const auto y = t.admittance_of_susceptance(b);
  add_shunt(t, s, data.from_bus[k], y);
  add_shunt(t, s, data.to_bus[k], y);
}

// A line: its series impedance in the three sequences, then the halves of
// its susceptances, B1 in the positive and negative sequences, B0 in the
// zero sequence.
template <class Target>
inline void add_line(Target& t, const CaseData& data, int k) {
  add_branch_positive_negative(t, data, k);
  add_series(t, Sequence::zero, data.from_bus[k], data.to_bus[k], t.admittance_of(data.z0[k]));
  add_line_shunts(t, Sequence::positive, data, k, data.b1[k]);
  add_line_shunts(t, Sequence::negative, data, k, data.b1[k]);
  add_line_shunts(t, Sequence::zero, data, k, data.b0[k]);
}

template <class Target>
inline void add_transformer(Target& t, const CaseData& data, int k) {
  add_branch_positive_negative(t, data, k);
  add_transformer_zero_sequence(t, data, k);
}

// A generator is a shunt from its bus to the reference node.  A zero z1 or
// z2 stands for a machine left out of that sequence; only a grounded-wye
// machine gives the zero sequence a path to ground.
template <class Target>
inline void add_generator(Target& t, const CaseData& data, int k) {
  const std::int32_t d = data.from_bus[k];
  if (!is_zero_admittance(data.z1[k]))
    add_shunt(t, Sequence::positive, d, t.admittance_of(data.z1[k]));
  if (!is_zero_admittance(data.z2[k]))
    add_shunt(t, Sequence::negative, d, t.admittance_of(data.z2[k]));
  if (data.conn_from[k] == GROUNDED_WYE) {
    add_shunt(t, Sequence::zero, d, t.admittance_of(data.z0[k]));
  }
}

// An earthing transformer is a path to ground of the zero sequence only,
// at its bus.
template <class Target>
inline void add_earthing_transformer(Target& t, const CaseData& data, int i) {
  add_shunt(t, Sequence::zero, data.earthing_bus[i], t.admittance_of(data.earthing_z0[i]));
}

// Element by element in table order: where every sum is rounded, the order
// of the additions is part of the result.
template <class Target>
inline void add_elements(Target& t, const CaseData& data) {
  for (const int k : data.line_range()) add_line(t, data, k);
  for (const int k : data.transformer_range()) add_transformer(t, data, k);
  for (const int k : data.generator_range()) add_generator(t, data, k);
  for (int i = 1; i <= data.earthing_rows(); ++i) add_earthing_transformer(t, data, i);
}

}  // namespace kestro
