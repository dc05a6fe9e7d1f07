// Every float through the CSV's nine-digit conversion and through the
// library's, compared byte for byte: all 2^32 bit patterns (both zeros,
// the subnormals, NaNs and infinities included), shared among threads.
// Minutes of work on a few cores, so it is a program of its own, run by
// the "exhaustive" CTest label rather than among the unit tests.
//
//   kestro_nine_digit_check [THREADS]   (default: the machine's cores, at most 8)
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "batch/csv_number.h"

namespace {

constexpr std::uint64_t kAll = std::uint64_t{1} << 32;
constexpr std::uint64_t kSlice = std::uint64_t{1} << 24;  // patterns a thread takes at a time

std::atomic<std::uint64_t> next_slice{0};
std::atomic<std::uint64_t> differences{0};
std::mutex report;

void check_slices() {
  char fast[kestro::kNineDigitRoom];
  char library[kestro::kNineDigitRoom];
  for (;;) {
    const std::uint64_t first = next_slice.fetch_add(kSlice);
    if (first >= kAll) return;
    for (std::uint64_t b = first; b < first + kSlice; ++b) {
      float value;
      const auto bits = static_cast<std::uint32_t>(b);
      std::memcpy(&value, &bits, sizeof value);
      const char* const fast_end = kestro::nine_digit_text(fast, value);
      const char* const library_end = kestro::nine_digit_text_of_library(library, value);
      const auto n = static_cast<std::size_t>(fast_end - fast);
      const bool same = n == static_cast<std::size_t>(library_end - library) &&
                        std::memcmp(fast, library, n) == 0;
      if (same) {
        continue;
      }
      if (differences.fetch_add(1) < 20) {
        const std::lock_guard<std::mutex> lock(report);
        std::printf("0x%08x: %.*s, the library %.*s\n", static_cast<unsigned>(bits),
                    static_cast<int>(n), fast, static_cast<int>(library_end - library), library);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  if (argc > 1) threads = static_cast<unsigned>(std::max(1L, std::strtol(argv[1], nullptr, 10)));
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) workers.emplace_back(check_slices);
  for (std::thread& w : workers) w.join();
  const std::uint64_t found = differences.load();
  std::printf("%llu floats checked on %u threads: %llu differ\n",
              static_cast<unsigned long long>(kAll), threads,
              static_cast<unsigned long long>(found));
  return found == 0 ? 0 : 1;
}
