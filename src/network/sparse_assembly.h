// The sequence admittances of every element in double precision, added
// through a sink, for the factorised network of a large case.  The
// elements are modelled by the routines of network/element_stamps.h, the
// same as for the dense matrices; the sink decides where an entry goes.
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

// Every element, in table order: lines (with their susceptances), two-winding
// transformers (with their ratios; a three-winding unit is three of them
// about its star point), generators, earthing transformers.
void add_element_admittances(AdmittanceSink& sink, const CaseData& data);

}  // namespace kestro
