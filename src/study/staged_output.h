// An output file of a batch study that appears whole or not at all: it is
// written under a temporary name in the target's folder and renamed over
// the target only when the study keeps it, so that a study that stops
// leaves the older file as it was.  A target that is no plain file (a
// device such as /dev/null, a named pipe) cannot be replaced: it is written
// in place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestro {

class StagedOutput {
 public:
  // The output `target`; nothing is created yet.
  explicit StagedOutput(const std::filesystem::path& target);
  ~StagedOutput();  // discards an output not kept
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Makes the file to write to: false (errno set) when the target is a file
  // that may not be written (as opening it for writing would tell) or when
  // its folder takes no new file.
  bool create();
  // The path to write to, from the root: the temporary file, or the target
  // itself when it is written in place.
  const std::filesystem::path& path() const { return write_path_; }
  // Whether the output goes straight to its target.
  bool in_place() const { return in_place_; }
  // The temporary file made the target; false (errno set) when it cannot be.
  bool keep();
  // `text` written whole to the file made by create(), in binary, then
  // kept; false (errno set) when it cannot be written or kept, and the
  // target then stays as it was.
  bool write_and_keep(std::string_view text);
  // The temporary file removed; the target stays as it was.
  void discard() noexcept;

 private:
  std::filesystem::path target_;      // where the output ends up, links followed
  std::filesystem::path write_path_;  // where it is written
  bool in_place_ = false;
  bool created_ = false;  // the temporary file exists and is ours
  bool settled_ = false;
};

}  // namespace kestro
