// The study core's path for a large case: above the dense tables (more
// than MATRIX_ORDER buses or DENSE_MAX_ELEMENTS elements), or any case a
// study asks to compute in double precision, runs on the factorised sparse
// network.  The report is the same but for the matrix listing, which is
// left out with a line that says so.
#pragma once

#include <optional>

#include "case/data_listing.h"
#include "io/record_io.h"
#include "model/case_data.h"
#include "model/impedance_columns.h"
#include "model/refusal.h"
#include "network/factorised_network.h"

namespace kestro {

// Whether a read case runs on the factorised network: when it is larger
// than the dense tables, or when `asked`.
bool runs_on_factorised_network(const CaseData& data, bool asked);

// The network stage on the factorised network: the checks, the bus numbers
// and their table, the line that says the matrices are not listed, the
// three matrices assembled and factorised.  The refusal when the network
// cannot be computed.
std::optional<Refusal> prepare_factorised_network(RecordIo& io, CaseData& data,
                                                  FactorisedNetwork& network);

// The whole case read and listed (counts up to the factorised network's
// capacity) and its network prepared on `network` or on the dense matrices;
// `factorised` tells which.  The refusal as load_and_prepare_case gives it.
std::optional<Refusal> load_and_prepare_any_case(RecordIo& io, CaseData& data,
                                                 ConfirmSection confirm,
                                                 const CaseAdjustment& adjustment, bool asked,
                                                 FactorisedNetwork& network, bool& factorised);

// The checks of prepare_factorised_network, writing nothing: for a network
// the program derives from a checked case, whose refusal its caller words.
std::optional<Refusal> factorised_network_refusal(const CaseData& data);

// One fault on the factorised network: its three columns solved, then
// every result (`columns` is scratch space kept between faults).
void compute_fault_on_network(const CaseData& data, const FactorisedNetwork& network,
                              const FaultSpec& fault_spec, ImpedanceColumns& columns,
                              FaultResults& results);

// The fault currents alone, for the fault-level table: the columns are
// solved once per bus and kept in `columns` for the next fault at it.
void compute_fault_level_on_network(const CaseData& data, const FactorisedNetwork& network,
                                    const FaultSpec& fault_spec, ImpedanceColumns& columns,
                                    int& columns_bus, FaultResults& results);

}  // namespace kestro
