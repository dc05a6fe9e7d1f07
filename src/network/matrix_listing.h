// The six matrix sections of the report: the three admittance matrices,
// their inversion, the three impedance matrices.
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

// Lists, inverts and lists again.  Returns false (after writing a message on
// the screen and in the report naming the sequence network) when an
// inversion met a zero pivot.
bool list_network_matrices(RecordIo& io, CaseData& data);

}  // namespace kestro
