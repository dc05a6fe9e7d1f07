// The sequence admittances of every element in double precision, added
// through a sink, for the factorised network of a large case.  Each element
// kind has one routine; the sink decides where an entry goes.
#pragma once

#include <complex>
#include <cstdint>

#include "model/case_data.h"
#include "network/sequence_matrices.h"

namespace kestro {

using Admittance = std::complex<double>;

// Where the entries of the admittance matrices go: entry (i, j) of the
// matrix of sequence s, buses counted from 1, takes y added to it.
class AdmittanceSink {
 public:
  virtual void add(Sequence s, std::int32_t i, std::int32_t j, Admittance y) = 0;

 protected:
  ~AdmittanceSink() = default;
};

// The admittance 1/z of a stored impedance, in double precision.
Admittance admittance_of(Complex z);

// A line: a series branch of z1 in the positive and negative sequences and
// of z0 in the zero sequence.
void add_line_admittances(AdmittanceSink& sink, const CaseData& data, int k);
// A two-winding transformer: a series branch of z1 in the positive and
// negative sequences; in the zero sequence by its winding connections.
void add_transformer_admittances(AdmittanceSink& sink, const CaseData& data, int k);
// A generator: a shunt at its bus in each sequence it takes part in.
void add_generator_admittances(AdmittanceSink& sink, const CaseData& data, int k);
// Every element, in table order.
void add_element_admittances(AdmittanceSink& sink, const CaseData& data);

}  // namespace kestro
