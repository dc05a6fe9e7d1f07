// Checks of a confirmed case before its network is numbered and assembled:
// the cases that would index outside the matrices, fill them with
// non-finite values or describe no network (a branch from a bus to itself,
// a winding code that is no connection) are rejected with a message naming
// the element or bus.
#pragma once

#include <optional>

#include "io/record_io.h"
#include "model/case_data.h"
#include "model/refusal.h"
#include "model/units.h"

namespace kestro {

// Nothing when the network can be assembled; otherwise writes the message
// (screen and report) and returns the refusal.
std::optional<Refusal> check_network(RecordIo& io, const CaseData& data);

// The same checks, writing nothing: for a network the program derives from
// a checked case, whose refusal its caller words.
std::optional<Refusal> network_refusal(const CaseData& data);

}  // namespace kestro
