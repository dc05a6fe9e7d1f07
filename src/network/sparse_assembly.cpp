#include "network/sparse_assembly.h"

namespace kestro {

namespace {

bool has_row(const CaseData& data, std::int32_t bus) { return bus >= 1 && bus <= data.bus_rows(); }

// A branch from bus d to the reference node.
void add_shunt(AdmittanceSink& sink, const CaseData& data, Sequence s, std::int32_t d,
               Admittance y) {
  if (has_row(data, d)) sink.add(s, d, d, y);
}

// A series branch between d and e; branches in parallel add up.
void add_series(AdmittanceSink& sink, const CaseData& data, Sequence s, std::int32_t d,
                std::int32_t e, Admittance y) {
  add_shunt(sink, data, s, d, y);
  add_shunt(sink, data, s, e, y);
  if (!has_row(data, d) || !has_row(data, e)) return;
  sink.add(s, d, e, -y);
  sink.add(s, e, d, -y);
}

void add_branch_positive_negative(AdmittanceSink& sink, const CaseData& data, int k) {
  const Admittance y1 = admittance_of(data.z1[k]);
  add_series(sink, data, Sequence::positive, data.from_bus[k], data.to_bus[k], y1);
  add_series(sink, data, Sequence::negative, data.from_bus[k], data.to_bus[k], y1);
}

}  // namespace

Admittance admittance_of(Complex z) {
  return 1.0 / Admittance(static_cast<double>(z.re), static_cast<double>(z.im));
}

void add_line_admittances(AdmittanceSink& sink, const CaseData& data, int k) {
  add_branch_positive_negative(sink, data, k);
  add_series(sink, data, Sequence::zero, data.from_bus[k], data.to_bus[k],
             admittance_of(data.z0[k]));
}

// Zero-sequence current passes a winding only through a grounded neutral,
// and reaches the other side only if that side is grounded too; a delta
// circulates it, so a grounded wye facing a delta is a path to ground; an
// isolated wye on either side blocks it.
void add_transformer_admittances(AdmittanceSink& sink, const CaseData& data, int k) {
  add_branch_positive_negative(sink, data, k);
  const std::int32_t d = data.from_bus[k];
  const std::int32_t e = data.to_bus[k];
  const ConnectionCode& from = data.conn_from[k];
  const ConnectionCode& to = data.conn_to[k];
  const Admittance y0 = admittance_of(data.z0[k]);
  if (from == GROUNDED_WYE && !(to == ISOLATED_WYE)) add_shunt(sink, data, Sequence::zero, d, y0);
  if (to == GROUNDED_WYE && !(from == ISOLATED_WYE)) add_shunt(sink, data, Sequence::zero, e, y0);
  if (from == GROUNDED_WYE && to == GROUNDED_WYE && has_row(data, d) && has_row(data, e)) {
    sink.add(Sequence::zero, d, e, -y0);
    sink.add(Sequence::zero, e, d, -y0);
  }
}

// A zero z1 or z2 leaves the machine out of that sequence; only a grounded
// wye gives the zero sequence a path to ground.
void add_generator_admittances(AdmittanceSink& sink, const CaseData& data, int k) {
  const std::int32_t d = data.from_bus[k];
  if (!is_zero(data.z1[k])) add_shunt(sink, data, Sequence::positive, d, admittance_of(data.z1[k]));
  if (!is_zero(data.z2[k])) add_shunt(sink, data, Sequence::negative, d, admittance_of(data.z2[k]));
  if (data.conn_from[k] == GROUNDED_WYE) {
    add_shunt(sink, data, Sequence::zero, d, admittance_of(data.z0[k]));
  }
}

void add_element_admittances(AdmittanceSink& sink, const CaseData& data) {
  for (const int k : data.line_range()) add_line_admittances(sink, data, k);
  for (const int k : data.transformer_range()) add_transformer_admittances(sink, data, k);
  for (const int k : data.generator_range()) add_generator_admittances(sink, data, k);
}

}  // namespace kestro
