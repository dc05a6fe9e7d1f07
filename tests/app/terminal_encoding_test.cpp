// The screen speaks the terminal's encoding, the report stays code page 850.
//
// The program's texts and the case files are code page 850.  On a terminal
// whose locale expects UTF-8 the screen gets them converted; through a pipe
// or into a file the screen bytes are exactly code page 850, and the report
// always is.  The built program is run under a pseudo-terminal and through a
// pipe, with the example case accepted up to its header (the header block is
// where the program's own accented letters are).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/code_page.h"
#include "study/program_io.h"
#include "test_support.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#define KESTRO_HAVE_PTY 1
extern char** environ;
#endif

namespace kestro::testing {
namespace {

// Header accepted, lines rejected: the report then holds the system-elements
// block with its three accented letters, and the run ends at status 0.
constexpr std::string_view kAnswers = "EJEMPLO\ns\nn\n";

// A title with code page 850 letters of its own: A with acute (0xB5), N with
// tilde (0xA5), o with acute (0xA2).
constexpr std::string_view kTitle = "RED DE PRUEBA: \xB5REA NORTE, CA\xA5" "ADA, TENSI\xA2N NOMINAL";

void write_case(const fs::path& dir) {
  std::string text = read_file(source_dir() / "tests" / "golden" / "ejemplo" / "EJEMPLO.CCC");
  text.replace(0, text.find('\n'), kTitle);
  write_file(dir / "EJEMPLO.CCC", text);
}

std::string as_utf8(std::string_view cp850) {
  std::string out;
  append_cp850_as_utf8(out, cp850);
  return out;
}

bool has_upper_bytes(std::string_view text) {
  for (const char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x80) return true;
  }
  return false;
}

// The lines of the header block as code page 850 bytes, with the title.
const std::vector<std::string> kCp850Lines = {
    "     N\xA3mero de Barras .............. =  3",
    "     N\xA3mero de L\xA1neas .............. =  1",
    "     Tensi\xA2n de prefalla (PU) ...... = 1.00",
    "     " + std::string(kTitle),
};

// The screen of the same run made in-process with no conversion: the
// bytes that a pipe must carry.
std::string cp850_screen() {
  TempDir dir;
  write_case(dir.path());
  return run_in_process(kAnswers, dir.path()).screen;
}

TEST(ScreenEncoding, RecordIoConvertsTheScreenOnlyWhenAsked) {
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8 screen" : "code page 850 screen");
    TempDir dir;
    std::istringstream keyboard;
    std::ostringstream screen;
    {
      ProgramIo io(keyboard, screen, utf8, dir.path().string());
      io.open_new(UNIT_REPORT, "R.SAL");
      const Layout record("(T3,'Tensi\xA2n',I3)");
      const Layout prompt("(T3,'N\xA3mero? ',$)");
      for (const int unit : {UNIT_SCREEN, UNIT_REPORT}) {
        io.write(unit, record, {out(std::int32_t{7})});
        io.write_list(unit, "L\xA1nea");
        io.write(unit, prompt);
      }
      io.close(UNIT_REPORT);
      io.flush_screen();
    }
    const std::string cp850 = "  Tensi\xA2n  7\n L\xA1nea\n  N\xA3mero? ";
    EXPECT_EQ(screen.str(), utf8 ? as_utf8(cp850) : cp850);
    EXPECT_EQ(read_file(dir / "R.SAL"), cp850);
  }
}

#ifdef KESTRO_HAVE_PTY

struct TerminalRun {
  bool have_terminal = true;  // false where the system offers no pseudo-terminal
  int status = -1;
  std::string screen;
};

// Runs the built program with its standard output on a pseudo-terminal
// (output post-processing off, so the bytes arrive as written), standard
// input from `answers`, files in `dir` and LC_ALL set to `lc_all`.
TerminalRun run_on_terminal(const fs::path& dir, std::string_view answers, const char* lc_all) {
  TerminalRun run;
  const fs::path input = dir / ".answers.in";
  write_file(input, answers);

  // The child's environment, prepared before the fork: the caller's, with
  // the locale variables replaced by LC_ALL alone.
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view v(*e);
    if (v.rfind("LC_", 0) == 0 || v.rfind("LANG=", 0) == 0 || v.rfind("LANGUAGE=", 0) == 0) {
      continue;
    }
    env_text.emplace_back(v);
  }
  env_text.push_back(std::string("LC_ALL=") + lc_all);
  std::vector<char*> envp;
  for (std::string& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);
  const std::string binary = KESTRO_BINARY;
  const std::string directory = dir.string();
  const std::string input_name = input.string();

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    if (master >= 0) close(master);
    run.have_terminal = false;
    return run;
  }
  const char* slave_name = ptsname(master);
  const int slave = slave_name != nullptr ? open(slave_name, O_RDWR | O_NOCTTY) : -1;
  if (slave < 0) {
    ADD_FAILURE() << "cannot open the terminal side: " << std::strerror(errno);
    close(master);
    return run;
  }
  termios mode{};
  tcgetattr(slave, &mode);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(slave, TCSANOW, &mode);

  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int in = open(input_name.c_str(), O_RDONLY);
    const int null = open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0 || dup2(in, 0) < 0 || dup2(slave, 1) < 0 || dup2(null, 2) < 0 ||
        chdir(directory.c_str()) != 0) {
      _exit(126);
    }
    close(master);
    if (in > 2) close(in);
    if (null > 2) close(null);
    if (slave > 2) close(slave);
    execle(binary.c_str(), "kestro", static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }

  // The parent keeps its end of the terminal open, so that what the child
  // wrote stays readable after it has gone; it reads until the child has
  // exited and nothing is left.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int raw = 0;
  bool exited = false;
  char buffer[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    poll(&p, 1, 50);
    for (;;) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      run.screen.append(buffer, static_cast<std::size_t>(n));
    }
    if (exited) break;
    if (pid > 0 && waitpid(pid, &raw, WNOHANG) == pid) {
      exited = true;  // one more pass drains what is left
      continue;
    }
    if (pid < 0 || std::chrono::steady_clock::now() > deadline) {
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
      }
      ADD_FAILURE() << "the run on the terminal did not end";
      break;
    }
  }
  close(slave);
  close(master);
  fs::remove(input);
  run.status = exited && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

struct LocaleCase {
  const char* lc_all;
  bool utf8;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << "LC_ALL=" << c.lc_all; }

class TerminalLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(TerminalLocale, ScreenFollowsTheLocaleAndTheReportStaysCodePage850) {
  const LocaleCase c = GetParam();
  TempDir dir;
  write_case(dir.path());
  const TerminalRun run = run_on_terminal(dir.path(), kAnswers, c.lc_all);
  if (!run.have_terminal) GTEST_SKIP() << "no pseudo-terminal on this system";
  ASSERT_EQ(run.status, 0);

  const std::string cp850 = cp850_screen();
  EXPECT_EQ(run.screen, c.utf8 ? as_utf8(cp850) : cp850);
  for (const std::string& line : kCp850Lines) {
    EXPECT_NE(run.screen.find(c.utf8 ? as_utf8(line) : line), std::string::npos) << line;
  }

  const std::string report = read_file(dir / "EJEMPLO.SAL");
  for (const std::string& line : kCp850Lines) {
    EXPECT_NE(report.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(report.find("\xC3"), std::string::npos) << "UTF-8 in the report";
}

INSTANTIATE_TEST_SUITE_P(
    Locales, TerminalLocale,
    ::testing::Values(LocaleCase{"C.UTF-8", true},
                      // A UTF-8 locale that this machine has not installed:
                      // the terminal still expects UTF-8.
                      LocaleCase{"xx_YY.utf8", true},
                      LocaleCase{"C", false},
                      LocaleCase{"POSIX", false}));

TEST(ScreenEncoding, APipeCarriesExactlyCodePage850) {
  TempDir dir;
  write_case(dir.path());
  write_file(dir / "answers", kAnswers);
  // A UTF-8 locale, but standard output is a pipe: no conversion.
  const std::string command = "cd '" + dir.path().string() + "' && LC_ALL=C.UTF-8 '" KESTRO_BINARY
                              "' < answers 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string screen;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) screen.append(buffer, n);
  const int raw = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);

  EXPECT_EQ(screen, cp850_screen());
  for (const std::string& line : kCp850Lines) {
    EXPECT_NE(screen.find(line), std::string::npos) << line;
  }
  EXPECT_TRUE(has_upper_bytes(screen));
  EXPECT_EQ(screen.find("\xC3"), std::string::npos) << "UTF-8 on a pipe";
}

#endif  // KESTRO_HAVE_PTY

}  // namespace
}  // namespace kestro::testing
