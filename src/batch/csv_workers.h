// The CSV rows of a study's faults, formatted on worker threads while the
// study writes its report, and handed to the CSV file in the order of the
// faults: the same bytes as rows written one fault after the other.
//
// Each worker computes the faults it takes again from the prepared case
// (the computation is a small part of the rows' cost, and the case is only
// read), formats their rows into texts of their own, and stays at most a
// few faults ahead of the study, so that the texts waiting take little
// memory.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/case_data.h"

namespace kestro {

class CsvWorkers {
 public:
  // The rows of `faults` (numbered from 1 in their order) of the prepared
  // case `data`, on `workers` threads (at least 1).
  CsvWorkers(const CaseData& data, std::vector<FaultSpec> faults, unsigned workers);
  // Stops the workers (a study that ends early) and waits for them.
  ~CsvWorkers();
  CsvWorkers(const CsvWorkers&) = delete;
  CsvWorkers& operator=(const CsvWorkers&) = delete;

  // Writes the rows of fault `index` (from 0, each index once and in
  // order) to `out`, once a worker has formatted them.  What a worker
  // could not do (no memory) is thrown here.
  void write_rows(std::size_t index, std::ostream& out);

 private:
  void work();

  const CaseData& data_;
  const std::vector<FaultSpec> faults_;
  std::size_t window_;  // faults formatted ahead of the one written

  std::mutex mutex_;
  std::condition_variable formatted_;  // a text is ready
  std::condition_variable taken_;      // a text was written: room ahead
  std::vector<std::string> texts_;  // one a slot, fault i in slot i % window_
  std::vector<bool> ready_;         // one a fault
  std::size_t next_ = 0;     // the next fault a worker takes
  std::size_t written_ = 0;  // faults written to the file
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

// The workers a study may use: one for each processor the process may run
// on beyond the one that writes the report, at most `most`; none where
// that is one processor, or where a worker thread's floating-point state
// might not be the study's.
unsigned csv_worker_count(unsigned most);

}  // namespace kestro
