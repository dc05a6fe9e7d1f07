// Runs that stop before their end and runs that meet: a batch study killed
// at a random moment by each signal leaves its older outputs or its whole
// new ones, never a part; a signal to a dialogue that waits ends its report
// with the reason; two runs on one case never write one report at once; and
// inputs without end stop the run with a message.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace kestro::testing {
namespace {

struct Child {
  pid_t pid = -1;
};

// The built program started in `dir` with `args`, its standard streams on
// files of that folder (standard input from `input` when given).
Child start(const fs::path& dir, const std::vector<std::string>& args, const char* input = nullptr,
            const char* out = ".out", const char* err = ".err") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string in_path = input != nullptr ? (dir / input).string() : "/dev/null";
  const std::string out_path = (dir / out).string();
  const std::string err_path = (dir / err).string();
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<std::string> all = {KESTRO_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  Child c;
  EXPECT_EQ(posix_spawn(&c.pid, KESTRO_BINARY, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return c;
}

// The exit status, or 128 + the signal that ended the process.
int wait_for(const Child& c) {
  int raw = 0;
  waitpid(c.pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

std::vector<std::string> partial_files(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".kestro-") != std::string::npos) found.push_back(name);  // partial or lock
  }
  return found;
}

fs::path example(const char* name) { return source_dir() / "examples" / name; }

// A study long enough to be stopped in the middle: every fault at every bus
// of the 99-bus example, with its CSV.
const std::vector<std::string> kStudy = {"--all-buses", "--csv", "red99.csv", "RED99"};

TEST(KilledStudy, LeavesTheOlderOutputsOrTheWholeNewOnes) {
  // The outputs of the whole study, for comparison.
  TempDir reference;
  fs::copy_file(example("RED99.CCC"), reference / "RED99.CCC");
  ASSERT_EQ(wait_for(start(reference.path(), kStudy)), 0);
  const std::string whole_report = read_file(reference / "RED99.SAL");
  const std::string whole_csv = read_file(reference / "red99.csv");
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(wait_for(start(reference.path(), kStudy)), 0);
  const auto span = std::chrono::steady_clock::now() - t0;

  std::mt19937 random(20270104);
  const int signals[] = {SIGINT, SIGTERM, SIGKILL};
  int stopped = 0;
  for (const int signal : signals) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE("signal " + std::to_string(signal) + ", round " + std::to_string(round));
      TempDir dir;
      fs::copy_file(example("RED99.CCC"), dir / "RED99.CCC");
      write_file(dir / "RED99.SAL", "older report\n");
      write_file(dir / "red99.csv", "older csv\n");
      const Child c = start(dir.path(), kStudy);
      std::uniform_int_distribution<long long> when(0, std::chrono::duration_cast<std::chrono::microseconds>(span).count());
      std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
      kill(c.pid, signal);
      const int status = wait_for(c);
      const std::string report = read_file(dir / "RED99.SAL");
      const std::string csv = read_file(dir / "red99.csv");
      if (status == 0) {
        EXPECT_TRUE(report == whole_report);
        EXPECT_TRUE(csv == whole_csv);
        continue;
      }
      ++stopped;
      EXPECT_EQ(status, 128 + signal);
      EXPECT_TRUE(report == "older report\n" || report == whole_report);
      EXPECT_TRUE(csv == "older csv\n" || csv == whole_csv);
      const std::vector<std::string> left = partial_files(dir.path());
      if (signal == SIGKILL) {
        // Nothing can clean up after SIGKILL: what stays says what it is
        // (an unfinished output, or the report's lock, which died with the
        // process).
        for (const std::string& name : left) {
          EXPECT_TRUE(name.find(".kestro-parcial-") != std::string::npos ||
                      name == "RED99.SAL.kestro-bloqueo")
              << name;
        }
      } else {
        EXPECT_TRUE(left.empty()) << left.front();
        // A signal that comes before the program has started its run ends
        // it at once, with nothing to say.
        const std::string err = read_file(dir / ".err");
        EXPECT_TRUE(err.empty() || err.starts_with("kestro: corrida")) << err;
      }
    }
  }
  EXPECT_GT(stopped, 0) << "no run was stopped before its end";
}

TEST(ConcurrentStudies, EndWithTheWholeOutputOfOne) {
  TempDir reference;
  fs::copy_file(example("RED99.CCC"), reference / "RED99.CCC");
  ASSERT_EQ(wait_for(start(reference.path(), kStudy)), 0);
  const std::string whole_report = read_file(reference / "RED99.SAL");
  for (int round = 0; round < 5; ++round) {
    TempDir dir;
    fs::copy_file(example("RED99.CCC"), dir / "RED99.CCC");
    const Child a = start(dir.path(), kStudy, nullptr, ".out-a", ".err-a");
    const Child b = start(dir.path(), kStudy, nullptr, ".out-b", ".err-b");
    const int status_a = wait_for(a);
    const int status_b = wait_for(b);
    // One may find the other at work and be refused; neither mixes its
    // report into the other's.
    EXPECT_TRUE(status_a == 0 || status_a == 3) << read_file(dir / ".err-a");
    EXPECT_TRUE(status_b == 0 || status_b == 3) << read_file(dir / ".err-b");
    EXPECT_TRUE(status_a == 0 || status_b == 0);
    EXPECT_TRUE(read_file(dir / "RED99.SAL") == whole_report);
    for (const auto& [status, err] : {std::pair{status_a, ".err-a"}, std::pair{status_b, ".err-b"}}) {
      if (status == 3) {
        EXPECT_EQ(read_file(dir / err),
                  "kestro: otra corrida esta escribiendo \"RED99.SAL\": espere a que termine (o "
                  "cierre la otra ventana) y corra este caso de nuevo\n");
      }
    }
    EXPECT_TRUE(partial_files(dir.path()).empty());
  }
}

// A dialogue that waits at a prompt holds its report: a batch study of the
// same case is refused until the dialogue ends, and a signal ends the
// dialogue with the reason in its report and status 128 + the signal.
TEST(DialogueAndStudy, NeverWriteOneReportAtOnce) {
  TempDir dir;
  fs::copy_file(example("EJEMPLO.CCC"), dir / "EJEMPLO.CCC");
  ASSERT_EQ(mkfifo((dir / "answers").c_str(), 0600), 0);
  // The answers through a pipe that stays open: the dialogue waits at the
  // bus question.  Opened here for reading and writing, the pipe does not
  // wait for the program to open it.
  const int pipe = ::open((dir / "answers").c_str(), O_RDWR);
  ASSERT_GE(pipe, 0);
  const Child dialogue = start(dir.path(), {}, "answers", ".screen", ".err-dialogue");
  const std::string answers = "EJEMPLO\ns\ns\ns\ns\n";
  ASSERT_EQ(::write(pipe, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  for (int i = 0; i < 400 && read_file(dir / ".screen").find("barra a fallar") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_NE(read_file(dir / ".screen").find("barra a fallar"), std::string::npos);

  EXPECT_EQ(wait_for(start(dir.path(), {"--all-buses", "EJEMPLO"})), 3);
  EXPECT_NE(read_file(dir / ".err").find("otra corrida esta escribiendo \"EJEMPLO.SAL\""),
            std::string::npos);

  kill(dialogue.pid, SIGTERM);
  EXPECT_EQ(wait_for(dialogue), 128 + SIGTERM);
  ::close(pipe);
  const std::string report = read_file(dir / "EJEMPLO.SAL");
  EXPECT_TRUE(report.ends_with("\n     *** CORRIDA INTERRUMPIDA: SE PIDIO TERMINAR EL PROGRAMA (SIGTERM) ***\n"))
      << report.substr(report.size() > 200 ? report.size() - 200 : 0);
  EXPECT_EQ(read_file(dir / ".err-dialogue"), "\nkestro: corrida terminada a pedido (SIGTERM)\n");
  EXPECT_TRUE(partial_files(dir.path()).empty());
  // Once the dialogue has ended, the study runs.
  EXPECT_EQ(wait_for(start(dir.path(), {"--all-buses", "EJEMPLO"})), 0);
}

// Inputs without end stop the run with one line that names the input and
// the limit.
TEST(BoundedInputs, StopTheRunWithAMessage) {
  struct Row {
    const char* what;
    std::vector<std::string> args;
    std::string case_text;   // EJEMPLO.CCC, the example when empty
    std::string answers;     // the keyboard of a dialogue
    bool endless_answers;    // "s" for ever after the answers
    const char* diagnostic;
  };
  const std::string long_line(70000, '1');
  const std::vector<Row> rows = {
      {"faults file without end", {"--faults", "/dev/zero", "EJEMPLO"}, "", "", false,
       "kestro: /dev/zero: el archivo de fallas supera el maximo de 64 MiB\n"},
      {"case file line without end", {"--all-buses", "EJEMPLO"}, "TITULO\n" + long_line + "\n", "", false,
       "kestro: EJEMPLO.CCC: la linea 2 tiene mas de 65536 caracteres, el maximo que se lee\n"},
      {"answers without end", {}, "", "EJEMPLO\n", true,
       "kestro: teclado: mas de 10000000 respuestas: la corrida se detiene\n"},
      {"answer without end", {}, "", "EJEMPLO\ns\ns\ns\ns\n" + long_line + "\n", false,
       "kestro: teclado: la linea 6 tiene mas de 65536 caracteres, el maximo que se lee "
       "(respuesta a \"Ingrese el NOMBRE de la barra a fallar:\")\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    if (row.case_text.empty()) {
      fs::copy_file(example("EJEMPLO.CCC"), dir / "EJEMPLO.CCC");
    } else {
      write_file(dir / "EJEMPLO.CCC", row.case_text);
    }
    write_file(dir / "answers", row.answers);
    std::string command = "cd '" + dir.path().string() + "' && ";
    command += row.endless_answers ? "{ cat answers; yes s; }" : "cat answers";
    command += " | '" KESTRO_BINARY "'";
    for (const std::string& a : row.args) command += " '" + a + "'";
    command += " > /dev/null 2> err";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    std::string err = read_file(dir / "err");
    if (!err.empty() && err.front() == '\n') err.erase(0, 1);
    EXPECT_EQ(err, row.diagnostic);
  }
}

}  // namespace
}  // namespace kestro::testing
#endif
