/*
 * Finds whether two names lead to one file, and words the clash when at least one of them is
 * written. Identity decides while both files exist; otherwise the resolved places are compared,
 * which also matches an output not created yet.
 */
#include "study/run_files.h"

#include <system_error>

namespace kestro {

namespace fs = std::filesystem;

fs::path place_of(fs::path p) {
  std::error_code ec;
  // The hop limit ends a cycle of links.
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative target counts from the link's own folder: /a/x pointing to b gives /a/b.
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  const fs::path whole = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? p.lexically_normal() : whole;
}

namespace {

bool is_sink(const fs::path& p) {
  std::error_code ec;
  return fs::is_character_file(p, ec);
}

}  // namespace

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    // A comparison that fails counts as different files.
    const bool same = fs::equivalent(a, b, ec);
    return !ec && same;
  }
  return place_of(a) == place_of(b);
}

std::optional<std::string> file_clash(std::span<const RunFile> files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const RunFile& a = files[j];
      const RunFile& b = files[i];
      if (!a.output && !b.output) continue;
      // Testing one path is enough, since a pair of different files is no clash anyway.
      if (a.output && b.output && is_sink(a.path)) continue;
      if (!same_file(a.path, b.path)) continue;
      const RunFile& out = b.output ? b : a;
      const RunFile& other = b.output ? a : b;
      return out.role + " '" + out.name + "' es el archivo '" + other.name + "' " + other.of +
             (other.output ? ": los dos textos se mezclarían" : ": se borraría lo que tiene");
    }
  }
  return std::nullopt;
}

}  // namespace kestro
