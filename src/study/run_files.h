// The files a run reads and writes, checked against one another before
// anything is opened for writing: an output that is an input would be
// wiped, and two outputs that are one file would mix their texts.  Files
// are compared by what the run will open (the names it forms, cut and
// trimmed as it forms them) and by identity (the same device and file,
// links followed), and an output that does not exist yet by the place
// its name leads to.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace kestro {

struct RunFile {
  std::string role;             // how a message names it first: "--csv", "el informe"
  std::string of;               // and after "es el archivo 'NAME'": "del caso", "de fallas"
  std::string name;             // as the user knows it (UTF-8)
  std::filesystem::path path;   // what the run opens
  bool output;
};

// The place `p` leads to: every link followed (a link whose target does not
// exist leads to that target), then made absolute and normal.
std::filesystem::path place_of(std::filesystem::path p);

// Whether two paths lead to one file: the same file when both exist, the
// same place once every link is followed when either does not.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// The message for the first output that is an input or another output
// (naming both), nothing when every file is a file of its own.  A device
// that takes anything (/dev/null) may be named by several outputs.
std::optional<std::string> file_clash(std::span<const RunFile> files);

}  // namespace kestro
