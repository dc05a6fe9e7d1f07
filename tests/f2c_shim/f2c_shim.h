/* Formatted record I/O carried out by libf2c, the runtime that the record
   layer of kestro reproduces.  The differential test drives both with the
   same layouts and items and compares the bytes.  Every call asks libf2c for
   its error and end-of-file returns, so a fault comes back as a number
   instead of ending the process. */
#ifndef KESTRO_F2C_SHIM_H
#define KESTRO_F2C_SHIM_H

#ifdef __cplusplus
extern "C" {
#endif

enum { F2C_ITEM_INT = 1, F2C_ITEM_REAL = 2, F2C_ITEM_TEXT = 3 };

/* One item of a READ or WRITE; a READ stores into int_value, real_value or
   the text_length bytes at text. */
typedef struct {
  int kind;
  int int_value;
  float real_value;
  char *text;
  int text_length;
} f2c_item;

/* Connects the test unit to `path`: for writing (an existing file is
   replaced) or for reading (the file must exist).  0 or libf2c's error. */
int f2c_open_write(const char *path);
int f2c_open_read(const char *path);
int f2c_close(void);

/* One formatted WRITE on the test unit.  With `leading_zero` set, an F field
   that libf2c writes as " .500" or " -.500" gets the zero before its point
   that a build with WANT_LEAD_0 writes ("0.500", "-0.500"). */
int f2c_write(const char *layout, const f2c_item *items, int count, int leading_zero);
/* One formatted READ on the test unit: 0 once every item is stored, an error
   (> 0) or end of file (< 0).  `end_status` gets what the end of the READ
   (the step to the next line) returns, by the same convention. */
int f2c_read(const char *layout, f2c_item *items, int count, int *end_status);
/* List-directed WRITE: no item when `text` is null, else one character item. */
int f2c_write_list(const char *text, int length);
/* Internal WRITE into `buffer` of `length` characters. */
int f2c_write_internal(char *buffer, int length, const char *layout, const f2c_item *items,
                       int count, int leading_zero);

#ifdef __cplusplus
}
#endif

#endif
