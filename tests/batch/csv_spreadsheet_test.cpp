// The CSV as a spreadsheet and pandas read it: a bus name that would run
// as a formula is text, names such as NA or 01 stay names when read as
// text, and every real column reads as real numbers, each the stored float.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "batch/csv_export.h"
#include "fault/fault_computation.h"
#include "network_cases.h"
#include "study/case_study.h"
#include "study/program_io.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

TEST(CsvName, AFormulaIsWrittenAsTextAndOtherNamesAsThey) {
  const struct {
    const char* name;  // as the case holds it (six columns)
    const char* field;
  } rows[] = {
      {"=1+1  ", "\"'=1+1\""}, {"+A    ", "\"'+A\""}, {"-B1   ", "\"'-B1\""},
      {"@X    ", "\"'@X\""},   {"\tT    ", "\"'\tT\""}, {"\rR    ", "\"'\rR\""},
      {"NA    ", "NA"},        {"01    ", "01"},        {"1E5   ", "1E5"},
      {"A=B   ", "A=B"},       {" =1   ", "\" =1\""},  // a blank first: no formula, quoted as before
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(csv_name(row.name), row.field);
  }
}

// The fields of one CSV line (RFC 4180: a quoted field may hold commas and
// doubled quotes).
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// A name as a reader gets it back from its field: without the apostrophe
// that keeps a formula from running.
std::string name_read_back(const std::string& field) {
  if (field.size() > 1 && field[0] == '\'' &&
      std::string_view("=+-@\t\r").find(field[1]) != std::string_view::npos) {
    return field.substr(1);
  }
  return field;
}

TEST(CsvExport, NamesReadBackAsTextAndEveryRealHasAPoint) {
  auto data = NetworkCase()
                  .buses(3)
                  .line("=1+1", "NA", cx(0.0f, 0.3f), cx(0.0f, 0.1f))
                  .line("NA", "01", cx(0.06f, 0.45f), cx(0.02f, 0.15f))
                  .generator("=1+1", "YN", cx(0.0f, 0.05f), cx(0.0f, 0.25f), cx(0.0f, 0.25f))
                  .build();
  std::istringstream keyboard;
  std::ostringstream screen;
  ProgramIo io(keyboard, screen);
  TempDir dir;
  io.open_new(UNIT_REPORT, (dir / "T.SAL").string());
  ASSERT_FALSE(prepare_network(io, *data).has_value()) << screen.str();
  BusName bus{};
  bus.assign("01");
  FaultSpec fault{};
  fault.fault_bus = data->bus_named(bus);
  fault.fault_type = 4;  // bolted: r_falla and x_falla are 0
  auto results = std::make_unique<FaultResults>();
  compute_fault(*data, fault, *results);
  ASSERT_TRUE(results->results_finite);

  std::ostringstream csv;
  write_csv_header(csv);
  write_csv_fault(csv, 1, *data, fault, *results);
  std::istringstream lines(csv.str());
  std::string line;
  std::getline(lines, line);
  const std::vector<std::string> header = fields_of(line);
  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < header.size(); ++i) column[header[i]] = i;

  const std::vector<std::string> names = {"=1+1", "NA", "01"};
  int rows = 0;
  bool fault_current_seen = false;
  while (std::getline(lines, line)) {
    ++rows;
    const std::vector<std::string> f = fields_of(line);
    ASSERT_EQ(f.size(), header.size()) << line;
    EXPECT_EQ(name_read_back(f[column["barra_falla"]]), "01") << line;
    for (const char* name_column : {"nombre_de", "nombre_a"}) {
      const std::string name = name_read_back(f[column[name_column]]);
      if (name.empty()) continue;  // no second end: a bus, a generator
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << line;
    }
    // pandas takes a column for real numbers when each of its values has a
    // point or an exponent; a point is always there.
    for (const char* real : {"r_falla", "x_falla", "real", "imag", "modulo", "angulo"}) {
      const std::string& text = f[column[real]];
      EXPECT_NE(text.find('.'), std::string::npos) << real << " in " << line;
      char* end = nullptr;
      std::strtof(text.c_str(), &end);
      EXPECT_EQ(*end, '\0') << real << " in " << line;
    }
    EXPECT_EQ(f[column["r_falla"]], "0.0");
    // The values are the stored floats, to the bit.
    if (f[column["magnitud"]] == "corriente_falla" && f[column["componente"]] == "1") {
      fault_current_seen = true;
      const float re = std::strtof(f[column["real"]].c_str(), nullptr);
      const float im = std::strtof(f[column["imag"]].c_str(), nullptr);
      EXPECT_EQ(std::memcmp(&re, &results->fault_i1.re, sizeof re), 0) << line;
      EXPECT_EQ(std::memcmp(&im, &results->fault_i1.im, sizeof im), 0) << line;
    }
  }
  EXPECT_TRUE(fault_current_seen);
  EXPECT_GT(rows, 50);
}

// An earthing transformer at the only grounded point of a network: a
// ground fault at its bus returns to the network through it alone, so the
// CSV's rows give it the fault's zero-sequence current, in each of its
// phases and in no other sequence, and the fault's ground current in its
// neutral.
TEST(CsvExport, AnEarthingTransformerHasItsCurrentAndNeutralCurrentRows) {
  auto data = NetworkCase()
                  .buses(2)
                  .line("GEN", "MT", cx(0.0f, 0.3f), cx(0.0f, 0.1f))
                  .generator("GEN", "D ", cx(0.0f, 0.05f), cx(0.0f, 0.25f), cx(0.0f, 0.25f))
                  .build();
  data->earthing_count = 1;
  data->earthing_name[1].assign("MT");
  data->earthing_z0[1] = cx(0.0f, 0.4f);
  std::istringstream keyboard;
  std::ostringstream screen;
  ProgramIo io(keyboard, screen);
  TempDir dir;
  io.open_new(UNIT_REPORT, (dir / "T.SAL").string());
  ASSERT_FALSE(prepare_network(io, *data).has_value()) << screen.str();
  FaultSpec fault{};
  fault.fault_bus = data->bus_named(data->earthing_name[1]);
  fault.fault_type = 4;
  auto results = std::make_unique<FaultResults>();
  compute_fault(*data, fault, *results);
  ASSERT_TRUE(results->results_finite);
  std::ostringstream csv;
  write_csv_header(csv);
  write_csv_fault(csv, 1, *data, fault, *results);

  std::map<std::string, std::pair<double, double>> values;  // quantity/component: re, im
  std::istringstream lines(csv.str());
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const std::vector<std::string> f = fields_of(line);
    values[f[7] + "/" + f[12]] = {std::strtod(f[13].c_str(), nullptr),
                                  std::strtod(f[14].c_str(), nullptr)};
  }
  const auto near = [](std::pair<double, double> a, std::pair<double, double> b, double k) {
    return std::abs(a.first - k * b.first) < 1e-6 && std::abs(a.second - k * b.second) < 1e-6;
  };
  // The fault current leaves the network into the fault; it returns from
  // ground into the earthing transformer's neutral, so its current from its
  // bus into it is the opposite.
  const auto i0 = values.at("corriente_falla/0");
  for (const char* c : {"0", "a", "b", "c"}) {
    EXPECT_TRUE(near(values.at(std::string("corriente_trafo_tierra/") + c), i0, -1.0)) << c;
  }
  for (const char* c : {"1", "2"}) {
    EXPECT_TRUE(near(values.at(std::string("corriente_trafo_tierra/") + c), {0, 0}, 1.0)) << c;
  }
  EXPECT_TRUE(near(values.at("corriente_neutro_trafo_tierra/n"), values.at("corriente_falla/n"),
                   -1.0));
}

}  // namespace
}  // namespace kestro::testing
