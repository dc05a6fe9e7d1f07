// The two input files of a rating study: the base voltages (--kv FILE) and
// the ratings of the switchgear (--ratings FILE), each read and then
// matched to the buses of a case.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/base_voltages_file.h"
#include "batch/line_fields.h"
#include "batch/ratings_file.h"
#include "model/case_data.h"

namespace kestro::testing {
namespace {

// A case of three buses, GEN1, "AT 2" (a blank in its name) and MT3.
std::unique_ptr<CaseData> three_buses() {
  auto data = std::make_unique<CaseData>();
  // Buses are numbered from 1: slot 0 holds no bus, so results indexed by bus number have
  // bus_count + 1 entries, 4 for this case.
  data->bus_count = 3;
  data->bus_name[1].assign("GEN1");
  data->bus_name[2].assign("AT 2");
  data->bus_name[3].assign("MT3");
  return data;
}

// Ends each mistake with a newline, so one string comparison checks the wording, the number and
// the order of the mistakes; "" means there were none, and a failed check prints the texts
// themselves.
std::string joined(const std::vector<std::string>& mistakes) {
  std::string all;
  for (const std::string& m : mistakes) all += m + "\n";
  return all;
}

TEST(BaseVoltagesFile, EveryBusNamedOnce) {
  const auto data = three_buses();
  // One text exercises what the reader must accept: a UTF-8 byte order mark, CRLF line ends, a
  // comment on its own line and after data, a quoted name, a blank line, a tab between fields and
  // a decimal comma. A hex escape takes in every hex digit after it, so the character following
  // \xBF must not be one; here # ends it.
  const BaseVoltagesFile file = parse_base_voltages(
      "\xEF\xBB\xBF# barra  kV\r\nGEN1 13.8\r\n\"AT 2\"  220   # el anillo\r\n\r\nMT3\t0,4\r\n");
  ASSERT_EQ(joined(file.mistakes), "");
  const BusBaseVoltages kv = base_voltages_of_buses(*data, file.voltages);
  ASSERT_EQ(joined(kv.mistakes), "");
  // Entry 0 is the unused slot and stays 0.0. The comparison is exact, so "0,4" must give the same
  // double as the literal 0.4.
  EXPECT_EQ(kv.kv, (std::vector<double>{0.0, 13.8, 220.0, 0.4}));
}

// Each mistake as the user is told it: the line and what to fix; nothing
// is taken from a file with a mistake.
TEST(BaseVoltagesFile, MistakesOfTheFileAsATable) {
  const struct {
    const char* text;
    const char* mistake;
  } rows[] = {
      {"GEN1\n", "línea 1: se esperan 2 datos (barra, tensión base en kV) y hay 1\n"},
      {"GEN1 13.8 kV\n", "línea 1: se esperan 2 datos (barra, tensión base en kV) y hay 3\n"},
      {"\n\nGEN1 13.8x\n", "línea 3: la tensión '13.8x' no es un número\n"},
      {"GEN1 0\n", "línea 1: la tensión '0' debe ser mayor que 0 (kV entre fases)\n"},
      {"GEN1 -13.8\n", "línea 1: la tensión '-13.8' debe ser mayor que 0 (kV entre fases)\n"},
      {"GEN1 inf\n", "línea 1: la tensión 'inf' no es un número\n"},
      {"GENERADOR1 13.8\n", "línea 1: el nombre de barra 'GENERADOR1' tiene más de 6 caracteres\n"},
      {"\"AT 2 220\n", "línea 1: falta la comilla que cierra el nombre\n"},
      {"GEN1 \"13.8\"\n", "línea 1: solo el nombre de la barra va entre comillas\n"},
  };
  for (const auto& r : rows) {
    const BaseVoltagesFile file = parse_base_voltages(r.text);
    EXPECT_EQ(joined(file.mistakes), r.mistake) << r.text;
    EXPECT_TRUE(file.voltages.empty()) << r.text;
  }
}

// The names against the case: a bus it does not have, a bus named twice,
// buses left out.
TEST(BaseVoltagesFile, MistakesAgainstTheCase) {
  const auto data = three_buses();
  const BaseVoltagesFile file =
      parse_base_voltages("GEN1 13.8\nNODO9 13.8\nGEN1 13.2\n# MT3 y AT 2 faltan\n");
  ASSERT_EQ(joined(file.mistakes), "");
  const BusBaseVoltages kv = base_voltages_of_buses(*data, file.voltages);
  // Mistakes tied to a line come first, in file order, then the missing buses in case order: AT 2
  // (bus 2) before MT3 (bus 3). GEN1 is not missing, since its first line counts.
  EXPECT_EQ(joined(kv.mistakes),
            "línea 2: la barra 'NODO9' no existe en el caso\n"
            "línea 3: la barra 'GEN1' ya tiene su tensión en la línea 1\n"
            "falta la barra 'AT 2': cada barra del caso lleva su tensión base\n"
            "falta la barra 'MT3': cada barra del caso lleva su tensión base\n");
  // One mistake empties the whole result, GEN1's valid 13.8 included, so check the mistakes before
  // indexing by bus.
  EXPECT_TRUE(kv.kv.empty());
}

TEST(RatingsFile, RatingsByBusWithMissingOnes) {
  const auto data = three_buses();
  const RatingsFile file = parse_ratings(
      "# barra Ib ip Ith t\nGEN1 63 160 63 1\n\"AT 2\" 40 - - -\n");
  ASSERT_EQ(joined(file.mistakes), "");
  const BusRatingTable table = ratings_of_buses(*data, file.ratings);
  ASSERT_EQ(joined(table.mistakes), "");
  // An assertion that stops the test, because the lines below index up to entry 3.
  ASSERT_EQ(table.by_bus.size(), 4u);
  ASSERT_TRUE(table.by_bus[1].has_value());
  EXPECT_EQ(table.by_bus[1]->breaking_ka, 63.0);
  // An optional compared with a plain number is unequal when empty, so a missing value fails the
  // check without being read.
  EXPECT_EQ(table.by_bus[1]->making_ka, 160.0);
  EXPECT_EQ(table.by_bus[1]->short_time_ka, 63.0);
  EXPECT_EQ(table.by_bus[1]->short_time_s, 1.0);
  ASSERT_TRUE(table.by_bus[2].has_value());
  EXPECT_EQ(table.by_bus[2]->breaking_ka, 40.0);
  EXPECT_FALSE(table.by_bus[2]->making_ka.has_value());
  EXPECT_FALSE(table.by_bus[2]->short_time_ka.has_value());
  EXPECT_FALSE(table.by_bus[3].has_value());  // no duty check at MT3
}

TEST(RatingsFile, MistakesAsATable) {
  // The last two rows break the pairing rule from either side: a current of 63 without a time,
  // then a time of 3 without a current.
  const struct {
    const char* text;
    const char* mistake;
  } rows[] = {
      {"GEN1 63 160 63\n",
       "línea 1: se esperan 5 datos (barra, Ib kA, ip kA, Ith kA, t s; - si no hay) y hay 4\n"},
      {"GEN1 63 x 63 1\n", "línea 1: la corriente de cierre asignada 'x' no es un número ni '-'\n"},
      {"GEN1 0 160 63 1\n", "línea 1: la corriente de corte asignada '0' debe ser mayor que 0\n"},
      {"GEN1 63 160 63 -\n",
       "línea 1: la corriente de corta duración y su tiempo van juntos (o los dos '-')\n"},
      {"GEN1 63 160 - 3\n",
       "línea 1: la corriente de corta duración y su tiempo van juntos (o los dos '-')\n"},
  };
  for (const auto& r : rows) {
    const RatingsFile file = parse_ratings(r.text);
    EXPECT_EQ(joined(file.mistakes), r.mistake) << r.text;
    EXPECT_TRUE(file.ratings.empty()) << r.text;
  }
  const auto data = three_buses();
  const RatingsFile file = parse_ratings("MT9 1 1 1 1\nMT3 1 1 1 1\nMT3 2 2 2 2\n");
  // GEN1 and AT 2 have no line in this text and draw no message: unlike base voltages, ratings may
  // leave buses out.
  EXPECT_EQ(joined(ratings_of_buses(*data, file.ratings).mistakes),
            "línea 1: la barra 'MT9' no existe en el caso\n"
            "línea 3: la barra 'MT3' ya tiene sus valores asignados en la línea 2\n");
}

TEST(LineFields, DecimalPointOrComma) {
  double v = 0.0;
  EXPECT_TRUE(read_decimal("13.8", v));
  EXPECT_EQ(v, 13.8);
  EXPECT_TRUE(read_decimal("0,4", v));
  EXPECT_EQ(v, 0.4);
  EXPECT_TRUE(read_decimal("+220", v));
  EXPECT_EQ(v, 220.0);
  // 1e999 is well formed but beyond the range of a double, so overflow has to be refused as well
  // as bad syntax.
  for (const char* bad : {"", "+", "+-1", "1,2,3", "13.8kV", "nan", "1e999"}) {
    EXPECT_FALSE(read_decimal(bad, v)) << bad;
  }
}

}  // namespace
}  // namespace kestro::testing
