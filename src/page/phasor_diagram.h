// Phasor diagrams drawn to scale: each phasor an arrow from the centre,
// the real axis to the right and the imaginary axis up, labelled with its
// modulus and angle as the report prints them.  The three directions 120
// degrees apart that the operator a turns a phasor through are drawn
// faintly under every diagram; a diagram of phase quantities may show how
// each phase is the sum of its sequence parts, drawn tip to tail.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/complex.h"
#include "page/printed_values.h"
#include "page/svg_drawing.h"

namespace kestro {

// The side of a diagram, in pixels, and the length of its longest phasor.
inline constexpr double PHASOR_DIAGRAM_SIZE = 300.0;
inline constexpr double PHASOR_RADIUS = 110.0;

// Pixels per unit so that the longest of `values` is `radius` long; 0 when
// every value is zero or some value is not finite.
double phasor_scale(std::span<const Complex> values, double radius);

// Where phasor `z` ends when drawn from `origin` at `scale` pixels per
// unit (the drawing's y grows downward).
Point phasor_end(Complex z, Point origin, double scale);

// `z` turned by `degrees`, in double precision (only for drawing).
Complex turned(Complex z, double degrees);

struct Phasor {
  std::string name;       // "Ia", "V1"
  Complex value;
  PrintedPolar printed;   // as the report prints it
  std::string css_class;  // its colour
};

// One diagram of `phasors`, titled `title` (escaped).  With `parts` (the
// zero, positive and negative sequence values of the three phasors, which
// are then phases a, b and c) each phase is also drawn as the chain of its
// sequence parts.
std::string phasor_diagram(std::string_view title, std::span<const Phasor> phasors,
                           const Complex* parts = nullptr);

}  // namespace kestro
