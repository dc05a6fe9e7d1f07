#include "network/invert_matrix.h"

namespace kestro {

bool invert_matrix(Complex*, int, int) { return true; }

}  // namespace kestro
