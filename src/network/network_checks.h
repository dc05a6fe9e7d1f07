// Checks of a confirmed case before its network is numbered and assembled:
// the cases that would index outside the matrices, fill them with
// non-finite values or describe no network (a branch from a bus to itself,
// a winding code that is no connection) are rejected with a message naming
// the element or bus.
#pragma once

#include "case_data.h"
#include "io/record_io.h"
#include "units.h"

namespace kestro {

// True when the network can be assembled; otherwise writes the message
// (screen and report) and returns false.
bool check_network(RecordIo& io, const CaseData& data);

}  // namespace kestro
