#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "network/bus_numbering.h"
#include "network/matrix_listing.h"
#include "network/sequence_matrices.h"
#include "network_cases.h"
#include "study/program_io.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

// Report lines written by `write`, through a real report file.
template <class Write>
std::vector<std::string> report_of(Write write, std::string* screen_text = nullptr) {
  TempDir dir;
  std::istringstream keyboard;
  std::ostringstream screen;
  {
    ProgramIo io(keyboard, screen, false, dir.path().string());
    io.open_new(UNIT_REPORT, "T.SAL");
    write(io);
    io.close(UNIT_REPORT);
  }
  if (screen_text) *screen_text = screen.str();
  std::vector<std::string> lines;
  std::istringstream in(read_file(dir / "T.SAL"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

TEST(MatrixLayouts, BuiltFromTheNumberOfBuses) {
  struct Case {
    int n;
    const char* names;
    const char* numbers;
    const char* real_row;
    const char* imag_row;
  };
  const Case cases[] = {
      {1, "(4X, 1(3X,A6))", "(1X, 1(7X,I2)/)", "(I3, 1(1X,F8.4))", "(3X, 1(1X,F8.4)/)"},
      {3, "(4X, 3(3X,A6))", "(1X, 3(7X,I2)/)", "(I3, 3(1X,F8.4))", "(3X, 3(1X,F8.4)/)"},
      {25, "(4X,25(3X,A6))", "(1X,25(7X,I2)/)", "(I3,25(1X,F8.4))", "(3X,25(1X,F8.4)/)"},
      {99, "(4X,99(3X,A6))", "(1X,99(7X,I2)/)", "(I3,99(1X,F8.4))", "(3X,99(1X,F8.4)/)"},
  };
  std::istringstream keyboard;
  std::ostringstream screen;
  ProgramIo io(keyboard, screen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const MatrixLayouts l = build_matrix_layouts(io, c.n);
    EXPECT_EQ(l.names.text().size(), 50u);  // the whole buffer, blank-padded
    EXPECT_EQ(trimmed(l.names.text()), c.names);
    EXPECT_EQ(trimmed(l.numbers.text()), c.numbers);
    EXPECT_EQ(trimmed(l.real_row.text()), c.real_row);
    EXPECT_EQ(trimmed(l.imag_row.text()), c.imag_row);
  }
  EXPECT_EQ(screen.str(), "");
}

TEST(WriteMatrixSection, OneBus) {
  auto data = NetworkCase().buses(1).generator("BUS A", "YN", cx(0, 1), cx(0, 1), cx(0, 1)).build();
  number_buses(*data);
  data->seq_matrix_1.at(1, 1) = cx(-0.00004f, 1234.5f);  // prints as 0.0000 and ********
  const Layout header("(/,'HEADER')");
  const auto lines = report_of([&](RecordIo& io) {
    write_matrix_section(io, header, data->seq_matrix_1, *data, build_matrix_layouts(io, 1));
  });
  const std::vector<std::string> want = {
      "", "HEADER", "       BUS A ", "         1", "", "  1   0.0000", "    ********", "",
  };
  EXPECT_EQ(lines, want);
}

// A chain of n buses joined by lines of j0.1, fed at bus 1: every row of
// the listing is one pair of lines of 3 + 9n characters, never split into
// blocks of columns, up to the largest network.
class WriteMatrixSectionWhole : public ::testing::TestWithParam<int> {};

TEST_P(WriteMatrixSectionWhole, PrintsEveryRowWhole) {
  const int n = GetParam();
  NetworkCase c;
  c.buses(n);
  for (int i = 2; i <= n; ++i) {
    std::string from = "BUS", to = "BUS";
    from += std::to_string(i - 1);
    to += std::to_string(i);
    c.line(from, to, cx(0, 0.1f), cx(0, 0.1f));
  }
  c.generator("BUS1", "YN", cx(0, 0.1f), cx(0, 0.1f), cx(0, 0.1f));
  auto data = c.build();
  number_buses(*data);
  assemble_sequence_matrices(*data);
  const Layout header("(/)");
  const auto lines = report_of([&](RecordIo& io) {
    write_matrix_section(io, header, data->seq_matrix_1, *data, build_matrix_layouts(io, n));
  });
  const auto un = static_cast<std::size_t>(n);
  // Header (two empty lines), names, numbers, empty line, n rows of three lines.
  ASSERT_EQ(lines.size(), 2u + 3u + 3u * un);
  EXPECT_EQ(lines[2].size(), 4u + 9u * un);
  EXPECT_EQ(lines[2].substr(0, 20), "       BUS1     BUS2");
  EXPECT_EQ(lines[2].substr(9u * un - 2), "BUS" + std::to_string(n) + std::string(n < 10 ? 2 : 1, ' '));
  EXPECT_EQ(lines[3].size(), 1u + 9u * un);
  EXPECT_EQ(lines[3].substr(9u * un - 1), std::to_string(n));
  for (std::size_t i = 0; i < un; ++i) {
    const std::size_t row = 5u + 3u * i;
    EXPECT_EQ(lines[row].size(), 3u + 9u * un) << "real line of row " << i + 1;
    EXPECT_EQ(lines[row + 1].size(), 3u + 9u * un) << "imaginary line of row " << i + 1;
    EXPECT_EQ(lines[row + 2], "");
  }
  EXPECT_EQ(lines[5].substr(0, 3), "  1");
  EXPECT_EQ(lines[5 + 3 * (un - 1)].substr(0, 3), (n < 10 ? "  " : " ") + std::to_string(n));
  // The last row: a line end only, so its diagonal is -j10 and its
  // neighbour +j10.
  EXPECT_EQ(lines[6 + 3 * (un - 1)].substr(3 + 9 * (un - 2)), "  10.0000 -10.0000");
}

INSTANTIATE_TEST_SUITE_P(Buses, WriteMatrixSectionWhole, ::testing::Values(25, 50, MATRIX_ORDER));

// Positive and negative sequence: generator j0.2 at bus 1, line j0.1 to
// bus 2; zero sequence through the generator's grounded neutral.
NetworkCase two_bus_case() {
  return NetworkCase()
      .buses(2)
      .line("B1", "B2", cx(0, 0.3f), cx(0, 0.1f))
      .generator("B1", "YN", cx(0, 0.05f), cx(0, 0.2f), cx(0, 0.2f));
}

// The case numbered and assembled, then its matrices listed, inverted and
// listed again in the network step's order: the report lines, the screen,
// and whether every network could be inverted.
struct Listing {
  std::vector<std::string> lines;
  std::string screen;
  bool ok = false;
};

Listing listing_of(CaseData& data) {
  number_buses(data);
  assemble_sequence_matrices(data);
  Listing l;
  l.lines = report_of(
      [&](RecordIo& io) {
        const MatrixLayouts layouts = list_admittance_matrices(io, data);
        const SingularNetworks singular = invert_sequence_matrices(data);
        list_impedance_matrices(io, data, layouts);
        l.ok = !write_singular_networks(io, singular);
      },
      &l.screen);
  return l;
}

std::vector<std::string> titles(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const std::string& l : lines) {
    if (l.find("M A T R I Z") != std::string::npos) found.push_back(l.substr(8));
  }
  return found;
}

TEST(NetworkMatrices, AdmittancesThenImpedancesZeroSequenceFirst) {
  auto data = two_bus_case().build();
  const Listing listing = listing_of(*data);
  const std::vector<std::string>& lines = listing.lines;
  EXPECT_TRUE(listing.ok);
  EXPECT_EQ(listing.screen, "");
  const std::vector<std::string> want_titles = {
      "M A T R I Z   A D M I T A N C I A   N O D A L   H O M O P O L A R",
      "M A T R I Z   A D M I T A N C I A   N O D A L   D I R E C T A",
      "M A T R I Z   A D M I T A N C I A   N O D A L   I N V E R S A",
      "M A T R I Z   I M P E D A N C I A   N O D A L   H O M O P O L A R",
      "M A T R I Z   I M P E D A N C I A   N O D A L   D I R E C T A",
      "M A T R I Z   I M P E D A N C I A   N O D A L   I N V E R S A",
  };
  EXPECT_EQ(titles(lines), want_titles);
  int notes = 0;
  for (const std::string& l : lines) notes += l.find("NOTA 1:") != std::string::npos;
  EXPECT_EQ(notes, 1);

  // Section 1 takes 19 lines (its note included), the others 15: the body
  // of section 2 starts at line 26 (index 25), that of section 5 at 71.
  const std::vector<std::string> admittance = {
      "       B1       B2    ", "         1        2", "",
      "  1   0.0000   0.0000", "    -15.0000  10.0000", "",
      "  2   0.0000   0.0000", "     10.0000 -10.0000", ""};
  const std::vector<std::string> impedance = {
      "       B1       B2    ", "         1        2", "",
      "  1   0.0000   0.0000", "      0.2000   0.2000", "",
      "  2   0.0000   0.0000", "      0.2000   0.3000", ""};
  ASSERT_EQ(lines.size(), 19u + 5u * 15u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 25, lines.begin() + 34), admittance);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 70, lines.begin() + 79), impedance);
}

TEST(NetworkMatrices, ZeroPivotListsTheMatricesAsLeftThenNamesTheNetworks) {
  // A generator that has no positive- or negative-sequence impedance gives
  // those networks no path to the reference: their second pivot is zero.
  auto data = NetworkCase()
                  .buses(2)
                  .line("B1", "B2", cx(0, 0.1f), cx(0, 0.1f))
                  .generator("B1", "YN", cx(0, 0.05f), cx(0, 0), cx(0, 0))
                  .build();
  const Listing listing = listing_of(*data);
  const std::vector<std::string>& lines = listing.lines;
  EXPECT_FALSE(listing.ok);
  const std::string message =
      "\n"
      "     *** ERROR EN LOS DATOS DEL CASO ***\n"
      "     LA MATRIZ DE ADMITANCIA NODAL DIRECTA ES SINGULAR: NO SE PUEDE INVERTIR\n"
      "     LA MATRIZ DE ADMITANCIA NODAL INVERSA ES SINGULAR: NO SE PUEDE INVERTIR\n";
  EXPECT_EQ(listing.screen, message);
  EXPECT_EQ(titles(lines).size(), 6u);
  // The positive-sequence impedance section shows the half-inverted matrix.
  ASSERT_EQ(lines.size(), 19u + 5u * 15u + 4u);
  EXPECT_EQ(lines[73], "  1   1.0000  -1.0000");
  EXPECT_EQ(lines[74], "      0.1000   0.0000");
  EXPECT_EQ(lines[76], "  2   1.0000   1.0000");
  std::string tail;
  for (std::size_t i = lines.size() - 4; i < lines.size(); ++i) tail += lines[i] + "\n";
  EXPECT_EQ(tail, message);
  // The zero sequence, grounded at bus 1, inverted normally.
  EXPECT_NEAR(data->seq_matrix_0.at(2, 2).im, 0.15f, 1e-6f);
}

}  // namespace
}  // namespace kestro::testing
