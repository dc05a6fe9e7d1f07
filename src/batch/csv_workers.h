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

#include <cstddef>
#include <iosfwd>
#include <memory>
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
  void stop() noexcept;

  // The threads and what they share (threads exist only where the
  // workers are used: not on Windows, see csv_worker_count).
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

// The workers a study may use: one for each processor the process may run
// on beyond the one that writes the report and the one that writes the
// CSV, at least one, at most `most`; none where the process has one
// processor, or where a worker thread's floating-point state might not be
// the study's.
unsigned csv_worker_count(unsigned most);

}  // namespace kestro
