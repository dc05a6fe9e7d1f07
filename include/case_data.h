// The workspace of a run: the case (`CaseData`), the chosen fault
// (`FaultSpec`) and everything computed for it (`FaultResults`).
//
// All three are plain records.  `main_program` owns one zero-filled instance
// of each for the whole run and passes them by reference to the stages.
// Tables are indexed from 1 as the electrical literature numbers buses and
// elements: entry 0 of every array is unused.
#pragma once

#include <cstdint>
#include <string_view>

#include "complex.h"
#include "fixed_chars.h"

namespace kestro {

// Capacity of the element table: lines, transformers and generators together.
inline constexpr int MAX_ELEMENTS = 999;
// Capacity of the bus table, and order of the storage of each sequence matrix.
inline constexpr int MAX_BUSES = 99;

using BusName = Chars<6>;
using ConnectionCode = Chars<2>;

// The normalised winding connections of transformers and generators.
inline constexpr std::string_view GROUNDED_WYE = "YN";  // neutral to ground through its impedance
inline constexpr std::string_view ISOLATED_WYE = "Y ";  // neutral not connected
inline constexpr std::string_view DELTA = "D ";

// A sequence network matrix of MAX_BUSES x MAX_BUSES entries, stored column
// by column with leading dimension MAX_BUSES; entry (i, j), counted from 1,
// lies at (i - 1) + MAX_BUSES * (j - 1).
struct SequenceMatrix {
  Complex entries[MAX_BUSES * MAX_BUSES];

  Complex& at(int i, int j) { return entries[(i - 1) + MAX_BUSES * (j - 1)]; }
  const Complex& at(int i, int j) const {
    return entries[(i - 1) + MAX_BUSES * (j - 1)];
  }
};

struct CaseData {
  // Header, as read from the case file.
  std::int32_t bus_count;
  std::int32_t line_count;
  std::int32_t transformer_count;
  std::int32_t generator_count;
  std::int32_t yd_clock_index;  // phase shift of the wye-delta transformers, in 30-degree steps
  float prefault_voltage;       // per unit; 0 in the file means 1.0

  Chars<72> title_1;
  Chars<72> title_2;
  Chars<34> case_file_name;
  Chars<34> report_file_name;
  Chars<2> data_ok;  // "SI" or "NO" once a confirmation was answered; zero bytes before

  // Element table: lines 1..line_count, then transformers, then generators.
  BusName from_name[MAX_ELEMENTS + 1];
  BusName to_name[MAX_ELEMENTS + 1];
  ConnectionCode conn_from[MAX_ELEMENTS + 1];
  ConnectionCode conn_to[MAX_ELEMENTS + 1];
  Complex z0[MAX_ELEMENTS + 1];
  Complex z1[MAX_ELEMENTS + 1];
  Complex z2[MAX_ELEMENTS + 1];
  std::int32_t from_bus[MAX_ELEMENTS + 1];
  std::int32_t to_bus[MAX_ELEMENTS + 1];

  // Bus table: bus_name[n] is the name of bus n.
  BusName bus_name[MAX_BUSES + 1];

  // Admittance matrices after assembly, impedance matrices after inversion.
  SequenceMatrix seq_matrix_0;
  SequenceMatrix seq_matrix_1;
  SequenceMatrix seq_matrix_2;

  int element_count() const { return line_count + transformer_count + generator_count; }
};

struct FaultSpec {
  std::int32_t fault_type;  // 1 three-phase, 2 line-to-line, 3 double line-to-ground, 4 single line-to-ground
  std::int32_t fault_bus;   // 1..bus_count
  float fault_r;            // fault resistance, per unit
  float fault_x;            // fault reactance, per unit
};

struct FaultResults {
  // Current from the network into the fault.
  Complex fault_i0;
  Complex fault_i1;
  Complex fault_i2;
  Complex fault_ia;
  Complex fault_ib;
  Complex fault_ic;
  Complex fault_ground_current;  // 3 * fault_i0

  // Post-fault bus voltages; bus_v1 and bus_v2 turned by the transformer phase shifts.
  Complex bus_v0[MAX_BUSES + 1];
  Complex bus_v1[MAX_BUSES + 1];
  Complex bus_v2[MAX_BUSES + 1];
  Complex bus_va[MAX_BUSES + 1];
  Complex bus_vb[MAX_BUSES + 1];
  Complex bus_vc[MAX_BUSES + 1];

  // Element currents, flowing from the end's bus into the element.
  Complex i0_from[MAX_ELEMENTS + 1];
  Complex i1_from[MAX_ELEMENTS + 1];
  Complex i2_from[MAX_ELEMENTS + 1];
  Complex i0_to[MAX_ELEMENTS + 1];
  Complex i1_to[MAX_ELEMENTS + 1];
  Complex i2_to[MAX_ELEMENTS + 1];
  Complex ia_from[MAX_ELEMENTS + 1];
  Complex ib_from[MAX_ELEMENTS + 1];
  Complex ic_from[MAX_ELEMENTS + 1];
  Complex ia_to[MAX_ELEMENTS + 1];
  Complex ib_to[MAX_ELEMENTS + 1];
  Complex ic_to[MAX_ELEMENTS + 1];
  // Neutral current, 3 times the zero-sequence current, of a grounded-wye
  // winding: a transformer end connected "YN" that faces a delta or another
  // grounded wye, and every generator (first end; zero unless "YN").
  Complex neutral_current_from[MAX_ELEMENTS + 1];
  Complex neutral_current_to[MAX_ELEMENTS + 1];

  // False when some value of the fault is not a finite number (a fault
  // impedance that cancels the Thevenin impedance): the report then holds
  // a message in place of the results.
  bool results_finite;
};

}  // namespace kestro
