// kestro itself, with every record that goes to the report file also
// logged, layout and items, to the file named by KESTRO_TRACE.  The link
// wraps RecordIo::write and RecordIo::write_list, so the program's code is
// the packaged one; the log lets replay.c write the same records through the
// legacy edit-descriptor runtime, for the whole-run comparison.
//
// Log format (host byte order): 'L' u32 length, text (a layout, at its first use);
// 'W' u32 layout number, u32 item count, then per item 'i' i32, 'r' f32 or
// 't' u32 length and bytes; 'E' (empty list-directed record); 'T' u32
// length, bytes (list-directed record of one text).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "io/record_io.h"
#include "model/units.h"

using kestro::Layout;
using kestro::OutItem;
using kestro::RecordIo;

extern "C" {
void __real__ZN6kestro8RecordIo5writeEiRKNS_6LayoutESt4spanIKNS_7OutItemELm18446744073709551615EE(
    RecordIo*, int, const Layout&, std::span<const OutItem>);
void __real__ZN6kestro8RecordIo10write_listEi(RecordIo*, int);
void __real__ZN6kestro8RecordIo10write_listEiSt17basic_string_viewIcSt11char_traitsIcEE(
    RecordIo*, int, std::string_view);
}

namespace {

std::FILE* trace() {
  static std::FILE* f = [] {
    const char* path = std::getenv("KESTRO_TRACE");
    return path != nullptr ? std::fopen(path, "wb") : nullptr;
  }();
  return f;
}

void put_u32(std::FILE* f, std::uint32_t v) { std::fwrite(&v, sizeof v, 1, f); }

std::uint32_t layout_number(std::FILE* f, const Layout& layout) {
  // By text: a layout built at run time may reuse the address of another.
  static std::map<std::string, std::uint32_t, std::less<>> numbers;
  const auto [it, fresh] =
      numbers.try_emplace(layout.text(), static_cast<std::uint32_t>(numbers.size()));
  if (fresh) {
    std::fputc('L', f);
    put_u32(f, static_cast<std::uint32_t>(layout.text().size()));
    std::fwrite(layout.text().data(), 1, layout.text().size(), f);
  }
  return it->second;
}

}  // namespace

extern "C" {

void __wrap__ZN6kestro8RecordIo5writeEiRKNS_6LayoutESt4spanIKNS_7OutItemELm18446744073709551615EE(
    RecordIo* io, int unit, const Layout& layout, std::span<const OutItem> items) {
  std::FILE* f = trace();
  if (f != nullptr && unit == kestro::UNIT_REPORT) {
    const std::uint32_t number = layout_number(f, layout);
    std::fputc('W', f);
    put_u32(f, number);
    put_u32(f, static_cast<std::uint32_t>(items.size()));
    for (const OutItem& item : items) {
      switch (item.kind) {
        case kestro::ItemKind::kInt:
          std::fputc('i', f);
          std::fwrite(&item.int_value, sizeof item.int_value, 1, f);
          break;
        case kestro::ItemKind::kReal:
          std::fputc('r', f);
          std::fwrite(&item.real_value, sizeof item.real_value, 1, f);
          break;
        case kestro::ItemKind::kText:
          std::fputc('t', f);
          put_u32(f, static_cast<std::uint32_t>(item.text.size()));
          std::fwrite(item.text.data(), 1, item.text.size(), f);
          break;
      }
    }
  }
  __real__ZN6kestro8RecordIo5writeEiRKNS_6LayoutESt4spanIKNS_7OutItemELm18446744073709551615EE(
      io, unit, layout, items);
}

void __wrap__ZN6kestro8RecordIo10write_listEi(RecordIo* io, int unit) {
  std::FILE* f = trace();
  if (f != nullptr && unit == kestro::UNIT_REPORT) std::fputc('E', f);
  __real__ZN6kestro8RecordIo10write_listEi(io, unit);
}

void __wrap__ZN6kestro8RecordIo10write_listEiSt17basic_string_viewIcSt11char_traitsIcEE(
    RecordIo* io, int unit, std::string_view text) {
  std::FILE* f = trace();
  if (f != nullptr && unit == kestro::UNIT_REPORT) {
    std::fputc('T', f);
    put_u32(f, static_cast<std::uint32_t>(text.size()));
    std::fwrite(text.data(), 1, text.size(), f);
  }
  __real__ZN6kestro8RecordIo10write_listEiSt17basic_string_viewIcSt11char_traitsIcEE(io, unit,
                                                                                     text);
}

}  // extern "C"
