#include "network/matrix_listing.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>

#include "model/data_error.h"

namespace kestro {

namespace {

const Layout kZeroAdmittanceHeader(
    "(/,/,8X,65('-'),/,8X,'M A T R I Z   A D M I T A N C I A   N O D A L',"
    "'   H O M O P O L A R',/,8X,65('-'),/,/,"
    "8X,'NOTA 1: En todo lo que sigue,  los valores contenidos  en  cada',/,"
    "16X,'celda de las  Matrices  expuestas deberan intrepretarse',/,"
    "16X,'como  PARTE REAL / PARTE IMAGINARIA.',/)");
const Layout kPositiveAdmittanceHeader(
    "(/,/,8X,61('-'),/,8X,'M A T R I Z   A D M I T A N C I A   N O D A L',"
    "'   D I R E C T A',/,8X,61('-'),/)");
const Layout kNegativeAdmittanceHeader(
    "(/,/,8X,61('-'),/,8X,'M A T R I Z   A D M I T A N C I A   N O D A L',"
    "'   I N V E R S A',/,8X,61('-'),/)");
const Layout kZeroImpedanceHeader(
    "(/,/,8X,65('-'),/,8X,'M A T R I Z   I M P E D A N C I A   N O D A L',"
    "'   H O M O P O L A R',/,8X,65('-'),/)");
const Layout kPositiveImpedanceHeader(
    "(/,/,8X,61('-'),/,8X,'M A T R I Z   I M P E D A N C I A   N O D A L',"
    "'   D I R E C T A',/,8X,61('-'),/)");
const Layout kNegativeImpedanceHeader(
    "(/,/,8X,61('-'),/,8X,'M A T R I Z   I M P E D A N C I A   N O D A L',"
    "'   I N V E R S A',/,8X,61('-'),/)");

// Layouts that write the body layouts: H editing copies the fixed text, I2
// puts the number of buses in as the repeat count.
const Layout kBuildNames("(4H(4X,,I2,8H(3X,A6)))");
const Layout kBuildNumbers("(4H(1X,,I2,9H(7X,I2)/))");
const Layout kBuildRealRow("(4H(I3,,I2,10H(1X,F8.4)))");
const Layout kBuildImagRow("(4H(3X,,I2,11H(1X,F8.4)/))");

// A further line of the data-error message, in its column.
const Layout kFurtherDetail("(5X,A)");

Layout built_layout(RecordIo& io, const Layout& building, std::int32_t n) {
  Chars<50> buffer{};
  io.write_internal(buffer, building, {out(n)});
  return Layout(buffer.view());
}

// A record of the body holds one item per bus (and the row number).
constexpr std::size_t kMaxItems = MATRIX_ORDER + 1;

void write_items(RecordIo& io, const Layout& layout, const OutItem* items, std::size_t count) {
  io.write(UNIT_REPORT, layout, OutItemSpan(items, count));
}

// A matrix entry as the listing prints it.  An inversion gone wrong can
// leave an infinity or a NaN, which the network is refused for once the
// listing is out; the listing prints it as the largest number of its sign,
// asterisks like any value too wide for its field, never as a word.
float listed(float x) {
  if (std::isfinite(x)) return x;
  return std::signbit(x) ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
}

// The body of a section: names, numbers, then every row of the matrix.
void write_matrix_body(RecordIo& io, const SequenceMatrix& matrix, const CaseData& data,
                       const MatrixLayouts& layouts) {
  const int n = data.bus_rows();
  const std::size_t columns = static_cast<std::size_t>(n);
  std::array<OutItem, kMaxItems> items{};

  for (int j = 1; j <= n; ++j) items[static_cast<std::size_t>(j - 1)] = out(data.bus_name[j]);
  write_items(io, layouts.names, items.data(), columns);
  for (int j = 1; j <= n; ++j) items[static_cast<std::size_t>(j - 1)] = out(std::int32_t{j});
  write_items(io, layouts.numbers, items.data(), columns);

  // Row i of the listing is row i of the matrix: M(i, j) stands under bus j.
  for (int i = 1; i <= n; ++i) {
    items[0] = out(std::int32_t{i});
    for (int j = 1; j <= n; ++j) {
      items[static_cast<std::size_t>(j)] = out(listed(matrix.at(i, j).re));
    }
    write_items(io, layouts.real_row, items.data(), columns + 1);
    for (int j = 1; j <= n; ++j) {
      items[static_cast<std::size_t>(j - 1)] = out(listed(matrix.at(i, j).im));
    }
    write_items(io, layouts.imag_row, items.data(), columns);
  }
}

}  // namespace

MatrixLayouts build_matrix_layouts(RecordIo& io, std::int32_t n) {
  return MatrixLayouts{built_layout(io, kBuildNames, n), built_layout(io, kBuildNumbers, n),
                       built_layout(io, kBuildRealRow, n), built_layout(io, kBuildImagRow, n)};
}

void write_matrix_section(RecordIo& io, const Layout& header_layout, const SequenceMatrix& matrix,
                          const CaseData& data, const MatrixLayouts& layouts) {
  io.write(UNIT_REPORT, header_layout);
  write_matrix_body(io, matrix, data, layouts);
}

MatrixLayouts list_admittance_matrices(RecordIo& io, const CaseData& data) {
  // Section 1 by hand: the body layouts are built once its header is out.
  io.write(UNIT_REPORT, kZeroAdmittanceHeader);
  const MatrixLayouts layouts = build_matrix_layouts(io, data.bus_count);
  write_matrix_body(io, data.seq_matrix_0, data, layouts);
  write_matrix_section(io, kPositiveAdmittanceHeader, data.seq_matrix_1, data, layouts);
  write_matrix_section(io, kNegativeAdmittanceHeader, data.seq_matrix_2, data, layouts);
  return layouts;
}

void list_impedance_matrices(RecordIo& io, const CaseData& data, const MatrixLayouts& layouts) {
  write_matrix_section(io, kZeroImpedanceHeader, data.seq_matrix_0, data, layouts);
  write_matrix_section(io, kPositiveImpedanceHeader, data.seq_matrix_1, data, layouts);
  write_matrix_section(io, kNegativeImpedanceHeader, data.seq_matrix_2, data, layouts);
}

std::optional<Refusal> write_singular_networks(RecordIo& io, const SingularNetworks& singular) {
  // In the order the inversions are made.
  const struct {
    bool failed;
    std::string_view message;
  } networks[] = {
      {singular.positive,
       "LA MATRIZ DE ADMITANCIA NODAL DIRECTA ES SINGULAR: NO SE PUEDE INVERTIR"},
      {singular.negative,
       "LA MATRIZ DE ADMITANCIA NODAL INVERSA ES SINGULAR: NO SE PUEDE INVERTIR"},
      {singular.zero,
       "LA MATRIZ DE ADMITANCIA NODAL HOMOPOLAR ES SINGULAR: NO SE PUEDE INVERTIR"},
  };
  std::optional<Refusal> refusal;
  for (const auto& network : networks) {
    if (!network.failed) continue;
    if (!refusal) {
      write_data_error(io, network.message);
      refusal = Refusal{Refusal::Reason::kSingularNetwork, std::string(network.message)};
    } else {
      io.write(UNIT_SCREEN, kFurtherDetail, {out(network.message)});
      io.write(UNIT_REPORT, kFurtherDetail, {out(network.message)});
    }
  }
  return refusal;
}

}  // namespace kestro
