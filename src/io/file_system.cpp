#include "io/file_system.h"

#include <filesystem>
#include <system_error>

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
  return !file_name.empty() && std::filesystem::exists(path_of(file_name), ec);
}

bool is_plain_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace kestro
