// What the fuzz targets of whole runs (fuzz_run, fuzz_batch) share: a fresh
// directory for each run, its files read and written whole, a broken
// property reported with its detail, and what a report looks like at its
// two ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

namespace kestro_fuzz {

namespace fs = std::filesystem;

[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "property broken: %s\n%s\n", what, detail.c_str());
  std::abort();
}

inline std::string read_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A directory of its own under the system's temporary one, named `prefix`
// and a random number.
inline fs::path fresh_directory(std::string_view prefix) {
  static std::mt19937_64 rng{std::random_device{}()};
  for (;;) {
    fs::path p = fs::temp_directory_path() / (std::string(prefix) + std::to_string(rng()));
    if (fs::create_directory(p)) return p;
  }
}

inline constexpr std::string_view kBannerStart =
    "\n\n\n\n\n\n                               PROGRAMA  \"KESTRO\"\n";
inline constexpr std::string_view kTrailer =
    "FIN DEL CASO\n                               ----------------\n";
inline constexpr std::string_view kNoSolution = "NO HAY RESULTADOS";

// Whether a report ends with the trailer of its last fault, or with the
// message of a last fault without a finite solution in place of its results.
inline bool ends_with_its_last_fault(const std::string& report) {
  const bool trailer = report.size() >= kTrailer.size() &&
                       report.compare(report.size() - kTrailer.size(), kTrailer.size(),
                                      kTrailer) == 0;
  const std::size_t last = report.rfind('\n', report.size() >= 2 ? report.size() - 2 : 0);
  const bool no_solution =
      report.find(kNoSolution, last == std::string::npos ? 0 : last) != std::string::npos;
  return trailer || no_solution;
}

}  // namespace kestro_fuzz
