#include "batch/csv_workers.h"

#include <cerrno>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <utility>

#ifndef _WIN32
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#endif

#ifdef __linux__
#include <sched.h>
#endif

#include "batch/csv_export.h"
#include "fault/fault_computation.h"

namespace kestro {

#ifndef _WIN32

namespace {

// A stream's buffer that appends to a text, whose room is kept from one
// fault to the next.
class TextSink : public std::streambuf {
 public:
  explicit TextSink(std::string& text) : text_(text) {}

 protected:
  int_type overflow(int_type ch) override {
    if (!traits_type::eq_int_type(ch, traits_type::eof())) text_ += traits_type::to_char_type(ch);
    return traits_type::not_eof(ch);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text_.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::string& text_;
};

}  // namespace

struct CsvWorkers::Shared {
  Shared(const CaseData& case_data, std::vector<FaultSpec> fault_specs, unsigned workers,
         std::ostream& csv)
      : data(case_data),
        faults(std::move(fault_specs)),
        out(csv),
        window(2 * static_cast<std::size_t>(workers)),
        texts(window),
        ready(faults.size(), false) {}

  void work();
  void write_all();

  const CaseData& data;
  const std::vector<FaultSpec> faults;
  std::ostream& out;
  const std::size_t window;  // faults formatted ahead of the one written

  std::mutex mutex;
  std::condition_variable formatted;  // a text is ready
  std::condition_variable taken;      // a text was written: room ahead
  std::vector<std::string> texts;     // one a slot, fault i in slot i % window
  std::vector<bool> ready;            // one a fault
  std::size_t next = 0;               // the next fault a worker takes
  std::size_t written = 0;            // faults written to the file
  bool stopping = false;
  bool write_failed = false;
  int write_error = 0;
  std::exception_ptr failure;
  std::vector<std::thread> threads;
};

CsvWorkers::CsvWorkers(const CaseData& data, std::vector<FaultSpec> faults, unsigned workers,
                       std::ostream& out)
    : shared_(std::make_unique<Shared>(data, std::move(faults), workers, out)) {
  Shared& s = *shared_;
  try {
    s.threads.emplace_back([&s] { s.write_all(); });
    for (unsigned i = 0; i < workers; ++i) s.threads.emplace_back([&s] { s.work(); });
  } catch (...) {
    stop();
    throw;
  }
}

CsvWorkers::~CsvWorkers() { stop(); }

void CsvWorkers::stop() noexcept {
  Shared& s = *shared_;
  {
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.stopping = true;
  }
  s.taken.notify_all();
  s.formatted.notify_all();
  for (std::thread& t : s.threads) {
    if (t.joinable()) t.join();
  }
}

void CsvWorkers::Shared::work() {
  try {
    // Zeroed, as the study's own results are before its first fault.
    const auto results = std::make_unique<FaultResults>();
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        taken.wait(lock, [this] {
          return stopping || next >= faults.size() || next < written + window;
        });
        if (stopping || next >= faults.size()) return;
        index = next++;
      }
      // The slot's text was written to the file: the fault a window before
      // this one is behind the writing.
      std::string& text = texts[index % window];
      text.clear();
      compute_fault(data, faults[index], *results);
      TextSink sink(text);
      std::ostream rows(&sink);
      write_csv_fault(rows, static_cast<int>(index + 1), data, faults[index], *results);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        ready[index] = true;
      }
      // Only the writing waits for a text.
      formatted.notify_one();
    }
  } catch (...) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
      stopping = true;
    }
    formatted.notify_all();
    taken.notify_all();
  }
}

// The texts in the order of the faults, each as soon as it is ready.
void CsvWorkers::Shared::write_all() {
  for (std::size_t index = 0; index < faults.size(); ++index) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      formatted.wait(lock, [this, index] { return ready[index] || stopping; });
      if (!ready[index]) return;
    }
    // No worker takes the slot again before `written` passes this fault.
    const std::string& text = texts[index % window];
    errno = 0;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    const bool good = static_cast<bool>(out);
    const int error = errno;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (good) {
        written = index + 1;
      } else {
        write_failed = true;
        write_error = error;
        stopping = true;
      }
    }
    taken.notify_all();  // room ahead for the workers, or the study's wait ended
    if (!good) return;
  }
}

bool CsvWorkers::failed(int& error) {
  Shared& s = *shared_;
  const std::lock_guard<std::mutex> lock(s.mutex);
  error = s.write_error;
  return s.write_failed;
}

bool CsvWorkers::finish(int& error) {
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.taken.wait(lock, [&s] {
    return s.written == s.faults.size() || s.write_failed || s.failure != nullptr;
  });
  if (s.write_failed) {
    error = s.write_error;
    return false;
  }
  if (s.written != s.faults.size()) std::rethrow_exception(s.failure);
  return true;
}

#else  // _WIN32: no workers (csv_worker_count), so none of this is ever made.

struct CsvWorkers::Shared {};

CsvWorkers::CsvWorkers(const CaseData&, std::vector<FaultSpec>, unsigned, std::ostream&) {
  throw std::logic_error("CSV workers are not used on this system");
}
CsvWorkers::~CsvWorkers() = default;
void CsvWorkers::stop() noexcept {}
bool CsvWorkers::failed(int&) { return false; }
bool CsvWorkers::finish(int&) { return true; }

#endif

unsigned csv_worker_count(unsigned most) {
#ifdef __linux__
  // The processors this process may run on (taskset narrows them), not all
  // of the machine's; a new thread starts with the floating-point state of
  // the thread that makes it.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  const int processors = CPU_COUNT(&set);
  if (processors <= 1) return 0;
  const unsigned beyond_two = processors > 3 ? static_cast<unsigned>(processors - 2) : 1u;
  return beyond_two < most ? beyond_two : most;
#else
  // Elsewhere a new thread may start with another precision of extended
  // arithmetic than the study's: the rows are formatted by the study itself.
  (void)most;
  return 0;
#endif
}

}  // namespace kestro
