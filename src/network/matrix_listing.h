// The six matrix sections of the report: the three admittance matrices,
// their inversion, the three impedance matrices.
#pragma once

#include "case_data.h"
#include "run/layout.h"
#include "run/record_io.h"

namespace kestro {

// Lists, inverts and lists again.  Returns false (after writing a message on
// the screen and in the report naming the sequence network) when an
// inversion met a zero pivot.
bool list_network_matrices(RecordIo& io, CaseData& data);

}  // namespace kestro
