#include "study/report_lock.h"

#include <cerrno>
#include <system_error>

#include "study/run_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestro {

namespace fs = std::filesystem;

fs::path lock_file_of(const fs::path& report) {
  const fs::path place = place_of(report);
  return place.parent_path() / (place.filename().string() + ".kestro-bloqueo");
}

ReportLock::~ReportLock() { release(); }

#ifdef _WIN32

ReportLock::Outcome ReportLock::take(const fs::path& report) {
  release();
  const fs::path path = lock_file_of(report);
  // A file opened with no sharing is the lock: a second opening fails until
  // the first handle is closed, and the system removes the file then, even
  // when the process is killed.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION ? Outcome::kBusy : Outcome::kUnlockable;
  }
  handle_ = h;
  lock_path_ = path;
  return Outcome::kTaken;
}

void ReportLock::release() noexcept {
  if (handle_ == nullptr) return;
  CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  lock_path_.clear();
}

#else

ReportLock::Outcome ReportLock::take(const fs::path& report) {
  release();
  const fs::path path = lock_file_of(report);
  // The file that is locked must still be the one of that name: a run that
  // ends removes its lock file, and a run that opened it just before would
  // otherwise hold the lock of a file nobody else can find.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return Outcome::kUnlockable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? Outcome::kBusy : Outcome::kUnlockable;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      lock_path_ = path;
      return Outcome::kTaken;
    }
    ::close(fd);
  }
  return Outcome::kUnlockable;
}

void ReportLock::release() noexcept {
  if (fd_ < 0) return;
  // Removed while still held, so that no run takes a lock on it in between.
  std::error_code ec;
  fs::remove(lock_path_, ec);
  ::close(fd_);
  fd_ = -1;
  lock_path_.clear();
}

#endif

}  // namespace kestro
