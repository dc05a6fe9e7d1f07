// The style sheet of the page, written inline so that the page needs no
// other file: colours of the sequences and phases, the drawings' lines,
// and a print layout that keeps each figure on one sheet.
#pragma once

#include <string_view>

namespace kestro {

// Holds the page's whole style sheet as one raw string, which ends at the first )css" in it. An
// element takes a shape class and a colour class together, such as "part seq0", and selector
// weight settles conflicts. A colour class like .seq1 sets both stroke and fill, and outranks the
// plain "svg text" fill. Selectors naming an element and a class, such as line.wire or
// rect.impedance, outrank it in turn, so an impedance box of class seq1 stays white with a dark
// edge. The "svg text.seq0" group turns the stroke off, as coloured labels would otherwise be
// drawn with an outline.
inline constexpr std::string_view PAGE_STYLE = R"css(
body{font-family:sans-serif;margin:1.5em auto;max-width:75em;padding:0 1em;color:#222}
h1{font-size:1.5em;margin-bottom:.2em}h2{font-size:1.2em;border-bottom:1px solid #ccc;margin-top:2em}
h3{font-size:1em}header p{margin:.2em 0}
figure{margin:.5em;display:inline-block;vertical-align:top}figure.wide,figure.diagram{display:block;overflow-x:auto}
figcaption{font-size:.85em;color:#555;text-align:center}
.figures{display:flex;flex-wrap:wrap}
svg text{font-size:11px;fill:#222}svg .note{fill:#777;font-size:10px}
table.values{border-collapse:collapse;margin:.5em 0;font-variant-numeric:tabular-nums}
table.values td,table.values th{border:1px solid #ccc;padding:.15em .5em;text-align:right}
table.values caption{text-align:left;font-weight:bold}
.formula{font-family:monospace;background:#f6f6f6;padding:.3em .6em;margin:.3em 0;overflow-x:auto}
.warning{color:#a8201a;font-weight:bold}.note{color:#555}
.legend .swatch{display:inline-block;width:1em;height:1em;border:1px solid #999;vertical-align:middle}
line.axis{stroke:#888;stroke-width:1}line.grid{stroke:#ddd;stroke-width:1}line.turn{stroke:#ccc;stroke-dasharray:3 3}
line.phasor{stroke-width:2.5}line.part{stroke-width:1.2;stroke-dasharray:4 2}
line.wire{stroke:#333;stroke-width:1.5}rect.impedance{fill:#fff;stroke:#333;stroke-width:1.5}
rect.impedance.fault{fill:#fde2e0;stroke:#a8201a}circle.source{fill:#fff;stroke:#333;stroke-width:1.5}
circle.terminal{fill:#333}line.current-arrow{stroke:#a8201a;stroke-width:1.5}polygon.current-arrow{fill:#a8201a}
text.fault-label{fill:#a8201a}text.sign{font-weight:bold;dominant-baseline:middle}
.seq0{stroke:#2e7d32;fill:#2e7d32}.seq1{stroke:#1565c0;fill:#1565c0}.seq2{stroke:#ef6c00;fill:#ef6c00}
.phase-a{stroke:#c62828;fill:#c62828}.phase-b{stroke:#37474f;fill:#37474f}.phase-c{stroke:#6a1b9a;fill:#6a1b9a}
.type-1{fill:#a8201a}.type-2{fill:#ef6c00}.type-3{fill:#1565c0}.type-4{fill:#2e7d32}
svg text.seq0,svg text.seq1,svg text.seq2,svg text.phase-a,svg text.phase-b,svg text.phase-c{stroke:none}
rect.bar{stroke:none}text.bar-value{font-size:9px}
@media print{body{max-width:none;margin:0}section.fault{break-before:page}figure{break-inside:avoid}details>*{display:block}}
)css";

}  // namespace kestro
