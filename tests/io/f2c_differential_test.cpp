// The record layer against libf2c, the runtime whose formatted I/O it
// reproduces: the same layouts, items and input lines go through both, and
// the bytes written, or the values read, must be the same.
//
// libf2c is driven through a small C shim (tests/f2c_shim) that calls its
// READ, WRITE, OPEN and CLOSE entry points on a unit connected to a
// temporary file, so that trailing blanks and line ends count.  Where the
// record layer's own rules differ from libf2c's, libf2c's result is adjusted
// or the case is listed apart, each with its reason:
//   - the zero before the decimal point: Debian's libf2c is built without
//     WANT_LEAD_0 and writes 0.5 in F5.3 as " .500"; the report keeps the
//     zero ("0.500") and drops it only when the field is one column short
//     ("-.500").  The shim puts the zero back into libf2c's F fields the way
//     a WANT_LEAD_0 build does.
//   - a last line without a line end that covers its layout: libf2c stores
//     every item and then reports the end of the file; the layer reads it
//     like any other line (Libf2c::read accepts that end of file).
//   - a CR before the line end, an integer beyond 32 bits, a comma in a
//     numeric field: kReadDifferences below, checked both ways.
//   - a repeat count of zero: libf2c writes 0('no') once; the layer refuses
//     the layout (a LayoutError, in layout_test.cpp), so it is not compared.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "io_test_support.h"
#include "program_layouts.h"
#include "test_support.h"

#ifdef KESTRO_HAVE_F2C
#include "f2c_shim.h"
#endif

namespace kestro::testing {
namespace {

#ifndef KESTRO_HAVE_F2C

TEST(AgainstLibf2c, NeedsLibf2c) {
  GTEST_SKIP() << "libf2c was not found when the build was configured (Debian package "
                  "libf2c2-dev)";
}

#else

// ---------------------------------------------------------------------------
// Running a sequence of WRITEs through both

struct Write {
  std::string layout;
  std::vector<Value> values;
};

std::vector<f2c_item> f2c_items(const std::vector<Value>& values, std::vector<std::string>& keep) {
  std::vector<f2c_item> items;
  keep.clear();
  keep.reserve(values.size());
  for (const Value& v : values) {
    f2c_item it{};
    switch (v.kind) {
      case OutItem::Kind::kInt:
        it.kind = F2C_ITEM_INT;
        it.int_value = v.i;
        break;
      case OutItem::Kind::kReal:
        it.kind = F2C_ITEM_REAL;
        it.real_value = v.r;
        break;
      case OutItem::Kind::kText:
        it.kind = F2C_ITEM_TEXT;
        keep.push_back(v.text);
        it.text = keep.back().data();
        it.text_length = static_cast<int>(v.text.size());
        break;
    }
    items.push_back(it);
  }
  return items;
}

class Libf2c {
 public:
  Libf2c() : file_((dir_.path() / "f2c.txt").string()) {}

  // The bytes that libf2c writes for `writes` on one unit.
  std::string output(const std::vector<Write>& writes) {
    EXPECT_EQ(f2c_open_write(file_.c_str()), 0);
    std::vector<std::string> keep;
    for (const Write& w : writes) {
      const std::vector<f2c_item> items = f2c_items(w.values, keep);
      const int rc = f2c_write(w.layout.c_str(), items.data(), static_cast<int>(items.size()), 1);
      EXPECT_EQ(rc, 0) << "libf2c refused " << w.layout;
    }
    EXPECT_EQ(f2c_close(), 0);
    return read_file(file_);
  }

  std::string list_output(const std::vector<std::string>& texts, bool no_item) {
    EXPECT_EQ(f2c_open_write(file_.c_str()), 0);
    for (const std::string& t : texts) {
      EXPECT_EQ(f2c_write_list(no_item ? nullptr : t.c_str(), static_cast<int>(t.size())), 0);
    }
    EXPECT_EQ(f2c_close(), 0);
    return read_file(file_);
  }

  // One READ of the first line of `input` with `layout`; false on an error
  // or the end of the file.
  bool read(std::string_view input, const std::string& layout, std::vector<f2c_item>& items) {
    write_file(file_, input);
    EXPECT_EQ(f2c_open_read(file_.c_str()), 0);
    int end = 0;
    const int rc = f2c_read(layout.c_str(), items.data(), static_cast<int>(items.size()), &end);
    f2c_close();
    // libf2c stores every item of a last line that has no line end and then
    // reports the end of the file as it looks for the next line; the layer
    // reads such a line like any other (case files written by editors that
    // leave out the last line end).
    const bool last_line_open = input.empty() || input.back() != '\n';
    return rc == 0 && (end == 0 || (end < 0 && last_line_open));
  }

 private:
  TempDir dir_;
  std::string file_;
};

std::string ours(const std::vector<Write>& writes) {
  Console c;
  for (const Write& w : writes) {
    const Layout layout(w.layout);
    write_items(c.io, UNIT_SCREEN, layout, items_of(w.values));
  }
  return c.shown();
}

std::string describe(const Write& w) {
  std::string s = w.layout + " with";
  if (w.values.empty()) s += " no items";
  for (const Value& v : w.values) {
    char buf[64];
    switch (v.kind) {
      case OutItem::Kind::kInt:
        std::snprintf(buf, sizeof buf, " %d", v.i);
        s += buf;
        break;
      case OutItem::Kind::kReal:
        std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(v.r));
        s += buf;
        break;
      case OutItem::Kind::kText:
        s += " '" + v.text + "'";
        break;
    }
  }
  return s;
}

std::size_t g_write_comparisons = 0;
std::size_t g_read_comparisons = 0;

// Each test tells how many statements it compared.
class AgainstLibf2c : public ::testing::Test {
 protected:
  void SetUp() override { g_write_comparisons = g_read_comparisons = 0; }
  void TearDown() override {
    RecordProperty("writes_compared", static_cast<int>(g_write_comparisons));
    RecordProperty("reads_compared", static_cast<int>(g_read_comparisons));
    std::cout << "[ libf2c   ] " << g_write_comparisons << " WRITE and " << g_read_comparisons
              << " READ statements compared\n";
  }
};

// Compares a whole sequence at once; when it differs, each WRITE on its own
// so that the failure names the layout and the values.
void compare(Libf2c& f2c, const std::vector<Write>& writes) {
  g_write_comparisons += writes.size();
  if (ours(writes) == f2c.output(writes)) return;
  for (const Write& w : writes) {
    const std::string theirs = f2c.output({w});
    const std::string mine = ours({w});
    EXPECT_EQ(mine, theirs) << describe(w);
  }
}

// ---------------------------------------------------------------------------
// Values

// Values that straddle the rounding and width limits of fields of up to
// eight columns, the special values, and a spread of ordinary ones.
std::vector<float> real_grid() {
  std::vector<float> v = {0.0f,      -0.0f,      0.00004f,  -0.00004f, 0.00005f, -0.00005f,
                          0.00006f,  -0.00006f,  0.4995f,   -0.4995f,  0.5f,     -0.5f,
                          0.9995f,   -0.9995f,   9.9995f,   -9.9995f,  99.9995f, -99.9995f,
                          999.99995f, -999.99995f, 1e10f,   -1e10f,    1.0f,     -1.0f,
                          0.0001f,   -0.0001f,   0.0005f,   -0.0005f,  0.125f,   -0.125f,
                          0.375f,    12.5f,      -12.5f,    0.05f,     -0.05f,   0.005f,
                          -0.005f,   3.1416f,    0.866f,    -0.866f,   100.0f,   -100.0f,
                          180.0f,    -180.0f,    -179.99f,  359.995f,  1e-10f,   -1e-10f,
                          1e-45f,    std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  // Each power of ten, and each point where rounding to 0 to 5 decimals
  // carries into a new digit, with both float neighbours.
  for (int k = -6; k <= 8; ++k) {
    for (int d = 0; d <= 5; ++d) {
      const float edge = static_cast<float>(std::pow(10.0, k) - 0.5 * std::pow(10.0, -d));
      if (!(edge > 0.0f)) continue;
      for (const float x : {edge, std::nextafter(edge, 0.0f), std::nextafter(edge, 1e30f)}) {
        v.push_back(x);
        v.push_back(-x);
      }
    }
  }
  std::mt19937 rng(20170);
  std::uniform_real_distribution<double> exponent(-6.0, 7.0);
  for (int k = 0; k < 300; ++k) {
    const auto x = static_cast<float>(std::pow(10.0, exponent(rng)));
    v.push_back(k % 2 ? -x : x);
  }
  return v;
}

std::vector<std::int32_t> int_grid() {
  return {0,         1,          -1,      9,      -9,     10,      -10,   99,
          -99,       100,        -100,    999,    -999,   1000,    25,    12345,
          -12345,    99999,      100000,  -99999, 999999, -999999, 1234567,
          2147483647, -2147483647 - 1};
}

std::vector<std::string> text_grid() {
  return {"BARRA1",
          "NEUTRO",
          "B",
          "",
          "YN",
          "D ",
          "  X  ",
          "ABCDEFGHIJKL",
          "\xA3\xA1\xA2",
          "EJEMPLO.SAL",
          "LINEA DE PRUEBA CON UN TITULO LARGO                                     ",
          "Falla Monofasica a tierra  "};
}

// ---------------------------------------------------------------------------
// The layouts of the program

// The layouts of the program, those that the matrix listing builds included.
std::vector<std::string> layouts_of_the_program() {
  std::vector<std::string> layouts = program_layouts();
  for (const int n : {1, 3, 25}) {
    for (std::string& built : built_layouts(n)) layouts.push_back(std::move(built));
  }
  return layouts;
}

// The data descriptors that `count` items meet, reversion included.
std::vector<LayoutOp> data_ops(const Layout& layout, std::size_t count) {
  std::vector<LayoutOp> found;
  if (!layout.has_data()) return found;
  const auto& ops = layout.ops();
  std::size_t i = 0;
  while (found.size() < count) {
    if (i == ops.size()) {
      if (!layout.data_after_reversion()) break;
      i = layout.reversion_point();
    }
    if (is_data(ops[i].kind)) found.push_back(ops[i]);
    ++i;
  }
  return found;
}

std::size_t count_data(const Layout& layout, std::size_t from) {
  std::size_t n = 0;
  for (std::size_t i = from; i < layout.ops().size(); ++i) n += is_data(layout.ops()[i].kind);
  return n;
}

std::vector<Value> values_for(const std::vector<LayoutOp>& ops, std::size_t offset) {
  static const std::vector<float> reals = real_grid();
  static const std::vector<std::int32_t> ints = int_grid();
  static const std::vector<std::string> texts = text_grid();
  std::vector<Value> values;
  for (std::size_t j = 0; j < ops.size(); ++j) {
    const std::size_t k = offset + j * 7;
    switch (ops[j].kind) {
      case OpKind::kI:
        values.push_back(Value::integer(ints[k % ints.size()]));
        break;
      case OpKind::kF:
        values.push_back(Value::real(reals[k % reals.size()]));
        break;
      default:
        values.push_back(Value::chars(texts[k % texts.size()]));
        break;
    }
  }
  return values;
}

TEST_F(AgainstLibf2c, ProgramLayoutsWithEveryItemCount) {
  Libf2c f2c;
  const std::vector<std::string> layouts = layouts_of_the_program();
  ASSERT_GT(layouts.size(), 90u);
  for (const std::string& text : layouts) {
    const Layout layout(text);
    const std::size_t all = count_data(layout, 0);
    const std::size_t again = layout.data_after_reversion() ? count_data(layout, layout.reversion_point()) : 0;
    std::vector<Write> writes;
    // Every number of items from none to one record full, then one and two
    // records more after reversion, and a part of a reverted record.
    for (std::size_t n = 0; n <= all; ++n) writes.push_back({text, values_for(data_ops(layout, n), n)});
    if (again > 0) {
      for (const std::size_t n : {all + 1, all + again / 2, all + again, all + 2 * again}) {
        if (n > 80) continue;  // a bound on the item lists of one WRITE here
        writes.push_back({text, values_for(data_ops(layout, n), n)});
      }
    }
    // Every value of the grids in every field of a full record.
    if (all > 0) {
      for (std::size_t pass = 0; pass < 200; ++pass) writes.push_back({text, values_for(data_ops(layout, all), pass)});
    }
    compare(f2c, writes);
  }
}

TEST_F(AgainstLibf2c, PromptsLeaveTheRecordOpenForTheNextWrite) {
  Libf2c f2c;
  std::vector<Write> writes;
  for (const std::string& text : layouts_of_the_program()) {
    if (text.find('$') == std::string::npos) continue;
    writes.push_back({text, {}});
    writes.push_back({"(T3,'s',I3)", {Value::integer(7)}});
    writes.push_back({text, {}});
    writes.push_back({"(A1,$)", {Value::chars("n")}});
    writes.push_back({"('')", {}});
  }
  ASSERT_FALSE(writes.empty());
  compare(f2c, writes);
}

// ---------------------------------------------------------------------------
// Single fields over the grids

TEST_F(AgainstLibf2c, RealFieldsOverTheGrid) {
  Libf2c f2c;
  const char* fields[] = {"F5.3", "F6.3", "F7.2", "F7.3", "F8.3", "F8.4", "F4.2", "F5.0",
                          "F2.0", "F3.0", "F3.1", "F4.1", "F6.0", "F9.4", "F10.4", "F12.6",
                          "F20.10", "F3.2", "F2.1", "F1.0", "F48.2", "F11.10", "F12.10"};
  for (const char* field : fields) {
    std::vector<Write> writes;
    const std::string layout = std::string("(1X,") + field + ",'|')";
    for (const float x : real_grid()) writes.push_back({layout, {Value::real(x)}});
    compare(f2c, writes);
  }
}

TEST_F(AgainstLibf2c, IntegerFieldsOverTheGrid) {
  Libf2c f2c;
  for (const char* field : {"I1", "I2", "I3", "I4", "I6", "I10", "I11", "I12"}) {
    std::vector<Write> writes;
    const std::string layout = std::string("(1X,") + field + ",'|')";
    for (const std::int32_t x : int_grid()) writes.push_back({layout, {Value::integer(x)}});
    compare(f2c, writes);
  }
}

TEST_F(AgainstLibf2c, CharacterFieldsOverTheGrid) {
  Libf2c f2c;
  for (const char* field : {"A1", "A2", "A6", "A20", "A34", "A72", "A"}) {
    std::vector<Write> writes;
    const std::string layout = std::string("(1X,") + field + ",'|')";
    for (const std::string& x : text_grid()) writes.push_back({layout, {Value::chars(x)}});
    compare(f2c, writes);
  }
}

TEST_F(AgainstLibf2c, PositioningAndRecordsOfEveryKind) {
  Libf2c f2c;
  // Tabs left and right, skips at the end, overwriting, empty records,
  // H and repeated texts, reversion to a nested group.
  const char* layouts[] = {"(T10,'x',T3,'ab')",       "('abcdef',T3,'X')",   "(5X)",
                           "('a',5X)",                "('a',T20)",           "(T20,'a',T5)",
                           "(/)",                     "(/,/)",               "('a',/)",
                           "(/,'a')",                 "(3HABC,2X,1H')",      "(3('ab',1X))",
                           "(2(I2,'-'),/)",           "(I3,2(1X,I2,(I1)))",  "(I2,(I3,(I1)),'e')",
                           "('x',2(I2),I1)",          "(T3,I3,T1,I1)",       "(1X,'it''s')",
                                   "(2X,A,3X)",           "(F8.3,5X,/,5X)"};
  std::vector<Write> writes;
  for (const char* text : layouts) {
    const Layout layout(text);
    const std::size_t all = count_data(layout, 0);
    for (std::size_t n = 0; n <= all + 5; ++n) writes.push_back({text, values_for(data_ops(layout, n), n)});
  }
  compare(f2c, writes);
}

TEST_F(AgainstLibf2c, InternalWriteOfTheBuiltLayouts) {
  const char* building[] = {"(4H(4X,,I2,8H(3X,A6)))", "(4H(1X,,I2,9H(7X,I2)/))",
                            "(4H(I3,,I2,10H(1X,F8.4)))", "(4H(3X,,I2,11H(1X,F8.4)/))"};
  Console c;
  for (const char* text : building) {
    const Layout layout(text);
    for (std::int32_t n = -10; n <= 101; ++n) {
      char mine[50];
      char theirs[50];
      c.io.write_internal(mine, sizeof mine, layout, {out(n)});
      f2c_item item{};
      item.kind = F2C_ITEM_INT;
      item.int_value = n;
      ASSERT_EQ(f2c_write_internal(theirs, sizeof theirs, text, &item, 1, 1), 0);
      ++g_write_comparisons;
      EXPECT_EQ(std::string_view(mine, sizeof mine), std::string_view(theirs, sizeof theirs))
          << text << " with " << n;
    }
  }
}

TEST_F(AgainstLibf2c, ListDirectedWrite) {
  Libf2c f2c;
  std::vector<std::string> texts = {"ERROR: EL NOMBRE DEL ARCHIVO FUENTE",
                                    "SUPERA LOS  30 CARACTERES ADMITIDOS", "x", "  lead", "trail  "};
  for (std::size_t n = 1; n <= 78; ++n) texts.push_back(std::string(n, static_cast<char>('a' + n % 26)));
  Console c;
  for (const std::string& t : texts) c.io.write_list(UNIT_SCREEN, t);
  g_write_comparisons += texts.size();
  EXPECT_EQ(c.shown(), f2c.list_output(texts, false));

  Console empty;
  for (int k = 0; k < 3; ++k) empty.io.write_list(UNIT_SCREEN);
  g_write_comparisons += 3;
  EXPECT_EQ(empty.shown(), f2c.list_output({"", "", ""}, true));
}

// ---------------------------------------------------------------------------
// READ

// The result of one READ through either side, comparable.
struct ReadResult {
  bool ok = false;
  std::vector<std::uint32_t> numbers;  // integers, and the bits of reals
  std::vector<std::string> texts;
  bool operator==(const ReadResult&) const = default;
};

void PrintTo(const ReadResult& r, std::ostream* os) {
  *os << (r.ok ? "ok" : "fails");
  for (const std::uint32_t n : r.numbers) {
    *os << " " << static_cast<std::int32_t>(n) << "/" << std::bit_cast<float>(n);
  }
  for (const std::string& t : r.texts) *os << " '" << t << "'";
}

struct Field {
  OpKind kind;
  std::size_t length;  // of a character item
};

std::vector<Field> fields_of(const Layout& layout, std::size_t text_length) {
  std::vector<Field> f;
  for (const LayoutOp& op : layout.ops()) {
    if (!is_data(op.kind)) continue;
    f.push_back({op.kind, op.kind == OpKind::kA ? (op.width ? op.width : text_length) : 0});
  }
  return f;
}

ReadResult read_ours(std::string_view input, const Layout& layout, const std::vector<Field>& fields) {
  Console c{std::string(input)};
  std::vector<std::int32_t> ints(fields.size());
  std::vector<float> reals(fields.size());
  std::vector<std::string> texts(fields.size());
  std::vector<InItem> items;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    switch (fields[k].kind) {
      case OpKind::kI:
        items.push_back(in(ints[k]));
        break;
      case OpKind::kF:
        items.push_back(in(reals[k]));
        break;
      default:
        texts[k].assign(fields[k].length, '?');
        items.push_back({InItem::Kind::kText, nullptr, nullptr, texts[k].data(), texts[k].size()});
        break;
    }
  }
  ReadResult r;
  try {
    read_items(c.io, UNIT_KEYBOARD, layout, items);
    r.ok = true;
  } catch (const IoError&) {
    return r;
  }
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (fields[k].kind == OpKind::kI) r.numbers.push_back(static_cast<std::uint32_t>(ints[k]));
    if (fields[k].kind == OpKind::kF) r.numbers.push_back(std::bit_cast<std::uint32_t>(reals[k]));
    if (fields[k].kind == OpKind::kA) r.texts.push_back(texts[k]);
  }
  return r;
}

ReadResult read_f2c(Libf2c& f2c, std::string_view input, const std::string& layout,
                    const std::vector<Field>& fields) {
  std::vector<std::string> texts(fields.size());
  std::vector<f2c_item> items(fields.size());
  for (std::size_t k = 0; k < fields.size(); ++k) {
    switch (fields[k].kind) {
      case OpKind::kI:
        items[k].kind = F2C_ITEM_INT;
        break;
      case OpKind::kF:
        items[k].kind = F2C_ITEM_REAL;
        break;
      default:
        texts[k].assign(fields[k].length, '?');
        items[k].kind = F2C_ITEM_TEXT;
        items[k].text = texts[k].data();
        items[k].text_length = static_cast<int>(texts[k].size());
        break;
    }
  }
  ReadResult r;
  if (!f2c.read(input, layout, items)) return r;
  r.ok = true;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (fields[k].kind == OpKind::kI) r.numbers.push_back(static_cast<std::uint32_t>(items[k].int_value));
    if (fields[k].kind == OpKind::kF) r.numbers.push_back(std::bit_cast<std::uint32_t>(items[k].real_value));
    if (fields[k].kind == OpKind::kA) r.texts.push_back(texts[k]);
  }
  return r;
}

// Where libf2c reads differently from the record layer, and why ours holds.
struct ReadDifference {
  const char* layout;
  const char* input;
  bool f2c_ok;  // what libf2c does; the layer does the opposite
  const char* reason;
};
const ReadDifference kReadDifferences[] = {
    {"(I6)", "1\r\n", false,
     "a CR before the LF belongs to the line end (case files written under Windows), never to a "
     "field"},
    {"(F7.4)", "1.5\r\n", false, "the same CR in a real field"},
    {"(A1)", "\r\n", true,
     "the same: an empty Windows line answers with a blank, not a CR (libf2c gives the CR)"},
    {"(I11)", "99999999999\n", true,
     "an integer beyond 32 bits is an error; libf2c wraps it around"},
    {"(I11)", "-2147483649\n", true, "the same below the negative limit"},
    {"(I3)", "1,5\n", true,
     "a comma cannot be part of a number; libf2c takes it as the early end of the field"},
    {"(F8.4)", "1,5\n", true, "the same in a real field"},
};

std::vector<std::string> field_texts() {
  return {"",       " ",       "1234",    "   1234", "1 2 3",   "-12",      "+12",
          "- 12",   "12-",     "1.5",     "1.5E-1",  "1.5E+1",  "1.5e1",    "1.5D1",
          "1.5d-2", "1.5-1",   "1.5+1",   ".5",      "5.",      ".",        "-",
          "+",      "-.",      "E5",      "x",       "1x",      "1.2.3",    "--1",
          "1.5E-1x", "0.15",   "10000",   "-125",    " 1.5E-1", "2147483647", "-2147483648",
          "0000001", "1e1 2",  "\t1",     "9999999", "1.5E 2",   "1.5E+-2",
          "1E-50",  "1E50",    "3.4E38",  "1E-45",   "12345678",
          // Decimals that fall on either side of a rounding tie in double.
          "1.0000000596046448", "1.0000000596046449", " 10000000596046448"};
}

TEST_F(AgainstLibf2c, NumericInputFields) {
  Libf2c f2c;
  const char* layouts[] = {"(I6)", "(I3)", "(I1)", "(I11)", "(F7.4)", "(F8.4)", "(F5.0)",
                           "(F3.1)", "(3X,F7.4)", "(F7.4,I2)", "(5I6,F8.4)", "(F18.0)",
                           "(F18.16)"};
  for (const char* text : layouts) {
    const Layout layout(text);
    const std::vector<Field> fields = fields_of(layout, 0);
    for (const std::string& field : field_texts()) {
      // A line end; none after a line long enough; none at all.
      for (const char* end : {"\n", "padded", ""}) {
        std::string input = field + end;
        if (std::string_view(end) == "padded") input = field + std::string(40, ' ');
        bool listed = false;
        for (const ReadDifference& d : kReadDifferences) listed |= std::string(d.layout) == text && d.input == input;
        if (listed) continue;
        ++g_read_comparisons;
        EXPECT_EQ(read_ours(input, layout, fields), read_f2c(f2c, input, text, fields))
            << text << " reading '" << input << "'";
      }
    }
  }
}

TEST_F(AgainstLibf2c, ProgramReadLayoutsOverRandomLines) {
  Libf2c f2c;
  std::mt19937 rng(850);
  const std::vector<std::string> pool = field_texts();
  std::size_t tried = 0;
  for (const std::string& text : layouts_of_the_program()) {
    const Layout layout(text);
    // Layouts of input: fields and skips, nothing to write.
    bool input_layout = layout.has_data();
    for (const LayoutOp& op : layout.ops()) input_layout &= op.kind != OpKind::kText && op.kind != OpKind::kDollar;
    if (!input_layout) continue;
    ++tried;
    const std::vector<Field> fields = fields_of(layout, 8);
    for (int k = 0; k < 200; ++k) {
      std::string line;
      for (const LayoutOp& op : layout.ops()) {
        // The columns that X skips.
        if (op.move == Move::kRight) line.append(op.columns, 'z');
        if (op.move == Move::kToColumn && line.size() < op.columns) line.resize(op.columns, 'z');
        if (op.kind == OpKind::kMove) continue;
        std::size_t w = op.width;
        if (op.kind == OpKind::kA && w == 0) w = 8;
        if (op.kind == OpKind::kA) {
          for (std::size_t c = 0; c < w; ++c) line.push_back(static_cast<char>("AB 1\xA3-"[rng() % 6]));
          continue;
        }
        // A numeric field: a text of the pool that fits, at the left, the
        // right or in between, the rest blanks; now and then digits only.
        std::string f = pool[rng() % pool.size()];
        if (f.find_first_of("x\t") != std::string::npos && rng() % 4 != 0) f.assign(1, '1');
        if (rng() % 3 == 0) {
          f.clear();
          for (std::size_t c = 0; c < w; ++c) f.push_back(static_cast<char>('0' + rng() % 10));
        }
        if (f.size() > w) f.resize(w);
        const std::size_t lead = rng() % (w - f.size() + 1);
        line += std::string(lead, ' ') + f + std::string(w - f.size() - lead, ' ');
      }
      // Lines that end early, exactly, or run on past the layout.
      const std::size_t cut = rng() % 3 == 0 ? rng() % (line.size() + 1) : line.size();
      line.resize(cut);
      if (rng() % 4 == 0) line += "TAIL";
      line += "\n";
      ++g_read_comparisons;
      EXPECT_EQ(read_ours(line, layout, fields), read_f2c(f2c, line, text, fields))
          << text << " reading '" << line << "'";
    }
  }
  EXPECT_GE(tried, 9u);
}

TEST_F(AgainstLibf2c, CharacterInputFields) {
  Libf2c f2c;
  const char* lines[] = {"BARRA1\n", "BAR\n",   "\n",  "BARRA1XYZ\n", "  B  \n",
                         "\xA3\xA1\xA2\n", "si\n", "BARRA1", "BARRA1XYZ"};
  struct Case {
    const char* layout;
    std::size_t columns;  // 0: the item's length
  };
  for (const Case& layout_case : {Case{"(A6)", 6}, Case{"(A1)", 1}, Case{"(2X,A3)", 5}, Case{"(A)", 0}}) {
    const Layout layout(layout_case.layout);
    // Item lengths shorter than, equal to and longer than the field.
    for (const std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{6}, std::size_t{10}}) {
      const std::vector<Field> fields = {{OpKind::kA, length}};
      const std::size_t columns = layout_case.columns ? layout_case.columns : length;
      for (const std::string input : lines) {
        // A last line without a line end that stops short of the layout is
        // listed apart.
        if (input.back() != '\n' && input.size() < columns) continue;
        ++g_read_comparisons;
        EXPECT_EQ(read_ours(input, layout, fields), read_f2c(f2c, input, layout_case.layout, fields))
            << layout_case.layout << " into " << length << " characters reading '" << input << "'";
      }
    }
  }
}

TEST_F(AgainstLibf2c, ListedReadDifferences) {
  // Each listed case is checked both ways, so that the list stays true.
  Libf2c f2c;
  for (const ReadDifference& d : kReadDifferences) {
    const Layout layout(d.layout);
    const std::vector<Field> fields = fields_of(layout, 1);
    const ReadResult mine = read_ours(d.input, layout, fields);
    const ReadResult theirs = read_f2c(f2c, d.input, d.layout, fields);
    ++g_read_comparisons;
    EXPECT_EQ(theirs.ok, d.f2c_ok) << d.layout << " reading '" << d.input << "': " << d.reason;
    EXPECT_NE(mine, theirs) << d.layout << " reading '" << d.input << "': " << d.reason;
  }
}

#endif

}  // namespace
}  // namespace kestro::testing
