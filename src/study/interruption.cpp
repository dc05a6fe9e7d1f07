#include "study/interruption.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>

#ifdef _WIN32
#include <io.h>
#include <stdlib.h>
#else
#include <unistd.h>
#endif

namespace kestro {

namespace {

volatile std::sig_atomic_t g_signal = 0;

// Up to this many unfinished outputs at once (a study has two or three),
// each with a path of this many bytes: fixed storage, which the handler
// can read without taking a lock or allocating.
constexpr int kMaxPartialFiles = 8;
constexpr std::size_t kMaxPath = 4096;
struct PartialFile {
  std::atomic<bool> used{false};
  char path[kMaxPath];
};
PartialFile g_partial[kMaxPartialFiles];
std::mutex g_partial_mutex;

extern "C" void on_signal(int signal) {
  if (g_signal != 0) {
    // The second signal: the user does not want to wait.
    for (PartialFile& f : g_partial) {
      if (f.used.load()) {
#ifdef _WIN32
        _unlink(f.path);
#else
        ::unlink(f.path);
#endif
      }
    }
    _exit(128 + signal);
  }
  g_signal = signal;
#ifdef _WIN32
  // The handler is reset to the default at each signal.
  std::signal(signal, on_signal);
#endif
}

constexpr int kSignals[] = {
    SIGINT, SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
#ifdef SIGBREAK
    SIGBREAK,
#endif
};

}  // namespace

void install_interruption_handlers() {
  for (const int s : kSignals) {
#ifdef _WIN32
    std::signal(s, on_signal);
#else
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read from the keyboard that waits returns at once,
    // so that the run can stop.
    action.sa_flags = 0;
    sigaction(s, &action, nullptr);
#endif
  }
}

int pending_signal() { return g_signal; }

void stop_if_interrupted() {
  if (g_signal != 0) throw Interrupted(g_signal);
}

std::string_view interruption_reason(int signal) {
  switch (signal) {
    case SIGINT:
      return "INTERRUMPIDA DESDE EL TECLADO (SIGINT)";
    case SIGTERM:
      return "SE PIDIO TERMINAR EL PROGRAMA (SIGTERM)";
#ifdef SIGHUP
    case SIGHUP:
      return "SE CERRO LA TERMINAL (SIGHUP)";
#endif
    default:
      return "SE RECIBIO UNA SENAL DEL SISTEMA";
  }
}

std::string interruption_message(int signal) {
  switch (signal) {
    case SIGINT:
      return "corrida interrumpida desde el teclado (SIGINT)";
    case SIGTERM:
      return "corrida terminada a pedido (SIGTERM)";
#ifdef SIGHUP
    case SIGHUP:
      return "corrida terminada: se cerró la terminal (SIGHUP)";
#endif
    default:
      return "corrida terminada por la señal " + std::to_string(signal);
  }
}

void register_partial_file(const std::filesystem::path& path) {
  const std::string text = path.string();
  if (text.size() >= kMaxPath) return;
  const std::lock_guard<std::mutex> lock(g_partial_mutex);
  for (PartialFile& f : g_partial) {
    if (f.used.load()) continue;
    std::memcpy(f.path, text.c_str(), text.size() + 1);
    f.used.store(true);
    return;
  }
}

void unregister_partial_file(const std::filesystem::path& path) {
  const std::string text = path.string();
  const std::lock_guard<std::mutex> lock(g_partial_mutex);
  for (PartialFile& f : g_partial) {
    if (f.used.load() && text == f.path) f.used.store(false);
  }
}

}  // namespace kestro
