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

// The code normalisations, applied by the readers.
void normalise_transformer_code(ConnectionCode& code);
void normalise_generator_code(ConnectionCode& code);

}  // namespace kestro
