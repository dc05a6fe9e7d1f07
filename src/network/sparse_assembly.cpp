#include "network/sparse_assembly.h"

#include "network/element_stamps.h"

namespace kestro {

namespace {

// The elements' admittances in double precision, passed on to a sink: an
// admittance 1/z, y / d and j b / 2 are each formed in double from the
// stored values, and the sink receives every entry as it comes.
struct DoubleTarget {
  AdmittanceSink& sink;
  std::int32_t buses;

  bool has_row(std::int32_t bus) const { return bus >= 1 && bus <= buses; }
  static Admittance admittance_of(Complex z) {
    return 1.0 / Admittance(static_cast<double>(z.re), static_cast<double>(z.im));
  }
  static Admittance divided(Admittance y, long double d) { return y / static_cast<double>(d); }
  static Admittance admittance_of_susceptance(float b) {
    return Admittance(0.0, static_cast<double>(b) / 2.0);
  }
  void add(Sequence s, std::int32_t i, std::int32_t j, Admittance y) { sink.add(s, i, j, y); }
};

}  // namespace

void add_element_admittances(AdmittanceSink& sink, const CaseData& data) {
  DoubleTarget target{sink, data.bus_rows()};
  add_elements(target, data);
}

}  // namespace kestro
