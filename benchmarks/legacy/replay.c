/* The report of a kestro run written again through the legacy
   edit-descriptor runtime (libf2c): the records logged by report_trace, one
   formatted WRITE per record with the same layout and items, to a file
   opened as a formatted sequential unit.  F fields get the zero before the
   point that the legacy program's runtime writes (see f2c_shim.h).

     legacy_replay LOG REPORT      (exit status 1 on any fault) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "f2c_shim.h"

enum { MAX_LAYOUTS = 1024, MAX_ITEMS = 4096 };

static const unsigned char *at, *end;

static int take(void *to, size_t n) {
  if ((size_t)(end - at) < n) return 0;
  memcpy(to, at, n);
  at += n;
  return 1;
}

static unsigned take_u32(void) {
  unsigned v = 0;
  if (!take(&v, sizeof v)) exit(1);
  return v;
}

int main(int argc, char **argv) {
  static char *layouts[MAX_LAYOUTS];
  int nlayouts = 0;
  static f2c_item items[MAX_ITEMS];
  FILE *log;
  unsigned char *data;
  long size;
  if (argc != 3) return 2;
  log = fopen(argv[1], "rb");
  if (log == NULL || fseek(log, 0, SEEK_END) != 0 || (size = ftell(log)) < 0) return 1;
  rewind(log);
  data = malloc((size_t)size + 1);
  if (data == NULL || fread(data, 1, (size_t)size, log) != (size_t)size) return 1;
  fclose(log);
  at = data;
  end = data + size;
  if (f2c_open_write(argv[2]) != 0) return 1;
  while (at < end) {
    const int tag = *at++;
    if (tag == 'L') {
      const unsigned n = take_u32();
      char *text = malloc(n + 1);
      if (text == NULL || nlayouts == MAX_LAYOUTS || !take(text, n)) return 1;
      text[n] = '\0';
      layouts[nlayouts++] = text;
    } else if (tag == 'W') {
      const unsigned layout = take_u32(), count = take_u32();
      unsigned k;
      if ((int)layout >= nlayouts || count > MAX_ITEMS) return 1;
      for (k = 0; k < count; ++k) {
        const int kind = at < end ? *at++ : 0;
        memset(&items[k], 0, sizeof items[k]);
        if (kind == 'i') {
          items[k].kind = F2C_ITEM_INT;
          if (!take(&items[k].int_value, sizeof items[k].int_value)) return 1;
        } else if (kind == 'r') {
          items[k].kind = F2C_ITEM_REAL;
          if (!take(&items[k].real_value, sizeof items[k].real_value)) return 1;
        } else if (kind == 't') {
          items[k].kind = F2C_ITEM_TEXT;
          items[k].text_length = (int)take_u32();
          if ((size_t)(end - at) < (size_t)items[k].text_length) return 1;
          items[k].text = (char *)at;
          at += items[k].text_length;
        } else {
          return 1;
        }
      }
      if (f2c_write(layouts[layout], items, (int)count, 1) != 0) return 1;
    } else if (tag == 'E') {
      if (f2c_write_list(NULL, 0) != 0) return 1;
    } else if (tag == 'T') {
      const unsigned n = take_u32();
      if ((size_t)(end - at) < n) return 1;
      if (f2c_write_list((const char *)at, (int)n) != 0) return 1;
      at += n;
    } else {
      return 1;
    }
  }
  return f2c_close() != 0;
}
