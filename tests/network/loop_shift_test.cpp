// Loops of lines and transformers whose phase shifts close, and loops whose
// shifts do not.  Around a loop of a real network the shifts of its
// elements add up to a whole number of turns; each row says, worked out by
// hand from the windings and the clock index, whether they do, and which
// element closes the loop with which two shifts (from its first bus to its
// second: across it, and along the rest of the loop).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "network/network_checks.h"
#include "network_cases.h"
#include "study/program_io.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

const Complex kZ = {0.0f, 0.1f};

// A generator at GEN feeding ALTA through a delta / grounded-wye
// transformer (+30 degrees from GEN to ALTA with clock index 1).
NetworkCase fed_through_d_yn() {
  return NetworkCase()
      .buses(2)
      .transformer("GEN", "ALTA", "D ", "YN", kZ, kZ)
      .generator("GEN", "YN", kZ, kZ, kZ);
}

// GEN feeds B1 through a delta / grounded-wye transformer and B2 through a
// second transformer with windings `b2_from` / `b2_to`; `circuits` lines
// join B1 and B2.
NetworkCase two_transformers(const char* b2_from, const char* b2_to, int circuits) {
  NetworkCase c;
  c.buses(3);
  for (int n = 0; n < circuits; ++n) c.line("B1", "B2", kZ, kZ);
  return c.transformer("GEN", "B1", "D ", "YN", kZ, kZ)
      .transformer("GEN", "B2", b2_from, b2_to, kZ, kZ)
      .generator("GEN", "YN", kZ, kZ, kZ);
}

// A line GEN-B and, in series, GEN-MED and MED-B, both delta / grounded
// wye: the loop shifts by two steps.
NetworkCase two_steps_against_a_line() {
  return NetworkCase()
      .buses(3)
      .line("GEN", "B", kZ, kZ)
      .transformer("GEN", "MED", "D ", "YN", kZ, kZ)
      .transformer("MED", "B", "D ", "YN", kZ, kZ)
      .generator("GEN", "YN", kZ, kZ, kZ);
}

// 997 delta / grounded-wye transformers in parallel and a 998th written
// grounded wye / delta, between two names of six characters: the element
// table full and the longest texts of the message.
NetworkCase longest_message() {
  NetworkCase c;
  c.buses(2);
  for (int n = 1; n <= 997; ++n) c.transformer("ABCDEF", "GHIJKL", "D ", "YN", kZ, kZ);
  return c.transformer("ABCDEF", "GHIJKL", "YN", "D ", kZ, kZ).generator("ABCDEF", "YN", kZ, kZ, kZ);
}

struct LoopCase {
  const char* what;
  NetworkCase network;
  int clock;            // the header's clock index
  const char* message;  // "" when the loop closes
  const char* more = "";
};

std::vector<LoopCase> loop_cases() {
  return {
      // Two transformers in parallel, three pairs of windings.
      {"D-YN beside D-YN", fed_through_d_yn().transformer("GEN", "ALTA", "D ", "YN", kZ, kZ), 1,
       ""},
      {"D-YN beside YN-YN",
       fed_through_d_yn().transformer("GEN", "ALTA", "YN", "YN", kZ, kZ), 1,
       "EL TRANSFORMADOR 2 (GEN-ALTA) CIERRA UN LAZO QUE NO SUMA CERO GRADOS",
       "DE GEN A ALTA DESFASA 0 GRADOS Y EL RESTO DEL LAZO 30"},
      {"D-YN beside YN-D written the same way",
       fed_through_d_yn().transformer("GEN", "ALTA", "YN", "D ", kZ, kZ), 1,
       "EL TRANSFORMADOR 2 (GEN-ALTA) CIERRA UN LAZO QUE NO SUMA CERO GRADOS",
       "DE GEN A ALTA DESFASA -30 GRADOS Y EL RESTO DEL LAZO 30"},
      {"D-YN beside YN-D written from the other end",
       fed_through_d_yn().transformer("ALTA", "GEN", "YN", "D ", kZ, kZ), 1, ""},
      {"an isolated wye shifts as a grounded one",
       fed_through_d_yn().transformer("GEN", "ALTA", "D ", "Y ", kZ, kZ), 1, ""},
      {"D-D beside YN-YN",
       NetworkCase()
           .buses(2)
           .transformer("GEN", "ALTA", "D ", "D ", kZ, kZ)
           .transformer("GEN", "ALTA", "YN", "YN", kZ, kZ)
           .generator("GEN", "YN", kZ, kZ, kZ),
       1, ""},
      // A loop through two transformers and a line, and through two
      // transformers and a double circuit: the transformers come after the
      // lines in the file, so the second transformer closes the loop.
      {"two D-YN and a tie", two_transformers("D ", "YN", 1), 1, ""},
      {"a D-YN and a YN-YN group joined by a tie", two_transformers("YN", "YN", 1), 1,
       "EL TRANSFORMADOR 2 (GEN-B2) CIERRA UN LAZO QUE NO SUMA CERO GRADOS",
       "DE GEN A B2 DESFASA 0 GRADOS Y EL RESTO DEL LAZO 30"},
      {"two D-YN and a double circuit", two_transformers("D ", "YN", 2), 1, ""},
      {"a D-YN and a YN-YN group joined by a double circuit", two_transformers("YN", "YN", 2), 1,
       "EL TRANSFORMADOR 2 (GEN-B2) CIERRA UN LAZO QUE NO SUMA CERO GRADOS",
       "DE GEN A B2 DESFASA 0 GRADOS Y EL RESTO DEL LAZO 30"},
      // Two steps against a line: 60 degrees with clock index 1, a whole
      // turn with 6 (180 + 180).
      {"two steps of 30 degrees against a line", two_steps_against_a_line(), 1,
       "EL TRANSFORMADOR 2 (MED-B) CIERRA UN LAZO QUE NO SUMA CERO GRADOS",
       "DE MED A B DESFASA 30 GRADOS Y EL RESTO DEL LAZO -30"},
      {"two steps of 180 degrees against a line", two_steps_against_a_line(), 6, ""},
      // With clock index 0 nothing is shifted, with 12 a step is a whole turn.
      {"clock index 0", fed_through_d_yn().transformer("GEN", "ALTA", "YN", "YN", kZ, kZ), 0, ""},
      {"clock index 12", fed_through_d_yn().transformer("GEN", "ALTA", "YN", "YN", kZ, kZ), 12,
       ""},
      {"clock index -1",
       fed_through_d_yn().transformer("GEN", "ALTA", "YN", "YN", kZ, kZ), -1,
       "EL TRANSFORMADOR 2 (GEN-ALTA) CIERRA UN LAZO QUE NO SUMA CERO GRADOS",
       "DE GEN A ALTA DESFASA 0 GRADOS Y EL RESTO DEL LAZO -30"},
      {"the element table full, the longest message", longest_message(), 5,
       "EL TRANSFORMADOR 998 (ABCDEF-GHIJKL) CIERRA UN LAZO QUE NO SUMA CERO GRADOS",
       "DE ABCDEF A GHIJKL DESFASA -150 GRADOS Y EL RESTO DEL LAZO 150"},
      // A generator whose second end is a bus joins its two buses without
      // a shift, as the turning of the buses for a fault takes it.
      {"a generator between two buses",
       fed_through_d_yn().generator("ALTA", "YN", kZ, kZ, kZ, "GEN"), 1,
       "EL GENERADOR 2 (ALTA) CIERRA UN LAZO QUE NO SUMA CERO GRADOS",
       "DE ALTA A GEN DESFASA 0 GRADOS Y EL RESTO DEL LAZO -30"},
      // The checks before it keep their order: a bus cut off from every
      // generator is named first.
      {"a loop that does not close and an island",
       fed_through_d_yn()
           .buses(4)
           .transformer("GEN", "ALTA", "YN", "YN", kZ, kZ)
           .line("ISLA1", "ISLA2", kZ, kZ),
       1, "LA BARRA ISLA1 NO TIENE CAMINO A UN GENERADOR EN SECUENCIA POSITIVA"},
  };
}

TEST(LoopShifts, ALoopWhoseShiftsDoNotCloseIsRefused) {
  for (const LoopCase& c : loop_cases()) {
    SCOPED_TRACE(c.what);
    auto data = c.network.build();
    data->yd_clock_index = c.clock;
    TempDir dir;
    std::istringstream keyboard;
    std::ostringstream screen;
    std::optional<Refusal> refusal;
    {
      ProgramIo io(keyboard, screen, false, dir.path().string());
      io.open_new(UNIT_REPORT, "T.SAL");
      refusal = check_network(io, *data);
      io.close(UNIT_REPORT);
    }
    const std::string message(c.message);
    const std::string more(c.more);
    ASSERT_EQ(refusal.has_value(), !message.empty());
    std::string want;
    if (!message.empty()) {
      want = "\n     *** ERROR EN LOS DATOS DEL CASO ***\n     " + message + "\n";
      if (!more.empty()) want += "     " + more + "\n";
      EXPECT_EQ(refusal->reason, Refusal::Reason::kCaseData);
      EXPECT_EQ(refusal->message, more.empty() ? message : message + ": " + more);
    }
    EXPECT_EQ(screen.str(), want);
    EXPECT_EQ(read_file(dir / "T.SAL"), want);
    EXPECT_LE(message.size(), 75u);
    EXPECT_LE(more.size(), 75u);
  }
}

}  // namespace
}  // namespace kestro::testing
