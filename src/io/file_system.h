// Queries of the file system: where the files of a run are looked for, and
// what is found there.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace kestro {

// The folder in which the files of a run are looked for.
class Folder {
 public:
  // `directory` empty: the current directory.
  explicit Folder(std::string directory) : directory_(std::move(directory)) {}

  // The path of the file named `file_name` here (a path from the root is
  // its own).
  std::string path_of(std::string_view file_name) const;
  // Whether anything of that name exists (a file, a folder, a device).
  bool exists(std::string_view file_name) const;

 private:
  std::string directory_;
};

// Whether `path` is a plain file (not a folder, a device or a pipe).
bool is_plain_file(const std::string& path);
// Whether an existing file may be written, as opening it for writing tells
// (without changing a byte of it).
bool can_write(const std::string& path);

}  // namespace kestro
