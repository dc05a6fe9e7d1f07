/*
 * Allocates one run's zeroed records with calloc, which FreeWorkspace must match with free.
 */
#include "study/workspace.h"

#include <new>

namespace kestro {

WorkspacePtr zeroed_workspace() {
  void* block = std::calloc(1, sizeof(Workspace));
  if (block == nullptr) throw std::bad_alloc();
  return WorkspacePtr(static_cast<Workspace*>(block));
}

}  // namespace kestro
