// The page of a run: one self-contained HTML file (UTF-8, inline SVG and
// CSS, no script, nothing fetched) that shows the case's one-line diagram,
// and for each fault the connection of the sequence networks, the phasors
// of the fault current and of the faulted bus's voltages, the phase
// voltages of every bus and the hand check of the fault current; with the
// fault levels of every bus, their chart and the diagram coloured by them.
// Every number is the text the report (or the fault-level table) prints.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/case_data.h"

namespace kestro {

// The fault levels of one bus as the fault-level table gives them, by
// FaultType.
struct BusFaultLevels {
  int bus = 0;
  bool computed[FAULT_TYPE_COUNT] = {};
  bool finite[FAULT_TYPE_COUNT] = {};
  double current[FAULT_TYPE_COUNT] = {};  // in the unit of the levels
  std::string text[FAULT_TYPE_COUNT];    // as the table prints it
};

// The figures of a rating study for one fault, each after its heading, as
// its table prints them, in `unit`.
struct RatingFigureTexts {
  std::string unit;
  std::vector<std::pair<std::string, std::string>> figures;
};

class FaultPage {
 public:
  // One computed fault, drawn at once: the page keeps its text, not its
  // results.  With `figures`, those of a rating study too.
  void add_fault(const CaseData& data, const FaultSpec& fault_spec, const FaultResults& results,
                 const RatingFigureTexts* figures = nullptr);
  // The fault levels of the buses (a study of every bus), in `unit`.
  void set_fault_levels(std::vector<BusFaultLevels> levels, std::string unit) {
    levels_ = std::move(levels);
    levels_unit_ = std::move(unit);
  }

  // The whole page.
  std::string document(const CaseData& data) const;

 private:
  std::vector<std::string> sections_;
  std::vector<int> faulted_buses_;
  std::vector<BusFaultLevels> levels_;
  std::string levels_unit_;
};

}  // namespace kestro
