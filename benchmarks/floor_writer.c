/* The floor of a whole run: a C program (the C library alone, no C++
   runtime) that starts, writes N bytes of blanks to a new file in blocks
   of 256 KiB, the size of kestro's report blocks, each block in one write,
   and ends.  With several N PATH pairs it writes each file in turn (a
   study's report and its CSV); with N = 0 for the only file it writes
   nothing: the bare start of a C program.

     kestro_floor_writer N PATH [N PATH]... */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { BLOCK = 1 << 18 };

static char block[BLOCK];

static int write_file(unsigned long long n, const char *path) {
  FILE *f = fopen(path, "wb");
  if (f == NULL) return 0;
  /* No second buffer: each fwrite of a block is one write. */
  setvbuf(f, NULL, _IONBF, 0);
  while (n > 0) {
    const size_t k = n < BLOCK ? (size_t)n : (size_t)BLOCK;
    if (fwrite(block, 1, k, f) != k) {
      fclose(f);
      return 0;
    }
    n -= k;
  }
  return fclose(f) == 0;
}

int main(int argc, char **argv) {
  int i;
  if (argc < 3 || argc % 2 == 0) {
    fputs("usage: kestro_floor_writer N PATH [N PATH]...\n", stderr);
    return 2;
  }
  if (argc == 3 && strtoull(argv[1], NULL, 10) == 0) return 0;
  memset(block, ' ', sizeof block);
  for (i = 1; i < argc; i += 2) {
    if (!write_file(strtoull(argv[i], NULL, 10), argv[i + 1])) return 1;
  }
  return 0;
}
