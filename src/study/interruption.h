// The signals that ask a run to stop (an interrupt from the keyboard, a
// request to terminate, a terminal that hung up).  The handler only takes
// note; the run stops at its next step, or at once where it waits for the
// keyboard, and ends in order: the report closed with a line that says
// why, a batch study's unfinished outputs removed, exit status 128 plus the
// signal's number.  A second signal ends the process at once, after
// removing the unfinished outputs registered here.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestro {

// The run was asked to stop by `signal`.
class Interrupted : public std::exception {
 public:
  explicit Interrupted(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  const char* what() const noexcept override { return "interrupted"; }

 private:
  int signal_;
};

// Installs the handlers, once per process.
void install_interruption_handlers();
// The signal received and not yet acted on (0 when none).
int pending_signal();
// Throws Interrupted when a signal was received.
void stop_if_interrupted();
// The few words of the report's cut line for `signal`.
std::string_view interruption_reason(int signal);
// The diagnostic for `signal` (UTF-8).
std::string interruption_message(int signal);

// A file that a second signal removes before the process ends: an output
// being written under a temporary name.  Unregistered when it is kept or
// removed by the run itself.
void register_partial_file(const std::filesystem::path& path);
void unregister_partial_file(const std::filesystem::path& path);

}  // namespace kestro
