// A batch study: a case and its faults (from a faults file, or every fault
// type at every bus) computed through the study core without a dialogue.
// The report is the one the dialogue writes for the same faults; a
// fault-level table goes to standard output and every result to a CSV file
// when asked for.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "batch/rating_study.h"

namespace kestro {

// What a batch study computes and where it writes.
struct BatchOptions {
  std::string case_name;    // as the dialogue takes it: a trailing ".CCC" removed
  std::string faults_file;  // --faults; "-" is standard input
  bool all_buses = false;   // --all-buses
  std::string all_lines;    // --all-lines: the distance along every line, in per cent, as written
  std::vector<std::string> out;  // --out, each: an element out of service ("linea AT1 AT3")
  bool zf_given = false;    // --zf
  std::string zf_r = "0";   // fault resistance of --all-buses, as written
  std::string zf_x = "0";   // fault reactance of --all-buses, as written
  std::string csv_file;     // --csv
  std::string report_file;  // --report; NAME.SAL when empty
  std::string html_file;    // --html: the page of the study
  bool summary = false;     // --summary, implied by --all-buses and --mva
  bool mva_given = false;   // --mva
  float mva_base = 0.0f;    // MVA
  RatingOptions rating;     // --iec and the options of a rating study
  bool sparse = false;      // --sparse: the factorised network for any case
  bool full_report = false; // --full-report: every fault's report with --all-buses on a large case
  // Threads that format the CSV beside the study: -1 as many as the
  // processors allow (batch/csv_workers.h), 0 none.  The same bytes either way.
  int csv_workers = -1;
};

// Runs the study `cl` describes and returns the exit status.  `in` is read only for "--faults -".  Diagnostics go to `errors`
// as "kestro: ...".  `out_utf8` and `errors_utf8` tell whether each stream
// is a terminal that expects UTF-8 (code page 850 otherwise).  Case and
// report files, and relative paths of the other files, are taken in
// `directory` (the current one when empty).
int run_batch(const BatchOptions& cl, std::istream& in, std::ostream& out, std::ostream& errors,
              bool out_utf8, bool errors_utf8, const std::string& directory = {});

}  // namespace kestro
