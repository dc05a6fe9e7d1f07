/*
 * Gives tests scratch directories, byte-exact file access and two ways to run the program. Both
 * runs return the same status, screen and errors, so a test can compare them: one calls run_kestro
 * on string streams, the other goes through the shell, passing its streams through hidden files in
 * the run's directory.
 */
#include "test_support.h"

#include <sys/wait.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "dialogue/dialogue_run.h"

namespace kestro::testing {

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() / ("kestro-test-" + std::to_string(rd()));
    // False means the name already exists, so another is drawn; other failures throw.
    if (fs::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  // The error_code overloads keep cleanup from throwing out of the destructor, which would
  // terminate the test run.
  std::error_code ec;
  // A test may have made the folder read-only.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string read_file(const fs::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

RunResult run_in_process(std::string_view answers, const fs::path& dir) {
  std::istringstream keyboard{std::string(answers)};
  std::ostringstream screen;
  std::ostringstream errors;
  RunResult r;
  r.status = run_kestro(keyboard, screen, errors, false, dir.string());
  r.screen = screen.str();
  r.errors = errors.str();
  return r;
}

RunResult run_binary(std::string_view answers, const fs::path& dir) {
  const fs::path in = dir / ".answers.in";
  const fs::path out = dir / ".screen.out";
  const fs::path err = dir / ".errors.out";
  write_file(in, answers);
  // The shell opens the redirections after the cd, so a relative `dir` would resolve against
  // itself; pass an absolute path. A run cut off at 60 seconds gives status 124.
  const std::string cmd = "cd '" + dir.string() + "' && timeout 60 '" KESTRO_BINARY "' < '" +
                          in.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.screen = read_file(out);
  r.errors = read_file(err);
  fs::remove(in);
  fs::remove(out);
  fs::remove(err);
  return r;
}

fs::path source_dir() { return fs::path(KESTRO_SOURCE_DIR); }

bool running_as_root() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() == 0;
#endif
}

std::string as_unprivileged_user() {
  // The trailing space in each prefix lets a command be appended directly.
  if (!running_as_root()) return {};
  if (std::system("command -v setpriv > /dev/null 2>&1") == 0) {
    return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  if (std::system("command -v runuser > /dev/null 2>&1") == 0) return "runuser -u nobody -- ";
  return {};
}

}  // namespace kestro::testing
