// The three sequence matrices: the six sections of the report that list
// them (admittances, then impedances) and the inversion between them.
#pragma once

#include "case_data.h"
#include "io/layout.h"
#include "io/record_io.h"
#include "units.h"

namespace kestro {

// The four layouts of a matrix body, built at run time to fit the number of
// buses n: every matrix row is printed whole, n columns of nine characters.
struct MatrixLayouts {
  Layout names;     // (4X,nn(3X,A6))
  Layout numbers;   // (1X,nn(7X,I2)/)
  Layout real_row;  // (I3,nn(1X,F8.4))
  Layout imag_row;  // (3X,nn(1X,F8.4)/)
};

// Builds the four layouts by internal WRITEs of n (1 to MAX_BUSES).
MatrixLayouts build_matrix_layouts(RecordIo& io, std::int32_t n);

// One section: its header records, then the bus names, the bus numbers and
// each row i as a line of real parts over a line of imaginary parts.
void write_matrix_section(RecordIo& io, const Layout& header_layout, const SequenceMatrix& matrix,
                          const CaseData& data, const MatrixLayouts& layouts);

// The three admittance sections (zero, positive, negative sequence); returns
// the body layouts, built for the case's number of buses, for the
// impedance sections.
MatrixLayouts list_admittance_matrices(RecordIo& io, const CaseData& data);

// The sequence networks whose inversion met a zero pivot.
struct SingularNetworks {
  bool positive;
  bool negative;
  bool zero;
};

// Turns the three admittance matrices in place into impedance matrices,
// the positive sequence first, then the negative, then the zero sequence.
// A zero pivot leaves its matrix half transformed.
SingularNetworks invert_sequence_matrices(CaseData& data);

// The three impedance sections, each matrix as the inversion left it: the
// report keeps the whole stage even when an inversion failed.
void list_impedance_matrices(RecordIo& io, const CaseData& data, const MatrixLayouts& layouts);

// Names every singular network on the screen and in the report, where the
// listing ends; returns whether there was one (no fault is then computed).
bool write_singular_networks(RecordIo& io, const SingularNetworks& singular);

}  // namespace kestro
