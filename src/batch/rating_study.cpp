/*
 * Works out the short-circuit figures of each bus and each fault, then compares the worst of them
 * with the ratings of the switchgear. bus_figures comes first, since fault_figures takes its peak
 * factor, kappa and DC ratio from the faulted bus's entry. duty_rows needs both results, and is
 * where per-unit currents become kA. Vectors by bus are indexed by bus number, with entry 0
 * unused.
 */
#include "batch/rating_study.h"

#include <algorithm>
#include <complex>

#include "batch/fault_level_table.h"
#include "network/frequency_scaled.h"
#include "rating/base_quantities.h"
#include "rating/branch_ratios.h"
#include "rating/short_circuit_figures.h"

namespace kestro {

namespace {

// An empty `kv` means that one base voltage, possibly 0 for none, serves the whole case.
double bus_kv(const std::vector<double>& kv, const RatingOptions& options, int bus) {
  if (!kv.empty()) return kv[static_cast<std::size_t>(bus)];
  return options.kv_all;
}

// R/X of a Thevenin impedance.  A network without resistance can come out
// of the single-precision inversion with a resistance of a rounding below
// zero (-3e-7 pu), which no passive network has: it is taken as 0.
double r_over_x_of(double r, double x) { return std::max(0.0, r / x); }

}  // namespace

// A c given in the options overrides the choice by voltage, whatever the bus.
double voltage_factor_of(const RatingOptions& options, double kv) {
  if (options.c) return *options.c;
  // Without a base voltage the bus is taken for high voltage.
  return default_voltage_factor(options.study_case, kv > 0.0 && is_low_voltage(kv));
}

double listed_voltage_factor(const RatingOptions& options,
                             const std::vector<BaseVoltageLine>& kv_lines) {
  // With no lines and no common voltage this stays 0, which voltage_factor_of takes for high
  // voltage.
  double highest = options.kv_all;
  for (const BaseVoltageLine& line : kv_lines) highest = std::max(highest, line.kv);
  return voltage_factor_of(options, highest);
}

bool voltage_factor_varies(const RatingOptions& options, const std::vector<double>& kv) {
  // An empty `kv` means one voltage for all buses and so one c; a single entry is just the unused
  // entry 0.
  if (options.c || kv.size() < 2) return false;
  // The factors are compared, not the voltages: buses of 13.8 and 132 kV differ in voltage but are
  // both above 1 kV, so they share one c.
  const double first = voltage_factor_of(options, kv[1]);
  return std::any_of(kv.begin() + 1, kv.end(),
                     [&](double v) { return voltage_factor_of(options, v) != first; });
}

std::optional<std::vector<BusFigures>> bus_figures(const CaseData& data,
                                                   const RatingOptions& options,
                                                   const std::vector<double>& kv) {
  const int n = data.bus_rows();
  std::vector<BusFigures> buses(static_cast<std::size_t>(n) + 1);
  // Method C: the network once at the equivalent frequency of the peak,
  // once at that of the DC component.
  std::optional<std::vector<std::complex<double>>> at_peak;
  std::optional<std::vector<std::complex<double>>> at_dc;
  const double peak_ratio = peak_frequency_ratio(options.frequency);
  const double dc_ratio = dc_frequency_ratio(options.frequency, options.t_min);
  if (options.method_c) {
    at_peak = scaled_thevenin_impedances(data, peak_ratio);
    at_dc = scaled_thevenin_impedances(data, dc_ratio);
    // Both networks must be solved, as each bus takes its peak from one and its DC decay from the
    // other.
    if (!at_peak || !at_dc) return std::nullopt;
  }
  // A single answer for the whole network, found once before the loop: one such branch affects the
  // method B factor of the buses in general.
  const bool safety_factor = has_branch_at_or_above_method_b_ratio(data);
  for (int k = 1; k <= n; ++k) {
    BusFigures& b = buses[static_cast<std::size_t>(k)];
    b.kv = bus_kv(kv, options, k);
    b.c = voltage_factor_of(options, b.kv);
    // The diagonal element is the Thevenin impedance seen from bus k, so the matrix must already
    // hold the inverted network.
    const Complex z1 = data.seq_matrix_1.at(k, k);
    b.r_over_x = r_over_x_of(z1.re, z1.im);
    if (options.method_c) {
      const auto i = static_cast<std::size_t>(k);
      const std::complex<double> zc = (*at_peak)[i];
      const std::complex<double> zdc = (*at_dc)[i];
      // Each impedance goes with the frequency ratio it was solved at; exchanging `peak_ratio` and
      // `dc_ratio` would spoil both results.
      b.kappa = peak_factor(method_c_r_over_x(zc.real(), zc.imag(), peak_ratio));
      b.peak_factor = b.kappa;
      b.dc_r_over_x = method_c_r_over_x(zdc.real(), zdc.imag(), dc_ratio);
    } else {
      // The plain kappa is kept beside the adjusted peak factor because fault_figures uses kappa
      // for Ith and the adjusted factor for ip.
      b.kappa = peak_factor(b.r_over_x);
      b.peak_factor =
          method_b_peak_factor(b.kappa, safety_factor, b.kv > 0.0 && is_low_voltage(b.kv));
      b.dc_r_over_x = b.r_over_x;
    }
  }
  return buses;
}

FaultFigures fault_figures(int number, const FaultSpec& fault_spec, const FaultResults& results,
                           const BusFigures& bus, const RatingOptions& options) {
  FaultFigures f;
  f.number = number;
  f.bus = fault_spec.fault_bus;
  f.type = results.fault_type;
  f.finite = results.results_finite;
  // The currents stay at 0 for a fault without finite results; worst_fault skips it by this flag,
  // so those zeros are never taken for a duty.
  if (!f.finite) return f;
  f.ikss = fault_current_modulus(results);
  if (f.type == FaultType::double_line_to_ground) {
    f.ikss_earth = modulus(results.fault_ground_current);
  }
  f.ip = peak_current(bus.peak_factor, f.ikss);
  f.idc = dc_component(f.ikss, options.frequency, options.t_min, bus.dc_r_over_x);
  // Without the machines' ratings the breaking current is taken as I"k,
  // which is on the safe side.
  f.ib = f.ikss;
  // Needs `ib` and `idc`, both set above.
  f.ib_asym = asymmetrical_breaking_current(f.ib, f.idc);
  f.ith = thermal_equivalent_current(f.ikss, bus.kappa, options.frequency, options.tk);
  return f;
}

namespace {

// The largest value of one figure over the faults at `bus`, kept in `row`.
template <class Value>
bool worst_fault(const std::vector<FaultFigures>& faults, int bus, Value value, DutyRow& row) {
  bool found = false;
  for (const FaultFigures& f : faults) {
    if (f.bus != bus || !f.finite) continue;
    const double v = value(f);
    // The first finite fault is taken whatever its value, and a later one must be strictly larger.
    // With 12.1, 18.4 and 18.4 kA the row names the second fault.
    if (!found || v > row.value_ka) {
      found = true;
      row.value_ka = v;
      row.fault_number = f.number;
      row.type = f.type;
    }
  }
  return found;
}

}  // namespace

std::vector<DutyRow> duty_rows(const std::vector<FaultFigures>& faults,
                               const std::vector<BusFigures>& buses,
                               const std::vector<std::optional<BusRatings>>& ratings,
                               const RatingOptions& options, double mva_base) {
  std::vector<DutyRow> rows;
  // Stops at the shorter of the two vectors, so an empty `ratings` gives no rows.
  for (std::size_t k = 1; k < ratings.size() && k < buses.size(); ++k) {
    if (!ratings[k]) continue;
    const BusRatings& r = *ratings[k];
    const BusFigures& b = buses[k];
    // Converts with the base voltage of this bus, which must be above 0.
    auto ka = [&](double pu) { return kiloamperes(pu, mva_base, b.kv); };
    const int bus = static_cast<int>(k);
    auto add = [&](DutyRow::Figure figure, const std::optional<double>& rating, double time,
                   auto value) {
      // A rating not given makes no row, and neither does a bus where no finite fault was
      // computed.
      if (!rating) return;
      DutyRow row;
      row.bus = bus;
      row.figure = figure;
      row.rating_ka = *rating;
      row.time_s = time;
      if (!worst_fault(faults, bus, value, row)) return;
      row.state = duty_state(row.value_ka, row.rating_ka);
      rows.push_back(row);
    };
    add(DutyRow::Figure::breaking, r.breaking_ka, 0.0,
        [&](const FaultFigures& f) { return ka(f.ib_asym); });
    add(DutyRow::Figure::making, r.making_ka, 0.0,
        [&](const FaultFigures& f) { return ka(f.ip); });
    // Ith is worked again for the rating's own time, since `f.ith` holds it for `options.tk`: a 3
    // s rating is compared with a 3 s current even when tk is 1 s. The 0 stands in only when no
    // time was given; parse_ratings then leaves the short-time current empty too, and no row is
    // made.
    const double t = r.short_time_s.value_or(0.0);
    add(DutyRow::Figure::short_time, r.short_time_ka, t, [&](const FaultFigures& f) {
      return ka(thermal_equivalent_current(f.ikss, b.kappa, options.frequency, t));
    });
  }
  return rows;
}

}  // namespace kestro
