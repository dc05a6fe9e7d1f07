// The floor of a whole run: a dynamically linked C++ program that starts,
// writes N bytes to a new file in one call and ends.  With N = 0 it only
// starts.
//
//   kestro_floor_writer N PATH
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kestro_floor_writer N PATH\n";
    return 2;
  }
  const std::size_t n = std::strtoul(argv[1], nullptr, 10);
  if (n == 0) return 0;
  std::vector<char> bytes(n, ' ');
  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, n, f) != n || std::fclose(f) != 0) return 1;
  return 0;
}
