// The advisory lock that keeps two runs from writing one report at the same
// time: a dialogue and a batch study, or two of either, on one case.  The
// lock is a small file beside the report, named after it, held locked for
// the whole run and removed at its end; a run killed outright leaves the
// file, which the next run takes over (the lock itself dies with the
// process).
#pragma once

#include <filesystem>

namespace kestro {

class ReportLock {
 public:
  ReportLock() = default;
  ~ReportLock();
  ReportLock(const ReportLock&) = delete;
  ReportLock& operator=(const ReportLock&) = delete;

  enum class Outcome {
    kTaken,       // this run holds the lock
    kBusy,        // another run holds it
    kUnlockable,  // no lock can be made there (a folder that takes no new file): the run goes on
  };
  // Takes the lock of the report at `report` (links followed).
  Outcome take(const std::filesystem::path& report);
  // Releases the lock, if held.
  void release() noexcept;

 private:
  std::filesystem::path lock_path_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// The name of the lock file of a report.
std::filesystem::path lock_file_of(const std::filesystem::path& report);

}  // namespace kestro
