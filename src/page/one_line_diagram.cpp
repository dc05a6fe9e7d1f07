#include "page/one_line_diagram.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "io/utf8_text.h"
#include "model/element_shift.h"

#ifdef KESTRO_HAVE_GRAPHVIZ
#include <dlfcn.h>
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#endif

namespace kestro {

namespace {

// A name of the case as a quoted DOT string (UTF-8).
std::string dot_string(std::string_view cp850) {
  std::size_t n = cp850.size();
  while (n > 0 && (cp850[n - 1] == ' ' || cp850[n - 1] == '\0')) --n;
  std::string text = "\"";
  for (const char c : utf8_from_cp850(cp850.substr(0, n))) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  text += '"';
  return text;
}

// Whether a fill "#rrggbb" is dark enough to want a white name on it.
bool is_dark(std::string_view fill) {
  if (fill.size() != 7 || fill[0] != '#') return false;
  const auto channel = [&](std::size_t at) {
    return static_cast<double>(std::strtol(std::string(fill.substr(at, 2)).c_str(), nullptr, 16));
  };
  // The relative lightness of the colour, weighted as the eye weighs red,
  // green and blue.
  return 0.299 * channel(1) + 0.587 * channel(3) + 0.114 * channel(5) < 128.0;
}

std::string bus_node(int bus) {
  std::string node = "b";
  node += std::to_string(bus);
  return node;
}

// A winding connection as the listing shows it: "YN", "Y", "D".
std::string winding(const ConnectionCode& code) {
  std::string text(code.trimmed());
  return text.empty() ? "?" : text;
}

#ifdef KESTRO_HAVE_GRAPHVIZ
// The layout's width and height of its <svg> element, given in points, as
// whole pixels (3 points are 4 pixels), as HTML takes a width.
std::string in_whole_pixels(std::string svg) {
  const std::size_t tag_end = svg.find('>');
  for (const std::string_view name : {" width=\"", " height=\""}) {
    const std::size_t at = svg.find(name);
    if (at == std::string::npos || at > tag_end) continue;
    const std::size_t value = at + name.size();
    const std::size_t end = svg.find('"', value);
    if (end == std::string::npos) continue;
    const double points = std::strtod(svg.substr(value, end - value).c_str(), nullptr);
    svg.replace(value, end - value, std::to_string(std::lround(points * 4.0 / 3.0)));
  }
  return svg;
}
#endif

#ifdef KESTRO_HAVE_GRAPHVIZ
// The routines of the layout library the diagram uses, found when the first
// diagram is drawn.  Loading the library (and the libraries it needs) costs
// a start of the program a good part of a millisecond, which a run without
// a page should not pay.
struct LayoutLibrary {
  decltype(&gvContext) context = nullptr;
  decltype(&gvLayout) layout = nullptr;
  decltype(&gvRenderData) render_data = nullptr;
  decltype(&gvFreeRenderData) free_render_data = nullptr;
  decltype(&gvFreeLayout) free_layout = nullptr;
  decltype(&agmemread) read_graph = nullptr;
  decltype(&agclose) close_graph = nullptr;
  decltype(&agseterr) set_error_level = nullptr;
  GVC_t* gvc = nullptr;  // one context for the whole run (see one_line_diagram)
};

template <typename F>
bool find_routine(void* handle, const char* name, F& routine) {
  routine = reinterpret_cast<F>(dlsym(handle, name));
  return routine != nullptr;
}

LayoutLibrary load_layout_library() {
  LayoutLibrary lib;
  // Kept loaded to the end of the run: its fonts and context live there.
  void* const handle = dlopen(KESTRO_GVC_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return lib;
  const bool found = find_routine(handle, "gvContext", lib.context) &&
                     find_routine(handle, "gvLayout", lib.layout) &&
                     find_routine(handle, "gvRenderData", lib.render_data) &&
                     find_routine(handle, "gvFreeRenderData", lib.free_render_data) &&
                     find_routine(handle, "gvFreeLayout", lib.free_layout) &&
                     find_routine(handle, "agmemread", lib.read_graph) &&
                     find_routine(handle, "agclose", lib.close_graph) &&
                     find_routine(handle, "agseterr", lib.set_error_level);
  if (!found) return LayoutLibrary{};
  // The library's warnings are not the program's: only errors would be
  // said, and an error leaves the page without its diagram.
  lib.set_error_level(AGMAX);
  // One context for the whole run: the library keeps the fonts it measured
  // across contexts, and a context made after another one was freed would
  // reach the freed fonts.
  lib.gvc = lib.context();
  if (lib.gvc == nullptr) return LayoutLibrary{};
  return lib;
}

const LayoutLibrary& layout_library() {
  static const LayoutLibrary lib = load_layout_library();
  return lib;
}
#endif

}  // namespace

bool one_line_diagram_available() {
#ifdef KESTRO_HAVE_GRAPHVIZ
  return layout_library().gvc != nullptr;
#else
  return false;
#endif
}

std::string one_line_graph(const CaseData& data, const BusMarks& marks) {
  std::string g =
      "graph red {\n"
      "  graph [rankdir=LR, nodesep=0.4, ranksep=0.5, bgcolor=transparent];\n"
      "  node [shape=box, style=\"rounded,filled\", fillcolor=white, fontname=\"sans-serif\", "
      "fontsize=11];\n"
      "  edge [fontname=\"sans-serif\", fontsize=9];\n";
  for (int n = 1; n <= data.bus_rows(); ++n) {
    const bool faulted = n < static_cast<int>(marks.faulted.size()) && marks.faulted[n];
    const std::string fill = n < static_cast<int>(marks.fill.size()) ? marks.fill[n] : "";
    g += "  " + bus_node(n) + " [label=" + dot_string(data.bus_name[n].view()) + ", id=\"bus-" +
         std::to_string(n) + "\"";
    // The star point of a three-winding unit is a point of the unit, not a
    // bus of the plant: a small dot with its name beside it.
    if (data.is_star_point(n)) {
      g += ", shape=point, width=0.12, xlabel=" + dot_string(data.bus_name[n].view());
    }
    if (!fill.empty()) g += ", fillcolor=\"" + fill + "\"";
    if (is_dark(fill)) g += ", fontcolor=white";
    if (faulted) g += ", color=\"#c0392b\", penwidth=3, xlabel=\"falla\", fontcolor=\"#c0392b\"";
    g += "];\n";
  }
  for (const int e : data.line_range()) {
    g += "  " + bus_node(data.from_bus[e]) + " -- " + bus_node(data.to_bus[e]) +
         " [id=\"line-" + std::to_string(e) + "\"];\n";
  }
  for (const int e : data.transformer_range()) {
    const int shift = shift_degrees(data, e);
    std::string label = winding(data.conn_from[e]) + "/" + winding(data.conn_to[e]);
    if (shift != 0) label += "\\n" + std::string(shift > 0 ? "+" : "") + std::to_string(shift) + "°";
    g += "  " + bus_node(data.from_bus[e]) + " -- " + bus_node(data.to_bus[e]) +
         " [id=\"transformer-" + std::to_string(e) + "\", label=\"" + label +
         "\", penwidth=2.5, color=\"#1f4e79\", style=bold];\n";
  }
  for (const int e : data.generator_range()) {
    std::string node = "g";
    node += std::to_string(e);
    g += "  " + node + " [shape=circle, label=\"G\\n" + winding(data.conn_from[e]) +
         "\", fixedsize=true, width=0.45, fontsize=9, id=\"generator-" + std::to_string(e) +
         "\"];\n";
    if (data.from_bus[e] > 0) g += "  " + node + " -- " + bus_node(data.from_bus[e]) + ";\n";
  }
  // An earthing transformer: a path to ground of the zero sequence alone.
  for (int i = 1; i <= data.earthing_rows(); ++i) {
    std::string node = "z";
    node += std::to_string(i);
    g += "  " + node + " [shape=invtriangle, label=\"ZN\", fixedsize=true, width=0.45, "
         "fontsize=9, id=\"earthing-" + std::to_string(i) + "\"];\n";
    if (data.earthing_bus[i] > 0) g += "  " + node + " -- " + bus_node(data.earthing_bus[i]) + ";\n";
  }
  g += "}\n";
  return g;
}

std::optional<std::string> one_line_diagram(const CaseData& data, const BusMarks& marks) {
#ifdef KESTRO_HAVE_GRAPHVIZ
  const LayoutLibrary& lib = layout_library();
  if (lib.gvc == nullptr) return std::nullopt;
  const std::string source = one_line_graph(data, marks);
  std::optional<std::string> svg;
  if (Agraph_t* graph = lib.read_graph(source.c_str())) {
    if (lib.layout(lib.gvc, graph, "dot") == 0) {
      char* text = nullptr;
      unsigned int length = 0;
      if (lib.render_data(lib.gvc, graph, "svg", &text, &length) == 0 && text != nullptr) {
        const std::string whole(text, length);
        // The drawing from its <svg> element on: the XML prolog and the
        // library's comments are no part of an HTML page.
        const std::size_t start = whole.find("<svg");
        if (start != std::string::npos) svg = in_whole_pixels(whole.substr(start));
      }
      if (text != nullptr) lib.free_render_data(text);
      lib.free_layout(lib.gvc, graph);
    }
    lib.close_graph(graph);
  }
  return svg;
#else
  (void)data;
  (void)marks;
  return std::nullopt;
#endif
}

}  // namespace kestro
