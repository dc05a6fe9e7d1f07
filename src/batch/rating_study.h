// A rating study (--iec max|min): every fault bolted, its prefault voltage
// the voltage factor c of its bus, and for each fault the figures of
// IEC 60909-0 that equipment is rated by (I"k, ip, idc, Ib, Ib,asym, Ith,
// S"k), worked from the program's own results; then the duty of the
// switchgear at the buses whose ratings are given.  Currents are kept in
// per unit here; the table and the CSV turn them into kA by the bus's
// base voltage.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/base_voltages_file.h"
#include "batch/ratings_file.h"
#include "model/case_data.h"
#include "rating/duty_check.h"
#include "rating/voltage_factor.h"

namespace kestro {

// The options of a rating study, as the command line gives them.
struct RatingOptions {
  bool given = false;  // --iec
  StudyCase study_case = StudyCase::maximum;
  std::string kv_file;                              // --kv FILE
  double kv_all = 0.0;                              // --kv KV; 0 when not given
  std::optional<double> c;                          // --c
  double line_temperature = DEFAULT_END_TEMPERATURE;  // --line-temperature
  bool method_c = true;                             // --kappa C (false: B)
  double frequency = 50.0;                          // --frequency, Hz
  double t_min = 0.1;                               // --tmin, s
  double tk = 1.0;                                  // --tk, s
  std::string ratings_file;                         // --ratings

  bool has_base_voltages() const { return kv_all > 0.0 || !kv_file.empty(); }
};

// The c of a bus of base voltage `kv` (0: none given, taken as above 1 kV).
double voltage_factor_of(const RatingOptions& options, double kv);

// The c the case is listed with: the one of its highest base voltage
// (every bus has its own c where the base voltages lie on both sides of
// 1 kV; a fault is computed with the c of its bus).
double listed_voltage_factor(const RatingOptions& options,
                             const std::vector<BaseVoltageLine>& kv_lines);

// Whether the buses' c are not all one (base voltages on both sides of
// 1 kV, no --c).
bool voltage_factor_varies(const RatingOptions& options, const std::vector<double>& kv);

// The figures of one bus, the same for every fault there.
struct BusFigures {
  double kv = 0.0;           // base voltage, 0 when none was given
  double c = 0.0;
  double r_over_x = 0.0;     // R1/X1 of the Thevenin impedance
  double kappa = 0.0;        // by the method in use
  double peak_factor = 0.0;  // ip / (sqrt(2) I"k): kappa, or method B's product
  double dc_r_over_x = 0.0;  // the R/X that idc decays with
};

// The figures of every bus of a prepared case (index the bus number, entry
// 0 unused), `kv` its base voltages (by bus, or empty); nothing when method
// C's network at its equivalent frequency has no solution.
std::optional<std::vector<BusFigures>> bus_figures(const CaseData& data,
                                                   const RatingOptions& options,
                                                   const std::vector<double>& kv);

// The figures of one computed fault, in per unit.
struct FaultFigures {
  int number = 0;  // the fault's number in the study, from 1
  int bus = 0;
  FaultType type = FaultType::three_phase;
  bool finite = true;
  double ikss = 0.0;        // largest phase current into the fault
  double ikss_earth = 0.0;  // 3 I0, of a double line-to-ground fault (0 otherwise)
  double ip = 0.0;
  double idc = 0.0;
  double ib = 0.0;
  double ib_asym = 0.0;
  double ith = 0.0;  // for --tk
};

FaultFigures fault_figures(int number, const FaultSpec& fault_spec, const FaultResults& results,
                           const BusFigures& bus, const RatingOptions& options);

// One figure of a bus against its rating: the largest over the faults at
// the bus, in kA.
struct DutyRow {
  enum class Figure { breaking, making, short_time };
  int bus = 0;
  Figure figure = Figure::breaking;
  int fault_number = 0;  // the fault that gave the largest figure
  FaultType type = FaultType::three_phase;
  double value_ka = 0.0;   // Ib,asym, ip, or Ith for the rating's time
  double rating_ka = 0.0;
  double time_s = 0.0;     // the short-time rating's time (short_time only)
  DutyState state = DutyState::within;
};

// Everything a rating study gives, for the table and the CSV.
struct RatingResults {
  std::vector<BusName> names;        // by bus number, entry 0 unused
  std::vector<BusFigures> buses;     // by bus number, entry 0 unused
  std::vector<FaultFigures> faults;  // in the order they were computed
  std::vector<DutyRow> duties;
  bool ratings_given = false;         // --ratings
  bool safety_factor = false;         // method B's 1.15 (some branch with R/X >= 0.3)
  bool c_varies = false;              // buses on both sides of 1 kV, each with its c
  double listed_c = 0.0;              // the c the case was listed with
  double line_resistance_factor = 1.0;
};

// The duty rows of every bus with ratings, in bus order, each bus's rows
// as breaking, making, short time (a rating not given has no row).
// Needs base voltages (`buses[k].kv` above 0) and `mva_base`.
std::vector<DutyRow> duty_rows(const std::vector<FaultFigures>& faults,
                               const std::vector<BusFigures>& buses,
                               const std::vector<std::optional<BusRatings>>& ratings,
                               const RatingOptions& options, double mva_base);

}  // namespace kestro
