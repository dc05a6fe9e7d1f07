#include "batch/staged_output.h"

#include <atomic>
#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define KESTRO_GETPID _getpid
#else
#include <unistd.h>
#define KESTRO_GETPID getpid
#endif

namespace kestro {

namespace fs = std::filesystem;

namespace {

// A name of the target's folder that says what the file is, and that no
// other run (another process, another output of this one) uses.
fs::path temporary_beside(const fs::path& target) {
  static std::atomic<unsigned> serial{0};
  const std::string suffix = ".kestro-parcial-" + std::to_string(KESTRO_GETPID()) + "-" +
                             std::to_string(serial.fetch_add(1));
  return target.parent_path() / (target.filename().string() + suffix);
}

}  // namespace

StagedOutput::StagedOutput(const std::string& directory, const std::string& target) {
  fs::path path(target);
  if (!directory.empty() && path.is_relative()) path = fs::path(directory) / path;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A device or a pipe takes what is written as it comes.
    in_place_ = true;
    target_ = path;
    write_path_ = path;
    return;
  }
  // A link is followed: the file it names is the one replaced, and the link
  // stays a link.
  target_ = path;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (!ec) target_ = resolved;
  }
  write_path_ = temporary_beside(target_);
}

StagedOutput::~StagedOutput() { discard(); }

bool StagedOutput::keep() {
  if (settled_) return true;
  settled_ = true;
  if (in_place_) return true;
  std::error_code ec;
  // The file keeps the permissions of the one it replaces.
  const fs::file_status old = fs::status(target_, ec);
  if (!ec && fs::is_regular_file(old)) fs::permissions(write_path_, old.permissions(), ec);
  fs::rename(write_path_, target_, ec);
  if (!ec) return true;
  errno = ec.value();
  fs::remove(write_path_, ec);
  return false;
}

void StagedOutput::discard() noexcept {
  if (settled_) return;
  settled_ = true;
  if (in_place_) return;
  std::error_code ec;
  fs::remove(write_path_, ec);
}

}  // namespace kestro
