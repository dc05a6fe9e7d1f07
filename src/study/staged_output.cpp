#include "study/staged_output.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "io/file_system.h"
#include "study/interruption.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace kestro {

namespace fs = std::filesystem;

namespace {

// A name of the target's folder that says what the file is, and that no
// other run (another process, another output of this one) uses.
fs::path temporary_beside(const fs::path& target) {
  static std::atomic<unsigned> serial{0};
#ifdef _WIN32
  const int pid = _getpid();
#else
  const long pid = static_cast<long>(getpid());
#endif
  const std::string suffix =
      ".kestro-parcial-" + std::to_string(pid) + "-" + std::to_string(serial.fetch_add(1));
  return target.parent_path() / (target.filename().string() + suffix);
}

// A new file of that name, created now and closed; false (errno set) when
// the name is taken or the folder takes no new file.
bool create_new(const fs::path& path) {
#ifdef _WIN32
  const int fd = _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                        _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  _close(fd);
#else
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
  if (fd < 0) return false;
  ::close(fd);
#endif
  return true;
}

}  // namespace

StagedOutput::StagedOutput(const fs::path& target) {
  std::error_code ec;
  const fs::path path = fs::absolute(target, ec);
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

bool StagedOutput::create() {
  if (in_place_) return true;
  errno = 0;
  std::error_code ec;
  if (fs::exists(target_, ec) && !can_write(target_.string())) return false;
  // A name left by a run that was killed is taken: try the next.
  for (int attempt = 0; attempt < 16; ++attempt) {
    if (create_new(write_path_)) {
      created_ = true;
      register_partial_file(write_path_);
      return true;
    }
    if (errno != EEXIST) return false;
    write_path_ = temporary_beside(target_);
  }
  return false;
}

bool StagedOutput::keep() {
  if (settled_) return true;
  settled_ = true;
  if (!created_) return true;
  std::error_code ec;
  // The file keeps the permissions of the one it replaces.
  const fs::file_status old = fs::status(target_, ec);
  if (!ec && fs::is_regular_file(old)) fs::permissions(write_path_, old.permissions(), ec);
  fs::rename(write_path_, target_, ec);
  unregister_partial_file(write_path_);
  if (!ec) return true;
  errno = ec.value();
  fs::remove(write_path_, ec);
  return false;
}

bool StagedOutput::write_and_keep(std::string_view text) {
  errno = 0;
  std::ofstream file(write_path_, std::ios::binary | std::ios::out | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) {
    if (errno == 0) errno = EIO;
    discard();
    return false;
  }
  return keep();
}

void StagedOutput::discard() noexcept {
  if (settled_) return;
  settled_ = true;
  if (!created_) return;
  std::error_code ec;
  fs::remove(write_path_, ec);
  unregister_partial_file(write_path_);
}

}  // namespace kestro
