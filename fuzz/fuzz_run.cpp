// A whole run, in-process, with an arbitrary case file and an arbitrary
// stream of keyboard answers.
//
// Input: the case file, then a line "%%", then the answers (without that
// line, everything is the case file and the keyboard is empty).  The first
// answer is the case name: the case file is placed in a fresh directory
// under the name the program will look for (a '/' or '\' typed in the name
// becomes '_' so that no run reaches outside its directory); an empty case
// part leaves the file missing.  An older report of the same name, 64 KiB
// of a byte that neither part holds, is there before the run.  Inputs of
// odd length show the screen in UTF-8.  The answer stream is capped, so
// every run must end by the end of the keyboard input; a run that keeps
// going without reading is a hang that the -timeout option reports.
//
// After the run:
//   - the status is 0 or 3 with nothing on standard error, or 1 with one
//     diagnostic line "kestro: ...";
//   - an orderly end leaves the closing message or the interrupted-run
//     message as the last screen line, and after the closing message the
//     report ends with the trailer of the last fault (or the message of a
//     last fault without a finite solution); a case that could
//     not be computed (status 3) ends with the interrupted-run message;
//   - a report that the run created begins with the banner and holds no
//     byte of the older report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "dialogue/dialogue_run.h"
#include "whole_run_support.h"

namespace {

namespace fs = std::filesystem;
using kestro_fuzz::fail;
using kestro_fuzz::kBannerStart;
using kestro_fuzz::read_file;
using kestro_fuzz::write_file;

constexpr std::size_t kMaxAnswers = 4096;
constexpr std::size_t kOldReportSize = 1 << 16;

// The case name as the program derives it from the first answer line: the
// first 80 characters, without trailing blanks; empty when it is rejected.
bool case_name_of(std::string_view answers, std::string& name) {
  std::string_view line = answers.substr(0, answers.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = line.substr(0, 80);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  if (line.size() > 30) return false;
  name.assign(line);
  return true;
}

// A byte that the program never writes of its own (not ASCII, not one of
// its three accented letters) and that neither part of the input holds.
int absent_byte(std::string_view a, std::string_view b) {
  bool seen[256] = {};
  for (char c : a) seen[static_cast<unsigned char>(c)] = true;
  for (char c : b) seen[static_cast<unsigned char>(c)] = true;
  for (int v = 0x80; v < 0x100; ++v) {
    if (v == 0xA1 || v == 0xA2 || v == 0xA3) continue;
    if (!seen[v]) return v;
  }
  return -1;
}

constexpr std::string_view kInterrupted = "Corrida interrumpida por error en los datos\n";
constexpr std::string_view kClosing = " Observe los resultados en el archivo ";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view case_file = input;
  std::string answers;
  if (input.substr(0, 3) == "%%\n") {
    case_file = {};
    answers.assign(input.substr(3));
  } else if (const std::size_t at = input.find("\n%%\n"); at != std::string_view::npos) {
    case_file = input.substr(0, at + 1);
    answers.assign(input.substr(at + 4));
  }
  if (answers.size() > kMaxAnswers) answers.resize(kMaxAnswers);
  for (std::size_t i = 0; i < answers.size() && answers[i] != '\n'; ++i) {
    if (answers[i] == '/' || answers[i] == '\\') answers[i] = '_';
  }

  const fs::path dir = kestro_fuzz::fresh_directory("kestro-fuzz-");
  std::string name;
  const bool accepted = case_name_of(answers, name);
  const bool plain_name = accepted && name.find('\0') == std::string::npos;
  const int filler = absent_byte(case_file, answers);
  const std::string old_report(kOldReportSize, static_cast<char>(filler < 0 ? 0x80 : filler));
  if (plain_name && !case_file.empty()) write_file(dir / (name + ".CCC"), case_file);
  if (plain_name) write_file(dir / (name + ".SAL"), old_report);

  std::istringstream keyboard(answers);
  std::ostringstream screen;
  std::ostringstream errors;
  const int status = kestro::run_kestro(keyboard, screen, errors, (size & 1) != 0, dir.string());
  const std::string shown = screen.str();
  // A diagnostic starts a line of its own: after a prompt left open it
  // starts with a line end.  A case file that cannot be read is explained
  // in one line of its own before anything else, once for every name tried.
  std::string diagnostic = errors.str();
  if (!diagnostic.empty() && diagnostic.front() == '\n') diagnostic.erase(0, 1);
  // A missing case file is asked for again, so there is one note for each
  // name that was typed and not found.
  std::string note;
  for (bool found = true; found;) {
    found = false;
    for (const char* about : {"kestro: no se encontro el archivo de datos ",
                              "kestro: el archivo de datos "}) {
      if (diagnostic.rfind(about, 0) == 0 && diagnostic.find('\n') != std::string::npos) {
        note = diagnostic.substr(0, diagnostic.find('\n') + 1);
        diagnostic.erase(0, note.size());
        if (!diagnostic.empty() && diagnostic.front() == '\n') diagnostic.erase(0, 1);
        found = true;
      }
    }
  }
  if (!note.empty() && shown.find("*** EL ARCHIVO DE DATOS NO EXISTE ***") == std::string::npos) {
    fail("a note on the case file without its message", note);
  }

  if (status == 0 || status == 3) {
    if (!diagnostic.empty()) fail("orderly end with a diagnostic", diagnostic);
    const bool interrupted =
        shown.size() >= kInterrupted.size() &&
        shown.compare(shown.size() - kInterrupted.size(), kInterrupted.size(), kInterrupted) == 0;
    const std::size_t last_line = shown.rfind('\n', shown.size() >= 2 ? shown.size() - 2 : 0);
    const bool closed =
        shown.find(kClosing, last_line == std::string::npos ? 0 : last_line) != std::string::npos;
    if (!interrupted && !closed) fail("orderly end without its closing message");
    if (status == 3 && !interrupted) fail("case not computed without the interrupted-run message");
    // The closing message follows the results of the last fault, so the
    // report then ends with the trailer of that fault.
    if (closed && plain_name) {
      const std::string report = read_file(dir / (name + ".SAL"));
      if (!kestro_fuzz::ends_with_its_last_fault(report)) {
        fail("closing message without a complete report");
      }
    }
  } else if (status == 1) {
    if (diagnostic.rfind("kestro: ", 0) != 0 || diagnostic.back() != '\n' ||
        diagnostic.find('\n') != diagnostic.size() - 1) {
      fail("error end without one diagnostic line", diagnostic);
    }
  } else {
    fail("exit status neither 0, 1 nor 3");
  }

  if (plain_name) {
    const std::string report = read_file(dir / (name + ".SAL"));
    if (report != old_report) {
      if (report.compare(0, kBannerStart.size(), kBannerStart) != 0) {
        fail("report does not begin with the banner");
      }
      if (filler >= 0 && report.find(static_cast<char>(filler)) != std::string::npos) {
        fail("report keeps bytes of the older report");
      }
    } else if (shown.find("ARCHIVO FUENTE ....... =") != std::string::npos) {
      fail("case listed but the older report left in place");
    }
  }

  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
