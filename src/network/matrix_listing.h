// The three sequence matrices in the report: the six sections that list
// them (admittances, then impedances), and where the listing ends, the
// message for a network that could not be inverted.
#pragma once

#include <optional>

#include "io/layout.h"
#include "io/record_io.h"
#include "model/case_data.h"
#include "model/refusal.h"
#include "model/units.h"
#include "network/sequence_inversion.h"

namespace kestro {

// The four layouts of a matrix body, built at run time to fit the number of
// buses n: every matrix row is printed whole, n columns of nine characters.
struct MatrixLayouts {
  Layout names;     // (4X,nn(3X,A6))
  Layout numbers;   // (1X,nn(7X,I2)/)
  Layout real_row;  // (I3,nn(1X,F8.4))
  Layout imag_row;  // (3X,nn(1X,F8.4)/)
};

// Builds the four layouts by internal WRITEs of n (1 to MATRIX_ORDER).
MatrixLayouts build_matrix_layouts(RecordIo& io, std::int32_t n);

// One section: its header records, then the bus names, the bus numbers and
// each row i as a line of real parts over a line of imaginary parts.
void write_matrix_section(RecordIo& io, const Layout& header_layout, const SequenceMatrix& matrix,
                          const CaseData& data, const MatrixLayouts& layouts);

// The three admittance sections (zero, positive, negative sequence); returns
// the body layouts, built for the case's number of buses, for the
// impedance sections.
MatrixLayouts list_admittance_matrices(RecordIo& io, const CaseData& data);

// The three impedance sections, each matrix as the inversion left it: the
// report keeps the whole stage even when an inversion failed.
void list_impedance_matrices(RecordIo& io, const CaseData& data, const MatrixLayouts& layouts);

// Names every singular network on the screen and in the report, where the
// listing ends; the refusal (naming the first of them) when there was one:
// no fault is then computed.
std::optional<Refusal> write_singular_networks(RecordIo& io, const SingularNetworks& singular);

}  // namespace kestro
