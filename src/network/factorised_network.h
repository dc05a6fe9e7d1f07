// The sequence networks of a large case: the three admittance matrices
// assembled in double precision and factorised once (a sparse LU with
// fill-reducing column order), from which each column of an impedance
// matrix is found by one solve against a unit vector.  Nothing here reads
// or writes.
#pragma once

#include <complex>
#include <memory>
#include <vector>

#include "model/case_data.h"
#include "network/sequence_inversion.h"
#include "network/sequence_matrices.h"

namespace kestro {

class FactorisedNetwork {
 public:
  FactorisedNetwork();
  ~FactorisedNetwork();
  FactorisedNetwork(const FactorisedNetwork&) = delete;
  FactorisedNetwork& operator=(const FactorisedNetwork&) = delete;

  // Assembles and factorises the three matrices of a numbered case; the
  // sequences whose matrix is singular.
  SingularNetworks factorise(const CaseData& data);

  // Column k of the impedance matrix of sequence s: z[n] is the voltage at
  // bus n for a unit current injected at bus k (z[0] is unused).  In the
  // zero sequence a section with no path to ground floats as a whole: a
  // current injected in it raises its buses by the open-circuit impedance
  // and reaches no other bus.
  void impedance_column(Sequence s, int k, std::vector<std::complex<double>>& z) const;

  // The number of buses the matrices have.
  int order() const;

 private:
  struct Factors;
  std::unique_ptr<Factors> factors_;
};

}  // namespace kestro
