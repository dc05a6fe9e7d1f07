// The one-line diagram of the case, laid out by the graph-layout library
// the build links (Graphviz's layered layout): the buses, the lines, the
// transformers with their winding connections and phase shift, the
// generators, the faulted buses marked and, where fault levels are known,
// each bus filled with the colour of its level.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/case_data.h"

namespace kestro {

// Whether this build can lay out the diagram.
bool one_line_diagram_available();

// How each bus is marked, indexed by bus number (entry 0 unused).
struct BusMarks {
  std::vector<bool> faulted;
  std::vector<std::string> fill;  // a colour, or empty for none
};

// The graph of the case in the layout library's language (DOT).
std::string one_line_graph(const CaseData& data, const BusMarks& marks);

// The diagram as SVG; nothing when this build has no layout library or the
// library fails.
std::optional<std::string> one_line_diagram(const CaseData& data, const BusMarks& marks);

}  // namespace kestro
