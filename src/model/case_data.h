// The workspace of a run: the case (`CaseData`), the chosen fault
// (`FaultSpec`) and everything computed for it (`FaultResults`).
//
// All three are plain records.  A run (the dialogue's or a batch study's)
// owns one zero-filled instance of each, its workspace (study/workspace.h),
// and passes them by reference to the stages.
// Tables are indexed from 1 as the electrical literature numbers buses and
// elements: entry 0 of every array is unused.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "model/complex.h"
#include "model/fixed_chars.h"

namespace kestro {

// Capacity of the element table: lines, transformers and generators together.
inline constexpr int MAX_ELEMENTS = 30000;
// Capacity of the bus table.
inline constexpr int MAX_BUSES = 10000;

// The largest case of the dense single-precision matrices (the classic
// path): the order of the storage of each sequence matrix, and the elements
// its tables were made for.  A larger case runs on the factorised sparse
// network in double precision.
inline constexpr int MATRIX_ORDER = 99;
inline constexpr int DENSE_MAX_ELEMENTS = 999;

using BusName = Chars<6>;
// The longest bus name, in characters.
inline constexpr std::size_t BUS_NAME_LENGTH = sizeof(BusName::bytes);
using ConnectionCode = Chars<2>;

// A bus name as one number, equal for equal names (names of one width are
// equal byte for byte): the key by which large tables find a name at once.
inline std::uint64_t bus_key(const BusName& name) {
  std::uint64_t key = 0;
  std::memcpy(&key, name.bytes, sizeof name.bytes);
  return key;
}

// The name of the reference (ground) node: a generator's blank second end
// is given it, and it is never numbered (bus number 0).
inline constexpr std::string_view NEUTRAL_NAME = "NEUTRO";

// The normalised winding connections of transformers and generators.
inline constexpr std::string_view GROUNDED_WYE = "YN";  // neutral to ground through its impedance
inline constexpr std::string_view ISOLATED_WYE = "Y ";  // neutral not connected
inline constexpr std::string_view DELTA = "D ";

// A sequence network matrix of MATRIX_ORDER x MATRIX_ORDER entries, stored
// column by column with leading dimension MATRIX_ORDER; entry (i, j),
// counted from 1, lies at (i - 1) + MATRIX_ORDER * (j - 1).
struct SequenceMatrix {
  Complex entries[MATRIX_ORDER * MATRIX_ORDER];

  Complex& at(int i, int j) { return entries[(i - 1) + MATRIX_ORDER * (j - 1)]; }
  const Complex& at(int i, int j) const {
    return entries[(i - 1) + MATRIX_ORDER * (j - 1)];
  }
};

// A count as far as a table of `capacity` rows holds it: 0 for a negative
// count, the capacity for a larger one.  The case stage refuses headers
// whose counts do not fit the tables; the clamp only keeps a bad count from
// reading or writing past a table.
constexpr int rows_in_table(long long count, int capacity) {
  return count < 0 ? 0 : count < capacity ? static_cast<int>(count) : capacity;
}

// Element numbers first..last of one kind, as `for (int e : range)` walks
// them; empty when last < first.
struct ElementRange {
  int first;
  int last;

  bool contains(int e) const { return e >= first && e <= last; }

  struct Iterator {
    int e;
    int operator*() const { return e; }
    Iterator& operator++() {
      ++e;
      return *this;
    }
    bool operator!=(Iterator other) const { return e != other.e; }
  };
  Iterator begin() const { return {first}; }
  Iterator end() const { return {last < first ? first : last + 1}; }
};

// The `count` element numbers that follow the first `before` ones, kept
// within the table.  An empty range still starts where its kind would (the
// row after the kinds before it).
constexpr ElementRange element_range(long long before, long long count) {
  const int first = 1 + rows_in_table(before, MAX_ELEMENTS);
  const int last = rows_in_table(before + (count > 0 ? count : 0), MAX_ELEMENTS);
  return {first, last};
}

struct CaseData {
  // Header, as read from the case file.
  std::int32_t bus_count;
  std::int32_t line_count;
  std::int32_t transformer_count;
  std::int32_t generator_count;
  std::int32_t yd_clock_index;  // phase shift of the wye-delta transformers, in 30-degree steps
  float prefault_voltage;       // per unit; 0 in the file means 1.0
  // Records of the transformer settings section (clock index and ratio of
  // single transformers); 0 when the case has none.
  std::int32_t setting_count;
  // Records of the earthing transformers section; 0 when the case has none.
  std::int32_t earthing_count;
  // Units of the three-winding transformers section; 0 when the case has
  // none.  Each unit becomes three rows at the end of the transformers
  // (winding_rows in all, 0 until the section is read): a branch from the
  // unit's star point, a bus of its own named after it (star_bus_name), to
  // the bus of each winding.  The header's bus_count and transformer_count
  // then include the star points and the rows.
  std::int32_t three_winding_count;
  std::int32_t winding_rows;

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
  // Settings of transformer k, from the settings section: its own clock
  // index when own_clock[k] is set (otherwise the header's applies), and
  // its ratio, the per-unit turns ratio of the first winding to the
  // second (0, as the workspace starts, stands for 1).
  bool own_clock[MAX_ELEMENTS + 1];
  std::int32_t clock_index[MAX_ELEMENTS + 1];
  float ratio[MAX_ELEMENTS + 1];
  // Total shunt susceptance of line k in the positive (and negative) and
  // in the zero sequence, per unit: half of it stands at each end.
  float b1[MAX_ELEMENTS + 1];
  float b0[MAX_ELEMENTS + 1];

  // Earthing transformers 1..earthing_count: the bus each stands at, its
  // zero-sequence impedance with three times its neutral impedance
  // (earthing_z0) and, as read, the neutral impedance alone.  They have no
  // positive- or negative-sequence path.
  BusName earthing_name[MAX_ELEMENTS + 1];
  Complex earthing_z0[MAX_ELEMENTS + 1];
  Complex earthing_zn[MAX_ELEMENTS + 1];
  std::int32_t earthing_bus[MAX_ELEMENTS + 1];

  // Bus table: bus_name[n] is the name of bus n.
  BusName bus_name[MAX_BUSES + 1];

  // Admittance matrices after assembly, impedance matrices after inversion
  // (the dense path only: a case on the factorised network leaves them zero).
  SequenceMatrix seq_matrix_0;
  SequenceMatrix seq_matrix_1;
  SequenceMatrix seq_matrix_2;

  // Whether some transformer has a clock index of its own.
  bool has_own_clocks() const {
    for (const int k : transformer_range()) {
      if (own_clock[k]) return true;
    }
    return false;
  }
  // The turns ratio of element k: 1 unless a setting gives another.
  float ratio_of(int k) const { return ratio[k] == 0.0f ? 1.0f : ratio[k]; }

  int element_count() const { return line_count + transformer_count + generator_count; }

  // Rows of the earthing transformers table in use.
  int earthing_rows() const { return rows_in_table(earthing_count, MAX_ELEMENTS); }

  // Rows of the bus and element tables in use, kept within the tables.
  int bus_rows() const { return rows_in_table(bus_count, MAX_BUSES); }
  int element_rows() const {
    return rows_in_table(static_cast<long long>(line_count) + transformer_count + generator_count,
                         MAX_ELEMENTS);
  }

  // Whether bus n is the star point of a three-winding unit.
  bool is_star_point(int n) const;

  // Number of the bus whose name is exactly `typed`, 0 when there is none.
  // Every row is compared, so the highest matching number would win.
  int bus_named(const BusName& typed) const {
    int found = 0;
    for (int n = 1; n <= bus_rows(); ++n) {
      if (typed == bus_name[n]) found = n;
    }
    return found;
  }

  // Lines, transformers and generators follow each other in the element
  // table; the branches are the lines and the transformers together.
  ElementRange line_range() const { return element_range(0, line_count); }
  ElementRange transformer_range() const { return element_range(line_count, transformer_count); }
  ElementRange generator_range() const {
    return element_range(static_cast<long long>(line_count) + transformer_count, generator_count);
  }
  ElementRange branch_range() const {
    return element_range(0, static_cast<long long>(line_count) + transformer_count);
  }

  // The line of the case file that holds element k: after the two titles,
  // the header's caption and the header, each section's caption comes
  // before its records, so a line stands on line 5 + k, a transformer on
  // 6 + k and a generator on 7 + k.
  long record_line(int k) const {
    if (line_range().contains(k)) return 5L + k;
    if (transformer_range().contains(k)) {
      const int first_winding = transformer_range().last - winding_rows + 1;
      if (k < first_winding) return 6L + k;
      return three_winding_line((k - first_winding) / 3 + 1, 1);
    }
    return 7L + k - winding_rows;
  }
  // The element rows the case file holds records of.
  int file_element_rows() const { return element_rows() - winding_rows; }
  // Whether element k is a winding of a three-winding unit, and which: unit
  // (from 1) and winding (1 to 3).
  bool is_winding(int k) const {
    return transformer_range().contains(k) && k > transformer_range().last - winding_rows;
  }
  int unit_of_winding(int k) const {
    return (k - (transformer_range().last - winding_rows + 1)) / 3 + 1;
  }
  int winding_of(int k) const {
    return (k - (transformer_range().last - winding_rows + 1)) % 3 + 1;
  }
  // The line of record i (from 1) of the transformer settings section,
  // which follows the generators and its own caption.
  long setting_line(int i) const { return 8L + file_element_rows() + i; }
  // The line of record i (from 1) of the earthing transformers section,
  // after the settings section (when there is one) and its own caption.
  long earthing_line(int i) const {
    const long settings = setting_count > 0 ? 1L + setting_count : 0L;
    return 8L + file_element_rows() + settings + i;
  }
  // Line j (1 to 3) of unit i of the three-winding transformers section,
  // after the earthing transformers (when there are any) and its caption.
  long three_winding_line(int i, int j) const {
    const long settings = setting_count > 0 ? 1L + setting_count : 0L;
    const long earthing = earthing_count > 0 ? 1L + earthing_count : 0L;
    return 8L + file_element_rows() + settings + earthing + 3L * (i - 1) + j;
  }
};

// The name of the star point of three-winding unit `unit` (1 to 99): "*T3D"
// and the unit's number in two digits.
inline BusName star_bus_name(int unit) {
  BusName name{};
  const char digits[] = {static_cast<char>('0' + unit / 10 % 10), static_cast<char>('0' + unit % 10)};
  name.assign(std::string_view("*T3D"));
  name.bytes[4] = digits[0];
  name.bytes[5] = digits[1];
  return name;
}

inline bool CaseData::is_star_point(int n) const {
  for (int u = 1; u <= three_winding_count && u <= MAX_BUSES; ++u) {
    if (bus_name[n] == star_bus_name(u)) return true;
  }
  return false;
}

// Element k of `from` copied whole into row `row` of `to`: every table of
// the element rows, as read.  The numbered ends (from_bus, to_bus) are
// copied too; a network made of copied rows is numbered anew.  A table
// added to the element rows belongs here, so that a network derived from
// a case (a line split, an element out of service) still holds it.
inline void copy_element(CaseData& to, int row, const CaseData& from, int k) {
  to.from_name[row] = from.from_name[k];
  to.to_name[row] = from.to_name[k];
  to.conn_from[row] = from.conn_from[k];
  to.conn_to[row] = from.conn_to[k];
  to.z0[row] = from.z0[k];
  to.z1[row] = from.z1[k];
  to.z2[row] = from.z2[k];
  to.from_bus[row] = from.from_bus[k];
  to.to_bus[row] = from.to_bus[k];
  to.own_clock[row] = from.own_clock[k];
  to.clock_index[row] = from.clock_index[k];
  to.ratio[row] = from.ratio[k];
  to.b1[row] = from.b1[k];
  to.b0[row] = from.b0[k];
}
// A field added to CaseData changes its size: if it is held per element,
// copy it in copy_element above, then set the size here.
static_assert(sizeof(CaseData) == 3025584,
              "CaseData changed: copy every new per-element table in copy_element");

// The four fault types, in the order of the menu that offers them.
enum class FaultType : std::int32_t {
  three_phase,
  line_to_line,
  double_line_to_ground,
  single_line_to_ground,
};
inline constexpr int FAULT_TYPE_COUNT = 4;
inline constexpr FaultType FAULT_TYPES[FAULT_TYPE_COUNT] = {
    FaultType::three_phase, FaultType::line_to_line, FaultType::double_line_to_ground,
    FaultType::single_line_to_ground};

// The digit that chooses `type` at the menu: 1 to 4.
constexpr std::int32_t menu_digit(FaultType type) { return static_cast<std::int32_t>(type) + 1; }

// Whether `digit` is one the menu offers.
constexpr bool is_menu_digit(std::int32_t digit) {
  return digit >= menu_digit(FAULT_TYPES[0]) &&
         digit <= menu_digit(FAULT_TYPES[FAULT_TYPE_COUNT - 1]);
}

// The fault computed for the digit typed at the menu: 2, 3 and 4 choose
// their own type; 1, and every digit the menu does not offer, a three-phase
// fault.
constexpr FaultType computed_fault_type(std::int32_t digit) {
  return is_menu_digit(digit) ? FAULT_TYPES[digit - menu_digit(FAULT_TYPES[0])]
                              : FaultType::three_phase;
}

struct FaultSpec {
  std::int32_t fault_type;  // the digit typed at the menu, stored as typed (see menu_digit)
  std::int32_t fault_bus;   // 1..bus_count
  float fault_r;            // fault resistance, per unit
  float fault_x;            // fault reactance, per unit
};

struct FaultResults {
  // The fault that was computed for the typed digit (computed_fault_type).
  FaultType fault_type;

  // Current from the network into the fault.
  Complex fault_i0;
  Complex fault_i1;
  Complex fault_i2;
  Complex fault_ia;
  Complex fault_ib;
  Complex fault_ic;
  Complex fault_ground_current;  // 3 * fault_i0

  // Thevenin impedances at the faulted bus, by sequence: the diagonal
  // entries of the impedance matrices.
  Complex thevenin_z0;
  Complex thevenin_z1;
  Complex thevenin_z2;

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
  // Earthing transformer i: its zero-sequence current, from its bus into
  // it (the current of each of its three phases), and its neutral current,
  // 3 times that.
  Complex earthing_i0[MAX_ELEMENTS + 1];
  Complex earthing_neutral[MAX_ELEMENTS + 1];

  // False when some value of the fault is not a finite number (a fault
  // impedance that cancels the Thevenin impedance): the report then holds
  // a message in place of the results.
  bool results_finite;
};

}  // namespace kestro
