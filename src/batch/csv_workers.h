// The CSV rows of a study's faults, formatted on worker threads while the
// study writes its report, and written to the CSV file by a thread of
// their own in the order of the faults: the same bytes as rows written one
// fault after the other by the study itself.
//
// Each worker computes the faults it takes again from the prepared case
// (the computation is a small part of the rows' cost, and the case is only
// read) and formats their rows into a text of its slot; the workers stay
// at most a few faults ahead of the writing, so that the texts waiting
// take little memory.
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
  // case `data`, formatted on `workers` threads (at least 1) and written to
  // `out`, which nobody else writes to until finish().
  CsvWorkers(const CaseData& data, std::vector<FaultSpec> faults, unsigned workers,
             std::ostream& out);
  // Stops the threads (a study that ends early) and waits for them.
  ~CsvWorkers();
  CsvWorkers(const CsvWorkers&) = delete;
  CsvWorkers& operator=(const CsvWorkers&) = delete;

  // Whether the writing has failed so far; `error` is then its errno.
  bool failed(int& error);
  // Waits until every fault's rows are written, or the writing failed
  // (false, `error` its errno).  What a worker could not do (no memory) is
  // thrown here.
  bool finish(int& error);

 private:
  void work();
  void write_all();

  const CaseData& data_;
  const std::vector<FaultSpec> faults_;
  std::ostream& out_;
  std::size_t window_;  // faults formatted ahead of the one written

  std::mutex mutex_;
  std::condition_variable formatted_;  // a text is ready
  std::condition_variable taken_;      // a text was written: room ahead
  std::vector<std::string> texts_;     // one a slot, fault i in slot i % window_
  std::vector<bool> ready_;            // one a fault
  std::size_t next_ = 0;               // the next fault a worker takes
  std::size_t written_ = 0;            // faults written to the file
  bool stopping_ = false;
  bool write_failed_ = false;
  int write_error_ = 0;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

// The workers a study may use: one for each processor the process may run
// on beyond the one that writes the report and the one that writes the
// CSV, at least one, at most `most`; none where the process has one
// processor, or where a worker thread's floating-point state might not be
// the study's.
unsigned csv_worker_count(unsigned most);

}  // namespace kestro
