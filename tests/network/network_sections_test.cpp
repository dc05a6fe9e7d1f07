// Ungrounded zero-sequence sections: which buses form one, and the
// inversion of the zero-sequence matrix that leaves them out.
#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "network/bus_numbering.h"
#include "network/sequence_matrices.h"
#include "network/ungrounded_sections.h"
#include "network_cases.h"

namespace kestro::testing {
namespace {

const Complex kZ = {0.0f, 0.1f};

std::unique_ptr<CaseData> assembled(const NetworkCase& c) {
  auto data = c.build();
  number_buses(*data);
  assemble_sequence_matrices(*data);
  return data;
}

// The number of the bus of that name.
int bus(const CaseData& data, const char* name) {
  for (int b = 1; b <= data.bus_count; ++b) {
    if (data.bus_name[b] == std::string_view(name)) return b;
  }
  ADD_FAILURE() << "no bus " << name;
  return 1;
}

struct SectionCase {
  const char* what;
  NetworkCase network;
  std::vector<std::vector<const char*>> sections;  // the buses of each, in bus order
};

// G is a grounded generator; bus B2 hangs from it by a YN-D transformer,
// its delta side at B2.
NetworkCase fed_through_delta() {
  return NetworkCase().generator("G", "YN", kZ, kZ, kZ).transformer("G", "B2", "YN", "D ", kZ, kZ);
}

std::vector<SectionCase> section_cases() {
  return {
      {"a cable on the delta side", fed_through_delta().buses(3).line("B2", "B3", kZ, kZ),
       {{"B2", "B3"}}},
      {"a lone delta-side bus is not a section", fed_through_delta().buses(2), {}},
      {"a delta or isolated-wye machine in it does not ground it",
       fed_through_delta()
           .buses(3)
           .line("B2", "B3", kZ, kZ)
           .generator("B3", "D ", kZ, kZ, kZ)
           .generator("B2", "Y ", kZ, kZ, kZ),
       {{"B2", "B3"}}},
      {"a grounded machine in it grounds it",
       fed_through_delta().buses(3).line("B2", "B3", kZ, kZ).generator("B3", "YN", kZ, kZ, kZ),
       {}},
      {"so does the YN side of a D-YN transformer to a further bus",
       fed_through_delta()
           .buses(4)
           .line("B2", "B3", kZ, kZ)
           .transformer("B4", "B3", "D ", "YN", kZ, kZ),
       {}},
      {"a YN-YN transformer joins buses, and may join a section to ground",
       fed_through_delta()
           .buses(4)
           .line("B2", "B3", kZ, kZ)
           .transformer("B3", "B4", "YN", "YN", kZ, kZ)
           .transformer("B4", "G", "YN", "YN", kZ, kZ),
       {}},
      {"a YN-Y transformer neither joins nor grounds",
       NetworkCase()
           .buses(4)
           .generator("G", "YN", kZ, kZ, kZ)
           .transformer("G", "B2", "YN", "Y ", kZ, kZ)
           .line("B2", "B3", kZ, kZ)
           .transformer("B3", "B4", "Y ", "YN", kZ, kZ)
           .line("B4", "G", kZ, kZ),
       {{"B2", "B3"}}},
      {"two sections, numbered in bus order",
       fed_through_delta()
           .buses(5)
           .transformer("G", "B3", "YN", "D ", kZ, kZ)
           .line("B2", "B4", kZ, kZ)
           .line("B3", "B5", kZ, kZ),
       {{"B2", "B4"}, {"B3", "B5"}}},
  };
}

TEST(UngroundedSections, AreTheBusesJoinedWithNoPathToGround) {
  for (const SectionCase& c : section_cases()) {
    SCOPED_TRACE(c.what);
    auto data = c.network.build();
    number_buses(*data);
    const UngroundedSections s = find_ungrounded_sections(*data);
    std::vector<int> want(static_cast<std::size_t>(data->bus_count) + 1, 0);
    for (std::size_t n = 0; n < c.sections.size(); ++n) {
      for (const char* name : c.sections[n]) {
        want[static_cast<std::size_t>(bus(*data, name))] = static_cast<int>(n + 1);
      }
    }
    for (int b = 1; b <= data->bus_count; ++b) {
      EXPECT_EQ(s.section[b], want[static_cast<std::size_t>(b)]) << data->bus_name[b].view();
    }
    EXPECT_EQ(s.count, static_cast<int>(c.sections.size()));
  }
}

// A network that feeds a section (buses 3 and 4) through a YN-D
// transformer, with a meshed grounded part (buses 1 and 2) of impedances
// that are no round numbers.
NetworkCase with_section() {
  return NetworkCase()
      .buses(4)
      .generator("B1", "YN", cx(0.003f, 0.07f), cx(0.002f, 0.21f), cx(0.002f, 0.17f))
      .line("B1", "B2", cx(0.09f, 0.61f), cx(0.03f, 0.19f))
      .transformer("B1", "B2", "YN", "YN", cx(0.011f, 0.093f), cx(0.011f, 0.093f))
      .transformer("B2", "B3", "YN", "D ", cx(0.004f, 0.085f), cx(0.004f, 0.085f))
      .line("B3", "B4", cx(0.12f, 0.77f), cx(0.04f, 0.26f));
}

TEST(InvertZeroSequenceMatrix, LeavesTheSectionOutOfTheRest) {
  auto data = assembled(with_section());
  ASSERT_TRUE(invert_zero_sequence_matrix(*data));

  // The same grounded part with a lone delta-side bus in place of the
  // section: that bus has no zero-sequence connection at all, which the
  // inversion passes over untouched.  The grounded part must come out bit
  // for bit the same, and the lone bus's impedance is the section's.
  auto lone = assembled(NetworkCase()
                            .buses(3)
                            .generator("B1", "YN", cx(0.003f, 0.07f), cx(0.002f, 0.21f), cx(0.002f, 0.17f))
                            .line("B1", "B2", cx(0.09f, 0.61f), cx(0.03f, 0.19f))
                            .transformer("B1", "B2", "YN", "YN", cx(0.011f, 0.093f), cx(0.011f, 0.093f))
                            .transformer("B2", "B3", "YN", "D ", cx(0.004f, 0.085f), cx(0.004f, 0.085f)));
  ASSERT_TRUE(invert_zero_sequence_matrix(*lone));
  const int grounded[] = {bus(*data, "B1"), bus(*data, "B2")};
  const int grounded_lone[] = {bus(*lone, "B1"), bus(*lone, "B2")};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      const Complex got = data->seq_matrix_0.at(grounded[i], grounded[j]);
      const Complex want = lone->seq_matrix_0.at(grounded_lone[i], grounded_lone[j]);
      EXPECT_EQ(got.re, want.re) << i << ", " << j;
      EXPECT_EQ(got.im, want.im) << i << ", " << j;
    }
  }
  const Complex open = lone->seq_matrix_0.at(bus(*lone, "B3"), bus(*lone, "B3"));
  EXPECT_EQ(open.re, 0.0f);
  EXPECT_EQ(open.im, -1.0e10f);
  const auto in_section = [&](int b) { return b == bus(*data, "B3") || b == bus(*data, "B4"); };
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 4; ++j) {
      const Complex z = data->seq_matrix_0.at(i, j);
      if (in_section(i) && in_section(j)) {
        EXPECT_EQ(z.re, open.re) << i << ", " << j;
        EXPECT_EQ(z.im, open.im) << i << ", " << j;
      } else if (in_section(i) || in_section(j)) {
        EXPECT_EQ(z.re, 0.0f) << i << ", " << j;
        EXPECT_EQ(z.im, 0.0f) << i << ", " << j;
      }
    }
  }

  // The grounded part against the circuit: the generator (y_g) at bus 1,
  // line and YN-YN transformer in parallel between 1 and 2 (y_12), the YN
  // winding of the YN-D transformer to ground at 2 (y_t).
  using C = std::complex<double>;
  const C y_g = 1.0 / C(0.003f, 0.07f);
  const C y_12 = 1.0 / C(0.09f, 0.61f) + 1.0 / C(0.011f, 0.093f);
  const C y_t = 1.0 / C(0.004f, 0.085f);
  const C det = (y_g + y_12) * (y_12 + y_t) - y_12 * y_12;
  const C want[2][2] = {{(y_12 + y_t) / det, y_12 / det}, {y_12 / det, (y_g + y_12) / det}};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      const C w = want[i][j];
      const Complex z = data->seq_matrix_0.at(grounded[i], grounded[j]);
      EXPECT_NEAR(z.re, w.real(), 1e-6 * std::abs(w)) << i << ", " << j;
      EXPECT_NEAR(z.im, w.imag(), 1e-6 * std::abs(w)) << i << ", " << j;
    }
  }
}

TEST(InvertZeroSequenceMatrix, ASingularRestIsStillRefused) {
  // Beside the section (behind a YN-Y transformer, which carries no zero
  // sequence), two grounded machines joined by a series-capacitor line:
  // j0.1 - j0.2 + j0.1 = 0 around the zero-sequence loop.
  auto data = assembled(NetworkCase()
                            .buses(4)
                            .generator("B1", "YN", kZ, kZ, kZ)
                            .generator("B2", "YN", kZ, kZ, kZ)
                            .line("B1", "B2", cx(0.0f, -0.2f), cx(0.0f, 0.25f))
                            .transformer("B2", "B3", "YN", "Y ", kZ, kZ)
                            .line("B3", "B4", kZ, kZ));
  EXPECT_EQ(find_ungrounded_sections(*data).count, 1);
  EXPECT_FALSE(invert_zero_sequence_matrix(*data));
}

}  // namespace
}  // namespace kestro::testing
