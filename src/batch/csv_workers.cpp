#include "batch/csv_workers.h"

#include <cerrno>
#include <memory>
#include <ostream>
#include <streambuf>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

#include "batch/csv_export.h"
#include "fault/fault_computation.h"

namespace kestro {

CsvWorkers::CsvWorkers(const CaseData& data, std::vector<FaultSpec> faults, unsigned workers,
                       std::ostream& out)
    : data_(data),
      faults_(std::move(faults)),
      out_(out),
      window_(2 * static_cast<std::size_t>(workers)),
      texts_(window_),
      ready_(faults_.size(), false) {
  threads_.emplace_back([this] { write_all(); });
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

CsvWorkers::~CsvWorkers() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  taken_.notify_all();
  formatted_.notify_all();
  for (std::thread& t : threads_) t.join();
}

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

void CsvWorkers::work() {
  try {
    // Zeroed, as the study's own results are before its first fault.
    const auto results = std::make_unique<FaultResults>();
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        taken_.wait(lock, [this] {
          return stopping_ || next_ >= faults_.size() || next_ < written_ + window_;
        });
        if (stopping_ || next_ >= faults_.size()) return;
        index = next_++;
      }
      // The slot's text was written to the file: the fault a window before
      // this one is behind the study.
      std::string& text = texts_[index % window_];
      text.clear();
      compute_fault(data_, faults_[index], *results);
      TextSink sink(text);
      std::ostream rows(&sink);
      write_csv_fault(rows, static_cast<int>(index + 1), data_, faults_[index], *results);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        ready_[index] = true;
      }
      // Only the writing waits for a text.
      formatted_.notify_one();
    }
  } catch (...) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      stopping_ = true;
    }
    formatted_.notify_all();
    taken_.notify_all();
  }
}

// The texts in the order of the faults, each as soon as it is ready.
void CsvWorkers::write_all() {
  for (std::size_t index = 0; index < faults_.size(); ++index) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      formatted_.wait(lock, [this, index] { return ready_[index] || stopping_; });
      if (!ready_[index]) return;
    }
    // No worker takes the slot again before written_ passes this fault.
    const std::string& text = texts_[index % window_];
    errno = 0;
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    const bool good = static_cast<bool>(out_);
    const int error = errno;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!good) {
        write_failed_ = true;
        write_error_ = error;
        stopping_ = true;
      } else {
        written_ = index + 1;
      }
    }
    taken_.notify_all();  // room ahead for the workers, or the study's wait ended
    if (!good) return;
  }
}

bool CsvWorkers::failed(int& error) {
  const std::lock_guard<std::mutex> lock(mutex_);
  error = write_error_;
  return write_failed_;
}

bool CsvWorkers::finish(int& error) {
  std::unique_lock<std::mutex> lock(mutex_);
  taken_.wait(lock, [this] {
    return written_ == faults_.size() || write_failed_ || failure_ != nullptr;
  });
  if (write_failed_) {
    error = write_error_;
    return false;
  }
  if (written_ != faults_.size()) std::rethrow_exception(failure_);
  return true;
}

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
