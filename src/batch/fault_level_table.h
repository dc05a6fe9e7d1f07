// The fault-level table of a batch study: one row per faulted bus (and
// fault impedance), with the fault current of each fault type computed
// there and the bus's positive- and zero-sequence Thevenin impedances; and
// the table of a rating study (--iec), one row per fault with the figures
// equipment is rated by, and the duty of the switchgear.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/rating_study.h"
#include "model/case_data.h"

namespace kestro {

struct FaultLevelRow {
  std::int32_t bus;
  BusName name;
  float fault_r;
  float fault_x;
  // By FaultType, the fault computed.
  bool computed[FAULT_TYPE_COUNT];
  bool finite[FAULT_TYPE_COUNT];    // false for a fault without a finite solution
  float current[FAULT_TYPE_COUNT];  // largest phase current into the fault, per unit
  Complex z1;        // Thevenin impedances: diagonal entries of the impedance matrices
  Complex z0;
  // The network of the row's faults, in the words of a faults file (code
  // page 850), empty for the case's own: where the fault lies when not at
  // a bus ("linea AT1 AT2 25%"), and the elements out of service.  The bus
  // number of such a row is that of the derived network, and not shown.
  std::string network;
};

struct FaultLevelTable {
  std::vector<FaultLevelRow> rows;  // in the order the buses were first faulted
};

// Adds one computed fault to its bus's row (a later fault of the same type
// at the same bus, impedance and network takes the place of the earlier
// one).  `place` ("barra" for a bus) and `out` (the elements out of
// service, "" for none) say on which network the fault was computed,
// `data` being that network.
void add_to_fault_levels(FaultLevelTable& summary, const CaseData& data, const FaultSpec& fault_spec,
                         const FaultResults& results, std::string_view place = "barra",
                         std::string_view out = {});

// The largest of the three phase currents into the fault.
float fault_current_modulus(const FaultResults& results);

// The current of `type` in `row` as the table prints it, without its
// padding: the number, "NO FINITA", or "-" for a type not computed there.
std::string printed_fault_level(const FaultLevelRow& row, FaultType type);

// The figures of fault `f` of a rating study as its row of the rating
// table prints them, each after the table's heading of its column, in the
// table's unit ("kA" where the bus has a base voltage, "pu" otherwise);
// `ikss` is I"k in that unit.
struct PrintedRatingFigures {
  std::string unit;
  std::vector<std::pair<std::string, std::string>> figures;
  double ikss = 0.0;
};
PrintedRatingFigures printed_rating_figures(const RatingResults& results, const FaultFigures& f,
                                            double mva_base);

// The table as text (UTF-8), aligned columns.  With `mva_base` > 0 a last
// column gives the three-phase fault level |I| x base in MVA.
std::string format_fault_level_table(const FaultLevelTable& summary, float mva_base);

// The table of a rating study: heading lines that give the case, c, the
// method of the peak factor, f, t_min, Tk and what was assumed; one row
// per fault with its figures (kA where base voltages are given, pu
// otherwise, and S"k in MVA with `mva_base` > 0); then, with ratings, the
// duty of the switchgear at each bus and a line that says whether any
// rating is exceeded.  UTF-8, aligned columns.
std::string format_rating_table(const RatingResults& results, const RatingOptions& options,
                                double mva_base);

}  // namespace kestro
