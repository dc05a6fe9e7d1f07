// The bare start of a C++ program that loads the shared C++ runtime, as
// kestro does: the runtime's streams are set up, nothing is written.  Set
// beside the start of a C program, it is what the runtime's loading and
// relocation add to every run.
#include <iostream>

int main() { return std::cout.good() ? 0 : 1; }
