// Case files written in a test and run whole: the text of a case from its
// records, the answers that accept every section and compute some faults,
// and the figures read back from the printed report.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace kestro::testing {

// A case file: titles, header (with the counts of settings and earthing
// transformers in columns 39-50 when there are any), sections, the
// settings section and the earthing transformers section.
struct CaseText {
  int buses = 0;
  int clock = 1;
  std::vector<std::string> lines, transformers, generators, settings, earthing;
  std::vector<std::string> three_winding;  // three lines per unit

  std::string text() const {
    char header[64];
    std::snprintf(header, sizeof header, "%6d%6zu%6zu%6zu%6d  0.0000", buses, lines.size(),
                  transformers.size(), generators.size(), clock);
    std::string s = "PRUEBA DE AJUSTES DE TRAFOS\nCASO DE PRUEBA\n    NB    NL    NT    NG    IH  V(PU)\n";
    s += header;
    if (!settings.empty() || !earthing.empty() || !three_winding.empty()) {
      char counts[32];
      std::snprintf(counts, sizeof counts, "%6zu%6zu%6zu", settings.size(), earthing.size(),
                    three_winding.size() / 3);
      s += counts;
    }
    s += "\nLINEAS\n";
    for (const auto& l : lines) s += l + "\n";
    s += "TRANSFORMADORES\n";
    for (const auto& t : transformers) s += t + "\n";
    s += "GENERADORES\n";
    for (const auto& g : generators) s += g + "\n";
    if (!settings.empty()) {
      s += "AJUSTES DE TRANSFORMADORES\n";
      for (const auto& a : settings) s += a + "\n";
    }
    if (!earthing.empty()) {
      s += "TRAFOS DE PUESTA A TIERRA\n";
      for (const auto& z : earthing) s += z + "\n";
    }
    if (!three_winding.empty()) {
      s += "TRAFOS DE TRES DEVANADOS\n";
      for (const auto& t : three_winding) s += t + "\n";
    }
    return s;
  }
};

struct Fault {
  std::string bus, r, x, type;
};

// The answers of a run of case NAME with `faults`: every section accepted.
inline std::string answers_for(const CaseText& c, const std::vector<Fault>& faults) {
  std::string a = "CASO\ns\ns\ns\ns\n";
  if (!c.settings.empty()) a += "s\n";
  if (!c.earthing.empty()) a += "s\n";
  if (!c.three_winding.empty()) a += "s\n";
  for (std::size_t i = 0; i < faults.size(); ++i) {
    const Fault& f = faults[i];
    a += f.bus + "\n" + f.r + "\n" + f.x + "\n" + f.type + "\n";
    a += i + 1 < faults.size() ? "s\n" : "n\n";
  }
  return a;
}

struct CaseRun {
  RunResult result;
  std::string report;
};

inline CaseRun run_case(const CaseText& c, const std::vector<Fault>& faults) {
  TempDir dir;
  write_file(dir / "CASO.CCC", c.text());
  CaseRun run;
  run.result = run_in_process(answers_for(c, faults), dir.path());
  if (fs::exists(dir / "CASO.SAL")) run.report = read_file(dir / "CASO.SAL");
  return run;
}

// What the report holds from the first fault's results on.
inline std::string results_of(const std::string& report) {
  const std::size_t at = report.find("RESULTADOS DE LA FALLA");
  return at == std::string::npos ? std::string() : report.substr(at);
}

// The report line that starts with `start` after `after` (the first table
// row of a bus or of a pair of ends, say).
inline std::string line_starting(const std::string& text, const std::string& start,
                          const std::string& after = {}) {
  std::size_t at = after.empty() ? 0 : text.find(after);
  if (at == std::string::npos) return {};
  at = text.find("\n" + start, at);
  if (at == std::string::npos) return {};
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

inline double field(const std::string& line, std::size_t at, std::size_t width) {
  return std::stod(line.substr(at, width));
}

// The two texts are the same but for the last printed digit of fewer than
// ten figures, each within `tolerance`.
inline void expect_same_figures(const std::string& got, const std::string& want,
                                double tolerance) {
  // A printed token: text before its number ("+j"), the number, the text
  // after it ("pu").
  struct Token {
    std::string before, after;
    double value = 0.0;
    bool number = false;
  };
  const auto token = [](const std::string& t) {
    Token k;
    std::size_t i = 0;
    while (i < t.size() && !std::isdigit(static_cast<unsigned char>(t[i])) &&
           !((t[i] == '-' || t[i] == '.') && i + 1 < t.size() &&
             std::isdigit(static_cast<unsigned char>(t[i + 1])))) {
      ++i;
    }
    k.before = t.substr(0, i);
    if (i == t.size()) return k;
    char* end = nullptr;
    k.value = std::strtod(t.c_str() + i, &end);
    k.after = end;
    k.number = true;
    return k;
  };
  std::istringstream g(got);
  std::istringstream w(want);
  std::string a;
  std::string b;
  int figures = 0;
  while (g >> a && w >> b) {
    if (a == b) continue;
    const Token x = token(a);
    const Token y = token(b);
    ASSERT_TRUE(x.number && y.number && x.before == y.before && x.after == y.after)
        << a << " / " << b;
    EXPECT_NEAR(x.value, y.value, tolerance) << a << " / " << b;
    ++figures;
  }
  EXPECT_TRUE(!(g >> a) && !(w >> b));
  EXPECT_LT(figures, 10);
}

// The headings of the report's tables, to find a row after them.
inline constexpr const char* kSeqVoltages = "TENSIONES SECUENCIALES DE BARRA";
inline constexpr const char* kSeqLines = "CORRIENTES SECUENCIALES POR LINEAS";
inline constexpr const char* kSeqTransformers = "CORRIENTES SECUENCIALES POR TRAFOS";
inline constexpr const char* kSeqGenerators = "CORRIENTES SECUENCIALES APORTADAS POR GENERADORES";

}  // namespace kestro::testing
