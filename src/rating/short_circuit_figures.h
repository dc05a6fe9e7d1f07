// The figures of IEC 60909-0 that follow from the initial symmetrical
// short-circuit current I"k and the R/X ratio of the fault location: the
// peak factor kappa and the peak current ip, the DC component idc at a
// breaker's minimum time, the asymmetrical breaking current and the thermal
// equivalent current.  Plain formulas in double precision, each worked from
// its arguments alone; a current comes out in the unit I"k goes in (pu or
// kA).  Frequencies in Hz, times in seconds.
#pragma once

namespace kestro {

// kappa = 1.02 + 0.98 e^(-3 R/X): 2.0 for R/X = 0, falling towards 1.02.
double peak_factor(double r_over_x);

// Method B's factor on sqrt(2) I"k: 1.15 kappa (only kappa when
// `safety_factor` is false), at most 1.8 at or below 1 kV and 2.0 above.
double method_b_peak_factor(double kappa, bool safety_factor, bool low_voltage);

// ip = factor sqrt(2) I"k, the factor being kappa, or method B's product.
double peak_current(double factor, double ikss);

// fc / f of the peak factor by method C: 20 Hz for 50 Hz, 24 Hz for 60 Hz.
double peak_frequency_ratio(double frequency);

// The largest f t_min for which method C gives the DC component a ratio.
inline constexpr double LONGEST_DC_CYCLES = 12.5;

// fc / f of the DC component by method C, by the cycles f t_min until the
// contacts part: 0.27 below 1, 0.15 below 2.5, 0.092 below 5, 0.055 below
// LONGEST_DC_CYCLES; 0 at or beyond it.
double dc_frequency_ratio(double frequency, double t_min);

// R/X by method C: Rc/Xc of the network at fc, times fc / f; a negative
// Rc (a rounding of a network without resistance) counts as 0.
double method_c_r_over_x(double rc, double xc, double ratio);

// idc = sqrt(2) I"k e^(-2 pi f t_min R/X).
double dc_component(double ikss, double frequency, double t_min, double r_over_x);

// Ib,asym = sqrt(Ib^2 + idc^2).
double asymmetrical_breaking_current(double ib, double idc);

// m = (e^(4 f Tk ln(kappa - 1)) - 1) / (2 f Tk ln(kappa - 1)), the heat of
// the DC component; 2, its limit, at kappa = 2.
double thermal_dc_factor(double kappa, double frequency, double tk);

// Ith = I"k sqrt(m + n), with n = 1 (the AC component does not decay).
double thermal_equivalent_current(double ikss, double kappa, double frequency, double tk);

}  // namespace kestro
