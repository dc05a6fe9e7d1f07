// Helpers shared by the tests: temporary directories, files, and whole runs
// of the program, in-process or through the built binary.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestro::testing {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed when
// the object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(std::string_view name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, std::string_view bytes);

struct RunResult {
  int status = -1;
  std::string screen;
  std::string errors;
};

// The whole program driven in-process: keyboard from `answers`, files in `dir`.
RunResult run_in_process(std::string_view answers, const fs::path& dir);
// The built program (build/kestro) run in `dir` with `answers` piped in.
RunResult run_binary(std::string_view answers, const fs::path& dir);

// Whether the tests run as the superuser, whom permissions do not stop.
bool running_as_root();
// As root, the prefix of a command that runs it as the unprivileged user
// 65534 ("nobody"), so that read-only files stop it: "" for another user,
// or where there is no way to drop the rights.
std::string as_unprivileged_user();

// Folder of the committed test fixtures (tests/golden and friends).
fs::path source_dir();

}  // namespace kestro::testing
