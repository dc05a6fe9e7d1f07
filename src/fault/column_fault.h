// One fault of a large case, from the impedance-matrix columns of its bus
// found in double precision: the fault currents, the bus voltages and the
// branch currents formed in double precision and stored for the report,
// then the rest of the post-fault state as for every fault.
#pragma once

#include "model/case_data.h"
#include "model/impedance_columns.h"

namespace kestro {

// The fault currents and the Thevenin impedances only (the fault-level
// table and its CSV need no more): `z0`, `z1`, `z2` are the diagonal
// entries of the impedance matrices at the faulted bus.
void compute_fault_currents_from_thevenin(const CaseData& data, const FaultSpec& fault_spec,
                                          std::complex<double> z0, std::complex<double> z1,
                                          std::complex<double> z2, FaultResults& results);

// The whole fault, from the three columns of the faulted bus.
void compute_fault_from_columns(const CaseData& data, const FaultSpec& fault_spec,
                                const ImpedanceColumns& columns, FaultResults& results);

}  // namespace kestro
