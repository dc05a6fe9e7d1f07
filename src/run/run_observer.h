// A watcher of the run: told when the case is ready for its faults and when
// the results of each fault are stored.  The batch run uses it to check its
// faults against the case and to collect the summary table and the CSV rows
// from the same records the report is written from.
#pragma once

#include "case_data.h"

namespace kestro {

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The case was accepted and its impedance matrices computed; the fault
  // loop is next.  False stops the run there, for an error in the input
  // that the watcher has already reported.
  virtual bool case_ready(const CaseData& data) = 0;
  // One fault was computed and its results written to the report.
  virtual void fault_stored(const CaseData& data, const FaultSpec& fault_spec,
                            const FaultResults& results) = 0;
};

}  // namespace kestro
