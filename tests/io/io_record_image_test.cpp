// The ready image of a layout's records against the walk of the layout:
// every layout of the program that has an image, written with all its
// items, with fewer and with none, gives the same bytes both ways, and an
// item that does not suit its field leaves the same records behind.
#include "io/record_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "io/console_session.h"
#include "io/layout.h"
#include "io/output_unit.h"
#include "io/record_writer.h"
#include "io_test_support.h"
#include "program_layouts.h"

namespace kestro::testing {
namespace {

// A value for field k of each kind, taken in turn from values that reach
// every way a field is filled: a text that fills its field, a shorter and
// a longer one, code page 850 bytes; integers that fit and that do not;
// reals of the usual forms, rounded up, too wide, negative zero, NaN and
// infinity.
Value value_for(OpKind kind, std::size_t width, std::size_t k) {
  switch (kind) {
    case OpKind::kA: {
      const std::string full = "NODO\xA3" + std::string(width, 'X');
      switch (k % 4) {
        case 0:
          return Value::chars(full.substr(0, width));
        case 1:
          return Value::chars("B");
        case 2:
          return Value::chars(full + "LONGER");
        default:
          return Value::chars("");
      }
    }
    case OpKind::kI: {
      constexpr std::int32_t kInts[] = {7, -42, 123456789, 0, std::numeric_limits<std::int32_t>::min()};
      return Value::integer(kInts[k % std::size(kInts)]);
    }
    default: {
      constexpr float kReals[] = {1.0f,    -0.5f,    0.12345f, 99.9995f, -1234.5f, 1e10f,
                                  -0.0f,   -0.00005f, 0.0f,     std::numeric_limits<float>::quiet_NaN(),
                                  -std::numeric_limits<float>::infinity()};
      return Value::real(kReals[k % std::size(kReals)]);
    }
  }
}

// One value for each data descriptor of `layout`, in order, of the kind it
// takes.
std::vector<Value> values_for(const Layout& layout) {
  std::vector<Value> values;
  for (const LayoutOp& op : layout.ops()) {
    if (is_data(op.kind)) values.push_back(value_for(op.kind, op.width, values.size()));
  }
  return values;
}

// The bytes that one WRITE leaves in an output unit of its own (one that
// hands them nowhere), made as the writer chooses or by the walk.
struct Written {
  std::string bytes;
  bool refused = false;
};

Written written(const Layout& layout, const std::vector<OutItem>& items, bool by_walk) {
  ConsoleSession session(nullptr, nullptr, {});
  RecordWriter writer(session);
  OutputUnit unit;
  unit.open = true;
  Written w;
  try {
    if (by_walk) {
      writer.walk(unit, layout, OutItemSpan(items));
    } else {
      writer.write(unit, layout, OutItemSpan(items));
    }
  } catch (const LayoutError&) {
    w.refused = true;
  }
  w.bytes = unit.buffer.view();
  return w;
}

// The layouts of the program, those of the matrix listing built for a
// small and for the largest network.
std::vector<std::string> every_layout() {
  std::vector<std::string> texts = program_layouts();
  for (const int n : {3, 25}) {
    for (std::string& built : built_layouts(n)) texts.push_back(std::move(built));
  }
  return texts;
}

TEST(RecordImage, GivesTheBytesOfTheWalkForEveryLayoutOfTheProgram) {
  std::size_t with_image = 0;
  for (const std::string& text : every_layout()) {
    const Layout layout(text);
    if (!layout.image().present()) continue;
    ++with_image;
    const std::vector<Value> values = values_for(layout);
    const std::size_t n = values.size();
    std::vector<std::size_t> counts = {n};
    for (const std::size_t fewer : {n - 1, n / 2, std::size_t{1}, std::size_t{0}}) {
      if (fewer < n && std::find(counts.begin(), counts.end(), fewer) == counts.end()) {
        counts.push_back(fewer);
      }
    }
    for (const std::size_t count : counts) {
      const std::vector<OutItem> all = items_of(values);
      const std::vector<OutItem> items(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
      ASSERT_TRUE(layout.image().serves(count)) << text;
      const Written image = written(layout, items, false);
      const Written walk = written(layout, items, true);
      EXPECT_FALSE(image.refused || walk.refused) << text << " with " << count << " items";
      EXPECT_EQ(image.bytes, walk.bytes) << text << " with " << count << " items";
    }
  }
  // Nearly every layout of the program is written from its image.
  EXPECT_GT(with_image, 90u);
}

// An item of the wrong kind stops the WRITE at its field: the records
// completed before it stay, nothing of its own record is written.
TEST(RecordImage, ARefusedItemLeavesWhatTheWalkLeaves) {
  std::size_t refused = 0;
  for (const std::string& text : every_layout()) {
    const Layout layout(text);
    if (!layout.image().present()) continue;
    const std::vector<Value> values = values_for(layout);
    for (std::size_t wrong = 0; wrong < values.size(); ++wrong) {
      std::vector<OutItem> items = items_of(values);
      items[wrong] = items[wrong].kind == ItemKind::kInt ? out(1.0f) : out(std::int32_t{1});
      const Written image = written(layout, items, false);
      const Written walk = written(layout, items, true);
      ASSERT_TRUE(image.refused && walk.refused) << text << " item " << wrong + 1;
      EXPECT_EQ(image.bytes, walk.bytes) << text << " item " << wrong + 1;
      ++refused;
    }
  }
  EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace kestro::testing
