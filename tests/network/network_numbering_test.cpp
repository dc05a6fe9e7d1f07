/*
 * Builds small networks with NetworkCase, numbers their buses with number_buses and compares the
 * outcome with tables worked out by hand. The numbering tests look at both results of a call: the
 * names stored from slot 1 of bus_name, and the from_bus and to_bus numbers given to each element.
 * A further test gives it more names than the table has slots. The last one numbers a network,
 * writes its bus table through a real report file in a temporary directory and compares the whole
 * text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "network/bus_numbering.h"
#include "network_cases.h"
#include "study/program_io.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

// One impedance serves every branch and sequence, since no expectation here depends on its value.
const Complex kZ = {0.0f, 0.1f};

struct NumberingCase {
  const char* what;
  NetworkCase network;
  std::vector<std::string> bus_table;        // bus_name[1..bus_count]
  // Elements run lines first, then transformers, then generators. A to_bus of 0 is the neutral,
  // which takes no slot in the table.
  std::vector<std::pair<int, int>> buses;    // (from_bus, to_bus) of elements 1..E
};

// The fourth case, traced: the first generator's bus T1 takes 1. The pass over first ends gives L1
// 2, finds T1 known and gives G2 3. The pass over second ends then gives L2 4, so the line L1-L2
// becomes {2, 4}.
std::vector<NumberingCase> numbering_cases() {
  return {
      {"first generator's bus is bus 1, then first ends, then second ends",
       NetworkCase().buses(3).line("A", "B", kZ, kZ).line("B", "G1", kZ, kZ).generator("G1", "YN", kZ, kZ, kZ),
       {"G1", "A", "B"},
       {{2, 3}, {3, 1}, {1, 0}}},
      {"a name seen only as a second end comes after every first end",
       NetworkCase().buses(3).line("A", "C", kZ, kZ).line("B", "A", kZ, kZ).generator("A", "YN", kZ, kZ, kZ),
       {"A", "B", "C"},
       {{1, 3}, {2, 1}, {1, 0}}},
      {"letter case and a leading blank make different names",
       NetworkCase().buses(3).line("ab", "AB", kZ, kZ).line(" ab", "ab", kZ, kZ).generator("ab", "YN", kZ, kZ, kZ),
       {"ab", " ab", "AB"},
       {{1, 3}, {2, 1}, {1, 0}}},
      {"transformers' first ends come before lines' second ends; generators last",
       NetworkCase()
           .buses(4)
           .line("L1", "L2", kZ, kZ)
           .transformer("T1", "L1", "YN", "D ", kZ, kZ)
           .generator("T1", "YN", kZ, kZ, kZ)
           .generator("G2", "D ", kZ, kZ, kZ),
       {"T1", "L1", "G2", "L2"},
       {{2, 4}, {1, 2}, {1, 0}, {3, 0}}},
      {"a generator's second end other than NEUTRO is numbered in the second pass",
       NetworkCase().buses(3).line("A", "B", kZ, kZ).generator("A", "YN", kZ, kZ, kZ, "EARTH"),
       {"A", "B", "EARTH"},
       {{1, 2}, {1, 3}}},
  };
}

TEST(NumberBuses, NumbersNamesInOrderOfFirstAppearance) {
  for (const NumberingCase& c : numbering_cases()) {
    SCOPED_TRACE(c.what);
    auto data = c.network.build();
    number_buses(*data);
    // Fatal on a mismatch, because bus_count bounds the index into the expected table in the next
    // loop.
    ASSERT_EQ(static_cast<int>(c.bus_table.size()), data->bus_count);
    for (int n = 1; n <= data->bus_count; ++n) {
      // The expected name goes through BusName::from so that both sides have the same stored form.
      EXPECT_EQ(std::string(data->bus_name[n].view()), BusName::from(c.bus_table[static_cast<std::size_t>(n - 1)]).view())
          << "bus " << n;
    }
    for (std::size_t k = 1; k <= c.buses.size(); ++k) {
      EXPECT_EQ(data->from_bus[k], c.buses[k - 1].first) << "from_bus of element " << k;
      EXPECT_EQ(data->to_bus[k], c.buses[k - 1].second) << "to_bus of element " << k;
    }
    // Slots beyond bus_count keep their zero bytes.
    for (int n = data->bus_count + 1; n <= MAX_BUSES; ++n) {
      // Six zero bytes, not blanks: an unused slot differs from a blank name.
      EXPECT_EQ(data->bus_name[n].view(), std::string(6, '\0')) << "slot " << n;
    }
  }
}

TEST(NumberBuses, MoreNamesThanSlotsNeverWriteOutsideTheTable) {
  // MAX_BUSES + 1 distinct first-end names (a generator and MAX_BUSES
  // lines): one more than the table holds.  Such a case is rejected before
  // numbering; numbering on its own must still stay inside bus_name.
  NetworkCase c;
  c.buses(MAX_BUSES);
  // The second ends are distinct too, so the second pass keeps meeting new names when the table is
  // already full.
  for (int i = 0; i < MAX_BUSES; ++i) {
    std::string from = "N", to = "M";
    from += std::to_string(i);
    to += std::to_string(i);
    c.line(from, to, kZ, kZ);
  }
  c.generator("G", "YN", kZ, kZ, kZ);
  auto data = c.build();
  number_buses(*data);
  // G takes slot 1 and N0 slot 2, so Nk falls on k + 2 and the last slot holds N(MAX_BUSES - 2).
  EXPECT_EQ(data->bus_name[1], std::string_view("G"));
  std::string last_stored = "N";
  last_stored += std::to_string(MAX_BUSES - 2);
  EXPECT_EQ(data->bus_name[MAX_BUSES], std::string_view(last_stored));
  // The last line's first end: numbered beyond the table, not stored.
  EXPECT_EQ(data->from_bus[MAX_BUSES], MAX_BUSES + 1);
}

TEST(WriteBusTable, ListsEveryBusInTheReportOnly) {
  TempDir dir;
  std::istringstream keyboard;
  std::ostringstream screen;
  // The generator is added last, yet its bus BARRA1 must be listed as number 1.
  auto data = NetworkCase()
                  .buses(4)
                  .line("BARRA2", "BARRA3", kZ, kZ)
                  .line("BARRA3", "BARRA4", kZ, kZ)
                  .generator("BARRA1", "YN", kZ, kZ, kZ)
                  .build();
  // Needed before the listing, which takes its names and numbers from the table filled here.
  number_buses(*data);
  {
    ProgramIo io(keyboard, screen, false, dir.path().string());
    io.open_new(UNIT_REPORT, "T.SAL");
    write_bus_table(io, *data);
    // The report is closed, and io destroyed at the end of the block, before the file is read
    // back, so that the comparison sees the complete text.
    io.close(UNIT_REPORT);
  }
  EXPECT_EQ(screen.str(), "");
  EXPECT_EQ(read_file(dir / "T.SAL"),
            "\n"
            "\n"
            "                        ------------------------------\n"
            "                        COMIENZA LISTADO DE RESULTADOS\n"
            "                        ------------------------------\n"
            "\n"
            "                      TABLA QUE EXPONE LA RELACION ENTRE\n"
            "                         NOMBRES Y NUMEROS DE BARRAS\n"
            "\n"
            "                              ---- BARRA -----\n"
            "                              NUMERO - NOMBRE\n"
            "                              ----------------\n"
            "                                   1   BARRA1\n"
            "                                   2   BARRA2\n"
            "                                   3   BARRA3\n"
            "                                   4   BARRA4\n"
            "                              ----------------\n");
}

}  // namespace
}  // namespace kestro::testing
