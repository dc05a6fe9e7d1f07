// Reader of the case file (unit 8): titles, header and one fixed-column
// record per line, transformer and generator.  It composes the stored
// sequence impedances, normalises the connection codes and names a
// generator's blank second end "NEUTRO".
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/case_data.h"
#include "io/record_io.h"
#include "model/units.h"

namespace kestro {

// The values of a record as they stand in the file, for the listing.
struct RecordValues {
  float v[8];
  // The names of v[0], v[1], ... as the listing heads them.
  std::span<const std::string_view> names;
  // The warnings of the numbers read with blanks between their characters
  // (case/listing_warnings.h), in the order of the record.
  std::vector<std::string> spaced;
};

// A number of a record that is no finite number (beyond the range of single
// precision), or a prefault voltage outside 0 < V <= 2 pu, is refused as
// the engine refuses a field it cannot read: an IoError naming the file,
// line, columns and field, before anything of it is listed.

// Lines 1 to 4: the two titles, the header caption (discarded) and the
// header; a prefault voltage of 0 becomes 1.0.  Returns the warnings of the
// header's numbers read with blanks between their characters.
std::vector<std::string> read_case_header(RecordIo& io, CaseData& data);
// One caption line, discarded.
void skip_caption(RecordIo& io);
// One line record into element k (the k-th line of the case); Ro, Xo, R1,
// X1, B1, B0 as read (names: the first four only), Ro and R1 times `resistance_factor` (each product rounded
// once to single precision) both in the case and in the values returned.
RecordValues read_line_record(RecordIo& io, CaseData& data, int k,
                              double resistance_factor = 1.0);
// One transformer record into element k; Ro, Xo, R1, X1, RNi, XNi, RNf, XNf as read.
RecordValues read_transformer_record(RecordIo& io, CaseData& data, int k);
// One generator record into element k; Ro, Xo, R1, X1, R2, X2, Rn, Xn as read.
RecordValues read_generator_record(RecordIo& io, CaseData& data, int k);

// Record i (from 1) of the transformer settings section: the two names of
// a transformer's record, its clock index (two blanks: the header's) and
// its turns ratio (0 or blank: 1).  It sets the first transformer with
// those ends, in that order, that `taken` (indexed by element) does not
// hold yet, marks it taken and returns its element number.  A setting that
// names no such transformer, an index outside 0 to 11 (or odd between two
// windings of one kind), or a ratio outside 0.5 to 2 is refused.
int read_transformer_setting(RecordIo& io, CaseData& data, int i, std::vector<bool>& taken);

// Record i (from 1) of the earthing transformers section into row i of
// their table: the bus, Ro, Xo and the neutral impedance Rn, Xn (as read,
// for the listing).  The zero-sequence impedance kept is Ro + 3 Rn +
// j (Xo + 3 Xn).
RecordValues read_earthing_record(RecordIo& io, CaseData& data, int i);

// One unit of the three-winding transformers section, as read: the buses,
// connection codes and clock indices of its windings (winding 1 is the
// reference of the shifts), and its impedances per unit: positive- and
// zero-sequence between each pair of windings (1-2, 1-3, 2-3) and the
// neutral impedance of each winding.
struct ThreeWindingUnit {
  BusName bus[3];
  ConnectionCode code[3];
  std::int32_t clock[3];  // 30-degree steps from winding 1 to each winding
  Complex z_pair[3];
  Complex z0_pair[3];
  Complex z_neutral[3];
  float v[18];  // the values as read, in the order of the record's lines
};

// Unit i (from 1) of the three-winding transformers section: three lines.
// Refused naming the line, the columns and the field: a code outside YN, Y
// and D, a winding at the bus of another, at NEUTRO or at no bus, a clock
// index outside 0 to 11 (odd between windings of one kind), a number that
// is no finite number.  A winding's bus counts among the NB buses of the
// header like any other (a delta tertiary may have a bus of its own).
ThreeWindingUnit read_three_winding_unit(RecordIo& io, const CaseData& data, int i);

// Adds the units as rows at the end of the transformers (the generators
// move up to make room): for each winding, a branch from the unit's star
// point to the winding's bus, of the winding's share of the pairwise
// impedances (the star equivalent), with three times its neutral impedance
// in the zero sequence; the star end is a grounded wye, so that a grounded
// wye winding passes the zero sequence through, a delta drains it at the
// star point and an isolated wye blocks it.  Counts the star points among
// the buses.
void add_three_winding_rows(CaseData& data, const std::vector<ThreeWindingUnit>& units);

// The code normalisations, applied by the readers.
void normalise_transformer_code(ConnectionCode& code);
void normalise_generator_code(ConnectionCode& code);

}  // namespace kestro
