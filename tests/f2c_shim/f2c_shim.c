/*
 * Runs libf2c's record I/O from plain C calls: an s_ routine starts a statement, do_fio or do_lio
 * passes its items one at a time, and an e_ routine finishes the record. Opening, closing and
 * external transfers share one fixed unit, so a file must be opened before it is read or written.
 * For leading zeros, a write replaces libf2c's edit hook, and that hook briefly diverts the
 * character hook into a static buffer; this shared state allows one statement at a time.
 */
#include "f2c_shim.h"

#include <f2c.h>
#include <string.h>

/* Entry points of libf2c's I/O library (no header of its own declares them). */
extern integer f_open(olist *);
extern integer f_clos(cllist *);
extern integer s_wsfe(cilist *);
extern integer e_wsfe(void);
extern integer s_rsfe(cilist *);
extern integer e_rsfe(void);
extern integer s_wsfi(icilist *);
extern integer e_wsfi(void);
extern integer s_wsle(cilist *);
extern integer e_wsle(void);
extern integer do_fio(ftnint *, char *, ftnlen);
extern integer do_lio(ftnint *, ftnint *, char *, ftnlen);

/* libf2c's compiled format item and the two hooks through which it formats
   one field: f__doed edits a data item, f__putn emits one character. */
struct syl {
  /* The layout has to match libf2c's own, because f__doed is handed pointers to the library's
     items. For an F item p1 is the field width. */
  int op;
  int p1;
  union {
    int i[2];
    char *s;
  } p2;
};
extern int (*f__doed)(struct syl *, char *, ftnlen);
extern void (*f__putn)(int);
extern int w_ed(struct syl *, char *, ftnlen);

enum { TEST_UNIT = 10, OP_F = 23, LIST_CHARACTER = 9 };

/* ---- The leading zero of WANT_LEAD_0, added to each F field. ---------- */

static char captured[1024];
static int ncaptured;
static void (*emit)(int);

static void capture(int c) {
  if (ncaptured < (int)sizeof captured) captured[ncaptured++] = (char)c;
}

/* Lets w_ed format the field into the buffer, patches it there, then replays it through the real
   output hook. With width 5, " .500" gives i = 1 and becomes "0.500"; with width 6, " -.500"
   becomes "-0.500". A field with no blank in front, such as ".500" in width 4, has no room and
   stays unchanged. */
static int lead_zero_ed(struct syl *p, char *ptr, ftnlen len) {
  int rc, w, i;
  char *field;
  if (p->op != OP_F) return w_ed(p, ptr, len);
  emit = f__putn;
  f__putn = capture;
  ncaptured = 0;
  rc = w_ed(p, ptr, len);
  f__putn = emit;
  /* The field is the last w characters (blanks of a pending move come first). */
  w = p->p1;
  /* A full buffer may have dropped characters, so its tail cannot be taken for the field. */
  if (ncaptured >= w && ncaptured < (int)sizeof captured) {
    field = captured + ncaptured - w;
    for (i = 0; i < w && field[i] == ' '; ++i) {
    }
    if (i > 0 && i < w && field[i] == '.') {
      field[i - 1] = '0';
    } else if (i > 0 && i + 1 < w && field[i] == '-' && field[i + 1] == '.') {
      field[i - 1] = '-';
      field[i] = '0';
    }
  }
  for (i = 0; i < ncaptured; ++i) emit(captured[i]);
  return rc;
}

/* ---- Units. ------------------------------------------------------------ */

static int open_unit(const char *path, const char *status) {
  olist o;
  /* Zeroed specifiers count as not given in the OPEN. */
  memset(&o, 0, sizeof o);
  o.oerr = 1;
  o.ounit = TEST_UNIT;
  o.ofnm = (char *)path;
  o.ofnmlen = (ftnlen)strlen(path);
  o.osta = (char *)status;
  o.ofm = (char *)"FORMATTED";
  o.oacc = (char *)"SEQUENTIAL";
  return (int)f_open(&o);
}

int f2c_open_write(const char *path) { return open_unit(path, "REPLACE"); }
int f2c_open_read(const char *path) { return open_unit(path, "OLD"); }

int f2c_close(void) {
  cllist c;
  memset(&c, 0, sizeof c);
  c.cerr = 1;
  c.cunit = TEST_UNIT;
  return (int)f_clos(&c);
}

/* ---- Items. ------------------------------------------------------------ */

static int put_items(const f2c_item *items, int count) {
  ftnint one = 1;
  int k, rc = 0;
  for (k = 0; k < count && rc == 0; ++k) {
    const f2c_item *it = &items[k];
    switch (it->kind) {
      case F2C_ITEM_INT: {
        /* The copy gives do_fio a writable object of libf2c's own integer type, whose size need
           not be that of int. */
        integer v = it->int_value;
        rc = (int)do_fio(&one, (char *)&v, (ftnlen)sizeof v);
        break;
      }
      case F2C_ITEM_REAL: {
        real v = it->real_value;
        rc = (int)do_fio(&one, (char *)&v, (ftnlen)sizeof v);
        break;
      }
      default:
        rc = (int)do_fio(&one, it->text, (ftnlen)it->text_length);
        break;
    }
  }
  return rc;
}

int f2c_write(const char *layout, const f2c_item *items, int count, int leading_zero) {
  cilist c;
  int rc;
  c.cierr = 1;
  c.ciunit = TEST_UNIT;
  c.ciend = 1;
  c.cifmt = (char *)layout;
  c.cirec = 0;
  rc = (int)s_wsfe(&c);
  if (rc != 0) return rc;
  /* Must follow s_wsfe, which sets f__doed to w_ed for each statement; installed earlier, the hook
     would be overwritten. The next statement's start likewise removes it. */
  if (leading_zero) f__doed = lead_zero_ed;
  rc = put_items(items, count);
  if (rc != 0) return rc;
  return (int)e_wsfe();
}

int f2c_read(const char *layout, f2c_item *items, int count, int *end_status) {
  cilist c;
  ftnint one = 1;
  int k, rc;
  c.cierr = 1;
  c.ciunit = TEST_UNIT;
  c.ciend = 1;
  c.cifmt = (char *)layout;
  c.cirec = 0;
  *end_status = 0;
  rc = (int)s_rsfe(&c);
  if (rc != 0) return rc;
  for (k = 0; k < count && rc == 0; ++k) {
    f2c_item *it = &items[k];
    switch (it->kind) {
      case F2C_ITEM_INT: {
        /* Starting from zero means a failed read stores 0, not an indeterminate value. */
        integer v = 0;
        rc = (int)do_fio(&one, (char *)&v, (ftnlen)sizeof v);
        it->int_value = (int)v;
        break;
      }
      case F2C_ITEM_REAL: {
        real v = 0;
        rc = (int)do_fio(&one, (char *)&v, (ftnlen)sizeof v);
        it->real_value = v;
        break;
      }
      default:
        rc = (int)do_fio(&one, it->text, (ftnlen)it->text_length);
        break;
    }
  }
  if (rc != 0) return rc;
  *end_status = (int)e_rsfe();
  return 0;
}

int f2c_write_list(const char *text, int length) {
  cilist c;
  ftnint one = 1, type = LIST_CHARACTER;
  int rc;
  c.cierr = 1;
  c.ciunit = TEST_UNIT;
  c.ciend = 1;
  c.cifmt = 0;
  c.cirec = 0;
  rc = (int)s_wsle(&c);
  if (rc != 0) return rc;
  /* With null text no item is passed, and the start and end calls alone write an empty record. */
  if (text != 0) rc = (int)do_lio(&type, &one, (char *)text, (ftnlen)length);
  if (rc != 0) return rc;
  return (int)e_wsle();
}

int f2c_write_internal(char *buffer, int length, const char *layout, const f2c_item *items,
                       int count, int leading_zero) {
  icilist c;
  int rc;
  c.icierr = 1;
  c.iciunit = buffer;
  c.iciend = 1;
  c.icifmt = (char *)layout;
  c.icirlen = (ftnint)length;
  /* The buffer is a single record: e_wsfi fills its unused tail with blanks and adds no
     terminating null. */
  c.icirnum = 1;
  rc = (int)s_wsfi(&c);
  if (rc != 0) return rc;
  if (leading_zero) f__doed = lead_zero_ed;
  rc = put_items(items, count);
  if (rc != 0) return rc;
  return (int)e_wsfi();
}
