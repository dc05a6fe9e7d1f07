// The records of one run (the case, the chosen fault and its results) in
// one block on the heap, every byte zero, as static storage would be.
#pragma once

#include <cstdlib>
#include <memory>
#include <type_traits>

#include "model/case_data.h"

namespace kestro {

struct Workspace {
  CaseData data;
  FaultSpec fault_spec;
  FaultResults results;
};
static_assert(std::is_trivially_default_constructible_v<Workspace> &&
              std::is_trivially_copyable_v<Workspace> && std::is_trivially_destructible_v<Workspace>);

struct FreeWorkspace {
  void operator()(Workspace* p) const noexcept { std::free(p); }
};
using WorkspacePtr = std::unique_ptr<Workspace, FreeWorkspace>;

// A zero-filled workspace; throws std::bad_alloc when there is no room.
// The workspace is large (three 99 x 99 complex matrices and the result
// tables): calloc takes a block this large straight from the system as
// fresh zero pages, so the parts of the tables that a small network never
// reaches are never touched (no page fault, no clearing).  The records are
// plain data, so the zero bytes are their zero values.
WorkspacePtr zeroed_workspace();

}  // namespace kestro
