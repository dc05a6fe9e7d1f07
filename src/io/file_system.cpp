/*
 * Joins file names to the run's folder and probes paths; a probe that fails answers false.
 */
#include "io/file_system.h"

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kestro {

std::string Folder::path_of(std::string_view file_name) const {
  if (directory_.empty() || std::filesystem::path(file_name).is_absolute()) {
    return std::string(file_name);
  }
  std::string path = directory_;
  path += '/';
  path += file_name;
  return path;
}

bool Folder::exists(std::string_view file_name) const {
  std::error_code ec;
  // An empty name would otherwise become the folder's own path, such as "data/", and be found.
  return !file_name.empty() && std::filesystem::exists(path_of(file_name), ec);
}

// Neither open passes a create flag, so a missing file gives false and is not made.
bool can_write(const std::string& path) {
#ifdef _WIN32
  const int fd = _open(path.c_str(), _O_WRONLY | _O_BINARY);
  if (fd < 0) return false;
  _close(fd);
#else
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  ::close(fd);
#endif
  return true;
}

bool is_plain_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace kestro
