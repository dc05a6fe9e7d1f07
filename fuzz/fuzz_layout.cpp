// Layout compiler and formatter with arbitrary layouts and items.
//
// Input: a layout text up to the first line end, then a stream of items:
// a tag byte (its value modulo 3: integer, real, text), then for an integer
// or a real four bytes (the real's bit pattern, so NaN and infinities come
// too), for a text one length byte (modulo 80) and that many bytes.
// The layout is compiled, written to the screen with the items, written
// into an internal buffer, and read from keyboard lines (the item stream
// itself) into targets of the same kinds.  A layout with a ready image of
// its records is also written from the image and by its walk, which must
// give the same bytes and refuse the same items.  A malformed layout and items that
// do not suit their descriptors are programming errors that the layer must
// report as LayoutError; an input that ends during the READ is an IoError.
// Anything else (a crash, a sanitizer report, another exception) is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "io/console_session.h"
#include "io/layout.h"
#include "io/output_unit.h"
#include "io/record_writer.h"
#include "study/program_io.h"

namespace {

using namespace kestro;

struct Cursor {
  const std::uint8_t* at;
  const std::uint8_t* end;

  bool done() const { return at >= end; }
  std::uint8_t byte() { return at < end ? *at++ : 0; }
  std::uint32_t word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= std::uint32_t{byte()} << (8 * i);
    return w;
  }
};

// Items per input: enough for every layout of the program (26 at most).
constexpr std::size_t kMaxItems = 32;

struct Items {
  std::vector<OutItem> out;
  std::vector<InItem> in;
  std::int32_t ints[kMaxItems];
  float reals[kMaxItems];
  char texts[kMaxItems][80];
};

void decode(Cursor c, Items& items) {
  while (!c.done() && items.out.size() < kMaxItems) {
    const std::size_t n = items.out.size();
    switch (c.byte() % 3) {
      case 0: {
        const auto v = static_cast<std::int32_t>(c.word());
        items.out.push_back(out(v));
        items.in.push_back({InItem::Kind::kInt, &items.ints[n], nullptr, nullptr, 0});
        break;
      }
      case 1: {
        const std::uint32_t bits = c.word();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        items.out.push_back(out(v));
        items.in.push_back({InItem::Kind::kReal, nullptr, &items.reals[n], nullptr, 0});
        break;
      }
      default: {
        std::size_t len = c.byte() % 80;
        const auto left = static_cast<std::size_t>(c.end - c.at);
        const char* text = reinterpret_cast<const char*>(c.at);
        if (len > left) len = left;
        c.at += len;
        items.out.push_back(out(std::string_view(text, len)));
        items.in.push_back({InItem::Kind::kText, nullptr, nullptr, items.texts[n], len});
        break;
      }
    }
  }
}

// Bounded work per input: a compiled layout may ask for up to 4096
// operations of up to 65535 columns each, and leftover items run it again,
// so records of gigabytes could be asked for.  No layout of the program
// comes near; layouts that reach past this many columns in one pass are
// left out.
constexpr std::size_t kMaxColumns = 1 << 16;

std::size_t reach(const Layout& layout) {
  std::size_t columns = 0;
  for (const LayoutOp& op : layout.ops()) {
    if (op.move == Move::kRight) columns += op.columns;
    if (op.move == Move::kToColumn) columns = std::max<std::size_t>(columns, op.columns + 1);
    columns += op.kind == OpKind::kA && op.width == 0 ? 80 : op.width;
  }
  return columns;
}

// What one WRITE leaves in an output unit of its own: its bytes, and
// whether an item was refused.
struct Written {
  std::string bytes;
  bool refused = false;
  bool operator==(const Written&) const = default;
};

Written written(const Layout& layout, OutItemSpan items, bool by_walk) {
  ConsoleSession session(nullptr, nullptr, {});
  RecordWriter writer(session);
  OutputUnit unit;
  unit.open = true;
  Written w;
  try {
    if (by_walk) {
      writer.walk(unit, layout, items);
    } else {
      writer.write(unit, layout, items);
    }
  } catch (const LayoutError&) {
    w.refused = true;
  }
  w.bytes = unit.buffer.view();
  return w;
}

void check_image_against_walk(const Layout& layout, OutItemSpan items) {
  if (!layout.image().serves(items.size())) return;
  if (!(written(layout, items, false) == written(layout, items, true))) {
    std::fprintf(stderr, "the image of %s writes other bytes than its walk\n", layout.text().c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view layout_text = input.substr(0, newline);
  const std::string_view rest =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  std::unique_ptr<Layout> layout;
  try {
    layout = std::make_unique<Layout>(layout_text);
  } catch (const LayoutError&) {
    return 0;
  }
  if (reach(*layout) > kMaxColumns) return 0;

  auto items = std::make_unique<Items>();
  const auto* begin = reinterpret_cast<const std::uint8_t*>(rest.data());
  decode({begin, begin + rest.size()}, *items);

  check_image_against_walk(*layout, OutItemSpan(items->out));

  std::istringstream keyboard{std::string(rest)};
  std::ostringstream screen;
  ProgramIo io(keyboard, screen);
  try {
    io.write(UNIT_SCREEN, *layout, OutItemSpan(items->out));
  } catch (const LayoutError&) {
  }
  try {
    char buffer[256];
    io.write_internal(buffer, sizeof buffer, *layout, OutItemSpan(items->out));
  } catch (const LayoutError&) {
  }
  try {
    io.read(UNIT_KEYBOARD, *layout, InItemSpan(items->in));
  } catch (const LayoutError&) {
  } catch (const IoError&) {
  }
  io.flush_screen();
  return 0;
}
