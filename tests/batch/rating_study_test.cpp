// The rating study (--iec max|min) as a user runs it: the figures of a
// one-generator radial case against a hand calculation, both methods of the
// peak factor and both frequencies; method C against the R/X at the fault
// where every element has the same R/X; the minimum and the maximum case
// against copies of the case edited by hand; the duty states; the CSV read
// back against the table; mistakes of the command line and of the inputs;
// every shipped example in both cases and by both methods.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "batch/batch_run.h"
#include "batch/study_run.h"
#include "test_support.h"

namespace kestro::testing {
namespace {

// ---------------------------------------------------------------------------
// Case files written by the tests, in the columns of the case file.

std::string header(const std::string& title, int buses, int lines, int transformers,
                   int generators, double voltage) {
  char h[64];
  std::snprintf(h, sizeof h, "%6d%6d%6d%6d%6d%8.4f\n", buses, lines, transformers, generators, 0,
                voltage);
  return title + "\nESCRITO POR LA PRUEBA\n    NB    NL    NT    NG    IH  V(PU)\n" + h;
}

std::string fields(const std::vector<double>& values) {
  std::string text;
  char f[16];
  for (const double v : values) {
    std::snprintf(f, sizeof f, "%7.4f", v);
    text += f;
  }
  return text;
}

std::string padded(const std::string& s, std::size_t n) {
  return s + std::string(n - s.size(), ' ');
}

// Ro, Xo, R1, X1.
std::string line_record(const std::string& a, const std::string& b, double r0, double x0,
                        double r1, double x1) {
  return padded(a, 6) + padded(b, 6) + std::string(12, ' ') + fields({r0, x0, r1, x1}) + "\n";
}

// Ro, Xo, R1, X1, neutrals zero.
std::string transformer_record(const std::string& a, const std::string& b, const std::string& ca,
                               const std::string& cb, double r0, double x0, double r1,
                               double x1) {
  return padded(a, 6) + padded(b, 6) + " " + padded(ca, 2) + " " + padded(cb, 2) +
         fields({r0, x0, r1, x1, 0, 0, 0, 0}) + "\n";
}

// Ro, Xo, R1, X1, R2, X2, neutral zero.
std::string generator_record(const std::string& bus, double r0, double x0, double r1, double x1,
                             double r2, double x2) {
  return padded(bus, 6) + std::string(7, ' ') + "YN    " + fields({r0, x0, r1, x1, r2, x2, 0, 0}) +
         "\n";
}

// One generator G (R1 the fictitious 0.07 X"d), a D-YN transformer G-B and
// a line B-C (R/X 0.4); at C, Z1 = 0.06 + j0.4.  `line_r` and `voltage`
// are the line's R1 (its Ro three times it) and the header's prefault voltage.
std::string radial_case(double line_r = 0.04, double voltage = 0.0) {
  return header("RADIAL DE UN GENERADOR", 3, 1, 1, 1, voltage) + "LINEAS\n" +
         line_record("B", "C", 3 * line_r, 0.3, line_r, 0.1) + "TRANSFORMADORES\n" +
         transformer_record("G", "B", "D", "YN", 0.006, 0.1, 0.006, 0.1) + "GENERADORES\n" +
         generator_record("G", 0.0, 0.05, 0.014, 0.2, 0.014, 0.2);
}

// A meshed case in which every element, generators included, has R/X 0.1:
// two generators, a ring of three lines and a transformer.
std::string equal_ratio_case() {
  return header("MALLA CON R/X 0.1 EN TODO", 4, 3, 1, 2, 0.0) + "LINEAS\n" +
         line_record("B2", "B3", 0.045, 0.45, 0.015, 0.15) +
         line_record("B3", "B4", 0.06, 0.6, 0.02, 0.2) +
         line_record("B4", "B2", 0.075, 0.75, 0.025, 0.25) + "TRANSFORMADORES\n" +
         transformer_record("G1", "B2", "D", "YN", 0.01, 0.1, 0.01, 0.1) + "GENERADORES\n" +
         generator_record("G1", 0.0, 0.05, 0.02, 0.2, 0.015, 0.15) +
         generator_record("B4", 0.0, 0.05, 0.03, 0.3, 0.025, 0.25);
}

// ---------------------------------------------------------------------------
// Runs

// The CSV's rows of a rating study by fault number and magnitud: modulo.
using Figures = std::map<std::pair<int, std::string>, double>;

std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> f;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) f.push_back(cell);
  if (!line.empty() && line.back() == ',') f.emplace_back();
  return f;
}

Figures figures_of(const std::string& csv) {
  Figures figures;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line,
            "falla,barra_falla,lugar,fuera_de_servicio,tipo_falla,r_falla,x_falla,magnitud,numero,"
            "nombre_de,nombre_a,extremo,componente,real,imag,modulo,angulo");
  while (std::getline(in, line)) {
    const std::vector<std::string> f = csv_fields(line);
    if (f.size() != 17) {
      ADD_FAILURE() << line;
      continue;
    }
    figures[{std::stoi(f[0]), f[7]}] = std::stod(f[15]);
  }
  return figures;
}

// ---------------------------------------------------------------------------
// The radial case by hand.
//
// Z1 at C = (0.014 + 0.006 + 0.04) + j(0.2 + 0.1 + 0.1) = 0.06 + j0.4,
// |Z1| = 0.4044750, R/X = 0.15.  With c = 1.10 (13.8 kV is above 1 kV):
//   I"k = 1.1 / 0.4044750 = 2.7195750 pu; the base current at 100 MVA and
//   13.8 kV is 100 / (sqrt(3) 13.8) = 4.1836976 kA, so I"k = 11.377879 kA,
//   sqrt(2) I"k = 16.090751 kA.
//   kappa = 1.02 + 0.98 e^(-0.45) = 1.02 + 0.98 x 0.6376282 = 1.6448756.
//   Method C: a radial network keeps its R/X at every frequency, Rc/Xc =
//     0.06 / (0.4 x 0.4) = 0.375, times fc/f = 0.4: 0.15; the same kappa.
//     ip = 1.6448756 x 16.090751 = 26.467284 kA.
//   Method B: the line has R/X 0.4, not below 0.3, so the 1.15 stays:
//     1.15 kappa = 1.8916069 (below 2.0), ip = 30.437376 kA.
//   idc, t_min 0.1 s, R/X 0.15 (both methods; fc/f 0.055 for f t_min = 5
//   gives 0.06 / (0.4 x 0.055) x 0.055 = 0.15 again):
//     50 Hz: e^(-2 pi 50 0.1 0.15) = e^(-4.712389) = 0.0089833,
//            idc = 0.1445479 kA, Ib,asym = sqrt(11.377879^2 + 0.1445479^2) = 11.378797 kA
//     60 Hz: e^(-5.654867) = 0.0035004, idc = 0.0563247 kA, Ib,asym = 11.378019 kA
//   The exponent magnifies the single-precision rounding of R/X some 30
//   times: idc is checked to 1e-5, the other figures to 2e-6.
//   Ith, Tk 1 s: ln(kappa - 1) = ln 0.6448756 = -0.4386979
//     50 Hz: m = (e^(-87.74) - 1) / (2 x 50 x -0.4386979) = 0.0227947,
//            Ith = 11.377879 sqrt(1.0227947) = 11.506826 kA
//     60 Hz: m = 1 / (120 x 0.4386979) = 0.0189956, Ith = 11.485436 kA
//   S"k = 2.7195750 x 100 = 271.95750 MVA.

struct HandRow {
  const char* what;
  std::vector<std::string> options;
  double ip, idc, ib_asym, ith;
};

TEST(RatingStudy, RadialCaseByHand) {
  const HandRow rows[] = {
      {"C, 50 Hz", {}, 26.467284, 0.1445479, 11.378797, 11.506826},
      {"B, 50 Hz", {"--kappa", "B"}, 30.437376, 0.1445479, 11.378797, 11.506826},
      {"C, 60 Hz", {"--frequency", "60"}, 26.467284, 0.0563247, 11.378019, 11.485436},
      {"B, 60 Hz", {"--kappa", "B", "--frequency", "60"}, 30.437376, 0.0563247, 11.378019,
       11.485436},
  };
  for (const HandRow& row : rows) {
    TempDir dir;
    write_file(dir / "RAD.CCC", radial_case());
    write_file(dir / "F", "C 0 0 1\n");
    std::vector<std::string> args = {"--faults", "F", "--iec", "max", "--kv", "13.8",
                                     "--mva", "100", "--csv", "r.csv"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.push_back("RAD");
    const StudyRun run = run_study(dir.path(), args);
    ASSERT_EQ(run.status, 0) << row.what << run.errors;
    const Figures f = figures_of(read_file(dir / "r.csv"));
    // Relative: the fault current is a single-precision result.
    auto near = [&](const char* name, double want, double relative = 2e-6) {
      EXPECT_NEAR(f.at({1, name}), want, relative * want) << row.what << ": " << name;
    };
    near("ikss", 2.7195750);
    near("ikss_ka", 11.377879);
    near("r_x", 0.15);
    near("kappa", 1.6448756);
    near("c", 1.10);
    near("ip_ka", row.ip);
    near("idc_ka", row.idc, 1e-5);
    near("ib_ka", 11.377879);
    near("ib_asim_ka", row.ib_asym);
    near("ith_ka", row.ith);
    near("skss_mva", 271.95750);
  }
}

// Low-voltage buses take their own c and method B's cap.  With G at 13.8 kV
// and B, C at 0.4 kV (the transformer steps down), by method B:
//   at C: c = 1.05, I"k = 1.05 / 0.4044750 = 2.5959579 pu; the base current
//     at 0.4 kV is 100 / (sqrt(3) 0.4) = 144.33757 kA, I"k = 374.69425 kA;
//     1.15 kappa = 1.8916069 is above the 1.8 of low voltage, so
//     ip = 1.8 sqrt(2) I"k = 953.81585 kA.
//   at G: c = 1.10, I"k = 1.1 / |0.014 + j0.2| = 5.4865743 pu.
// The case is listed with the c of its highest voltage, 1.10.
TEST(RatingStudy, LowVoltageBusesTakeTheirFactorAndCap) {
  TempDir dir;
  write_file(dir / "RAD.CCC", radial_case());
  write_file(dir / "KV", "G 13.8\nB 0.4\nC 0.4\n");
  write_file(dir / "F", "C 0 0 1\nG 0 0 1\n");
  const StudyRun run = run_study(dir.path(), {"--faults", "F", "--iec", "max", "--kappa", "B",
                                              "--kv", "KV", "--mva", "100", "--csv", "r.csv",
                                              "RAD"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const Figures f = figures_of(read_file(dir / "r.csv"));
  EXPECT_NEAR(f.at({1, "c"}), 1.05, 1e-12);
  EXPECT_NEAR(f.at({1, "ikss"}), 2.5959579, 2e-6 * 2.6);
  EXPECT_NEAR(f.at({1, "ikss_ka"}), 374.69425, 2e-6 * 375);
  EXPECT_NEAR(f.at({1, "ip_ka"}), 953.81585, 2e-6 * 954);
  EXPECT_NEAR(f.at({2, "c"}), 1.10, 1e-12);
  EXPECT_NEAR(f.at({2, "ikss"}), 5.4865743, 2e-6 * 5.5);
  EXPECT_NE(run.table.find("c = 1.10 en las barras de más de 1 kV, 1.05 en las de hasta 1 kV"),
            std::string::npos)
      << run.table;
  // Code page 850: o acute is 0xA2; the listing's "Tension de prefalla (PU) = 1.10".
  EXPECT_NE(read_file(dir / "RAD.SAL").find("Tensi\xA2n de prefalla (PU) ...... = 1.10"),
            std::string::npos);
}

// Where every element has R/X 0.1, method C finds R/X 0.1 at every bus,
// kappa = 1.02 + 0.98 e^(-0.3) = 1.02 + 0.98 x 0.7408182 = 1.7460018, and
// method B leaves the 1.15 out (no branch reaches 0.3): both give one ip.
TEST(RatingStudy, EqualRatiosGiveOneKappaByBothMethods) {
  TempDir dir;
  write_file(dir / "MALLA.CCC", equal_ratio_case());
  std::map<std::string, Figures> by_method;
  for (const char* method : {"B", "C"}) {
    const std::string csv = std::string("m") + method + ".csv";
    const StudyRun run = run_study(dir.path(), {"--all-buses", "--iec", "max", "--kappa", method,
                                                "--csv", csv, "MALLA"});
    ASSERT_EQ(run.status, 0) << run.errors;
    by_method[method] = figures_of(read_file(dir / csv));
  }
  int faults = 0;
  for (const auto& [key, value] : by_method["C"]) {
    if (key.second == "kappa") {
      ++faults;
      EXPECT_NEAR(value, 1.7460018, 2e-6) << "falla " << key.first;
      EXPECT_NEAR(by_method["B"].at(key), 1.7460018, 2e-6) << "falla " << key.first;
    }
    if (key.second == "r_x") {
      EXPECT_NEAR(value, 0.1, 2e-6) << "falla " << key.first;
    }
    if (key.second == "ip") {
      EXPECT_NEAR(by_method["B"].at(key), value, 1e-5 * value) << "falla " << key.first;
    }
  }
  EXPECT_EQ(faults, 16);  // four buses, four types
}

// The report of a study is the one of a batch study without --iec on a copy
// of the case whose header gives c for the prefault voltage and, for the
// minimum case, whose line resistances were multiplied by 1 + 0.004 (theta
// - 20): 0.04 x 1.24 = 0.0496 (Ro 0.12 x 1.24 = 0.1488) at 80 degrees,
// 0.04 x 1.56 = 0.0624 (Ro 0.1872) at 160.  By hand, the minimum case at
// 80 degrees: Z1 at C = 0.0696 + j0.4, |Z1| = 0.4060100, I"k = 1 / 0.4060100
// = 2.4629932 pu = 10.304419 kA.
TEST(RatingStudy, ReportsAreThoseOfACopyEditedByHand) {
  const struct {
    const char* what;
    std::vector<std::string> options;
    double line_r, voltage;
  } rows[] = {
      {"max", {"--iec", "max"}, 0.04, 1.1},
      {"min", {"--iec", "min"}, 0.0496, 1.0},
      {"min a 160 grados", {"--iec", "min", "--line-temperature", "160"}, 0.0624, 1.0},
      {"c dado", {"--iec", "min", "--c", "0.9"}, 0.0496, 0.9},
  };
  for (const auto& row : rows) {
    TempDir study;
    TempDir copy;
    write_file(study / "RAD.CCC", radial_case());
    write_file(copy / "RAD.CCC", radial_case(row.line_r, row.voltage));
    for (const TempDir* d : {&study, &copy}) write_file(*d / "F", "C 0 0 1\nB 0 0 3\nC 0 0 4\n");
    std::vector<std::string> args = {"--faults", "F", "--kv", "13.8", "--mva", "100", "--csv",
                                     "r.csv"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.push_back("RAD");
    const StudyRun run = run_study(study.path(), args);
    ASSERT_EQ(run.status, 0) << row.what << run.errors;
    const StudyRun plain = run_study(copy.path(), {"--faults", "F", "RAD"});
    ASSERT_EQ(plain.status, 0) << row.what << plain.errors;
    EXPECT_EQ(read_file(study / "RAD.SAL"), read_file(copy / "RAD.SAL")) << row.what;
  }
  TempDir dir;
  write_file(dir / "RAD.CCC", radial_case());
  write_file(dir / "F", "C 0 0 1\n");
  const StudyRun run = run_study(dir.path(), {"--faults", "F", "--iec", "min", "--kv", "13.8",
                                              "--mva", "100", "--csv", "r.csv", "RAD"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const Figures f = figures_of(read_file(dir / "r.csv"));
  EXPECT_NEAR(f.at({1, "ikss"}), 2.4629932, 2e-6 * 2.46);
  EXPECT_NEAR(f.at({1, "ikss_ka"}), 10.304419, 2e-6 * 10.3);
  EXPECT_NEAR(f.at({1, "c"}), 1.0, 1e-12);
  EXPECT_NEAR(f.at({1, "r_x"}), 0.174, 2e-6);
}

// The duty of the switchgear at C against the hand values above (method C,
// 50 Hz): Ib,asym 11.378797 kA against 12 (94.8 %, tight), ip 26.467284 kA
// against 26 (101.8 %, exceeded), Ith for the rating's 3 s (m = 1 / (300 x
// 0.4386979) = 0.0075983, Ith = 11.377879 sqrt(1.0075983) = 11.421019 kA)
// against 20 (57.1 %, within).  The study is computed: status 0.
TEST(RatingStudy, DutyStatesInTheTableAndTheCsv) {
  TempDir dir;
  write_file(dir / "RAD.CCC", radial_case());
  write_file(dir / "F", "C 0 0 1\n");
  write_file(dir / "R", "# barra Ib ip Ith t\nC 12 26 20 3\nB - - - -\n");
  const StudyRun run = run_study(dir.path(), {"--faults", "F", "--iec", "max", "--kv", "13.8",
                                              "--mva", "100", "--ratings", "R", "--csv",
                                              "r.csv", "RAD"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.table.find("AJUSTADO"), std::string::npos) << run.table;
  EXPECT_NE(run.table.find("EXCEDIDO: C ip;"), std::string::npos) << run.table;
  std::istringstream in(read_file(dir / "r.csv"));
  std::map<std::string, std::vector<std::string>> duty;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = csv_fields(line);
    if (f.size() == 17 && f[7] == "deber_interruptor") duty[f[12]] = f;
  }
  ASSERT_EQ(duty.size(), 3u);
  const struct {
    const char* figure;
    double value, rating;
    const char* state;
  } want[] = {{"ib_asim_ka", 11.378797, 12.0, "ajustado"},
              {"ip_ka", 26.467284, 26.0, "excedido"},
              {"ith_ka", 11.421019, 20.0, "dentro"}};
  for (const auto& w : want) {
    const std::vector<std::string>& f = duty.at(w.figure);
    EXPECT_NEAR(std::stod(f[13]), w.value, 2e-6 * w.value) << w.figure;
    EXPECT_EQ(std::stod(f[14]), w.rating) << w.figure;
    EXPECT_NEAR(std::stod(f[15]), 100.0 * w.value / w.rating, 1e-3) << w.figure;
    EXPECT_EQ(f[11], w.state) << w.figure;
    EXPECT_EQ(f[1], "C");
  }
}

// Every figure of the table is the CSV's, rounded to the table's decimals:
// the rows of the table are read back by their columns' headings.
TEST(RatingStudy, TableFiguresAreTheCsvFigures) {
  TempDir dir;
  fs::copy_file(source_dir() / "examples" / "RED25.CCC", dir / "RED25.CCC");
  fs::copy_file(source_dir() / "examples" / "RED25.kv", dir / "RED25.kv");
  const StudyRun run = run_study(dir.path(), {"--all-buses", "--iec", "min", "--kv", "RED25.kv",
                                              "--mva", "100", "--csv", "r.csv", "RED25"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const Figures f = figures_of(read_file(dir / "r.csv"));
  const char* const columns[] = {"ikss_ka", "ikss_tierra_ka", "ip_ka", "idc_ka", "ib_ka",
                                 "ib_asim_ka", "ith_ka", "r_x", "kappa", "skss_mva"};
  const int decimals[] = {3, 3, 3, 3, 3, 3, 3, 4, 4, 1};
  std::istringstream in(run.table);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // A row of figures: number, bus, kV, c, type, then the figures.
    std::istringstream row(line);
    int bus = 0;
    std::string name, type;
    double kv = 0.0, c = 0.0;
    if (!(row >> bus >> name >> kv >> c >> type)) continue;
    ++number;
    std::vector<std::string> cells;
    for (std::string cell; row >> cell;) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 10u) << line;
    EXPECT_EQ(c, 1.00) << line;  // every bus of RED25.kv is above 1 kV
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const auto it = f.find({number, columns[i]});
      if (cells[i] == "-") {
        EXPECT_EQ(it, f.end()) << line << " " << columns[i];
        continue;
      }
      ASSERT_NE(it, f.end()) << line << " " << columns[i];
      EXPECT_NEAR(std::stod(cells[i]), it->second, 0.5 * std::pow(10.0, -decimals[i]) + 1e-9)
          << line << " " << columns[i];
    }
  }
  EXPECT_EQ(number, 100);
}

// Mistakes of the command line (status 2) and of the inputs (status 1, the
// report not written), each with what to fix.
TEST(RatingStudy, MistakesAsATable) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* message;
  } rows[] = {
      {"iec", {"--all-buses", "--iec", "maximo", "RAD"}, 2, "--iec 'maximo': se espera max"},
      {"kv sin iec", {"--all-buses", "--kv", "13.8", "--mva", "100", "RAD"}, 2,
       "--kv vale solo con --iec max o --iec min"},
      {"kv sin mva", {"--all-buses", "--iec", "max", "--kv", "13.8", "RAD"}, 2,
       "--kv necesita --mva"},
      {"ratings sin kv", {"--all-buses", "--iec", "max", "--ratings", "R", "RAD"}, 2,
       "--ratings necesita --kv"},
      {"temperatura con max", {"--all-buses", "--iec", "max", "--line-temperature", "90", "RAD"}, 2,
       "--line-temperature vale solo con --iec min"},
      {"temperatura", {"--all-buses", "--iec", "min", "--line-temperature", "300", "RAD"}, 2,
       "va de 20 a 250"},
      {"c", {"--all-buses", "--iec", "max", "--c", "1,1", "RAD"}, 2,
       "--c '1,1': el factor de tensión c debe ser mayor que 0"},
      {"frecuencia", {"--all-buses", "--iec", "max", "--frequency", "55", "RAD"}, 2,
       "--frequency '55': la frecuencia de la red es 50 o 60"},
      {"kappa", {"--all-buses", "--iec", "max", "--kappa", "A", "RAD"}, 2, "se espera B"},
      {"tmin largo con C", {"--all-buses", "--iec", "max", "--tmin", "0.25", "RAD"}, 2,
       "f por tmin debe ser menor que 12.5"},
      {"zf", {"--all-buses", "--iec", "max", "--zf", "0,0.05", "RAD"}, 2, "fallas francas"},
      {"falla con impedancia", {"--faults", "FZ", "--iec", "max", "RAD"}, 1,
       "FZ, línea 2: con --iec las fallas son francas: R y X deben ser 0"},
      {"barra desconocida en kv",
       {"--all-buses", "--iec", "max", "--kv", "KV1", "--mva", "100", "RAD"}, 1,
       "KV1, línea 4: la barra 'D' no existe en el caso"},
      {"barra que falta en kv",
       {"--all-buses", "--iec", "max", "--kv", "KV1", "--mva", "100", "RAD"}, 1,
       "KV1, falta la barra 'C': cada barra del caso lleva su tensión base"},
      {"kv que no se lee", {"--all-buses", "--iec", "max", "--kv", "NADA", "--mva", "100", "RAD"},
       1, "no se puede leer el archivo de tensiones 'NADA'"},
      {"barra desconocida en ratings",
       {"--all-buses", "--iec", "max", "--kv", "13.8", "--mva", "100", "--ratings", "R1", "RAD"}, 1,
       "R1, línea 1: la barra 'X' no existe en el caso"},
  };
  for (const auto& row : rows) {
    TempDir dir;
    write_file(dir / "RAD.CCC", radial_case());
    write_file(dir / "RAD.SAL", "anterior\n");
    write_file(dir / "FZ", "C 0 0 1\nB 0 0.05 1\n");
    write_file(dir / "KV1", "G 13.8\nB 0.4\n\nD 0.4\n");
    write_file(dir / "R1", "X 1 1 1 1\n");
    const StudyRun run = run_study(dir.path(), row.args);
    EXPECT_EQ(run.status, row.status) << row.what << "\n" << run.errors;
    EXPECT_NE(run.errors.find(row.message), std::string::npos) << row.what << "\n" << run.errors;
    EXPECT_EQ(read_file(dir / "RAD.SAL"), "anterior\n") << row.what;
  }
}

// Every shipped example with its base voltages, in both cases and by both
// methods: computed, a table row and every figure of the CSV for each fault.
TEST(RatingStudy, EveryExampleBothCasesBothMethods) {
  for (const char* name : {"EJEMPLO", "MULTITRAFO", "RED25", "RED99"}) {
    for (const char* study_case : {"max", "min"}) {
      for (const char* method : {"B", "C"}) {
        TempDir dir;
        for (const char* ext : {".CCC", ".kv"}) {
          fs::copy_file(source_dir() / "examples" / (std::string(name) + ext),
                        dir / (std::string(name) + ext));
        }
        const std::string label = std::string(name) + " " + study_case + " " + method;
        const StudyRun run = run_study(
            dir.path(), {"--all-buses", "--iec", study_case, "--kappa", method, "--kv",
                         std::string(name) + ".kv", "--mva", "100", "--csv", "r.csv", name});
        ASSERT_EQ(run.status, 0) << label << "\n" << run.errors;
        const Figures f = figures_of(read_file(dir / "r.csv"));
        int faults = 0;
        for (int n = 1; f.count({n, "ikss"}) != 0; ++n) {
          ++faults;
          for (const char* m : {"ikss_ka", "ip_ka", "idc_ka", "ib_ka", "ib_asim_ka", "ith_ka",
                                "r_x", "kappa", "c"}) {
            ASSERT_EQ(f.count({n, m}), 1u) << label << " falla " << n << " " << m;
            // R/X is 0 where the case has no resistance (EJEMPLO's generator
            // and transformer); every other figure is above 0.
            EXPECT_TRUE(std::isfinite(f.at({n, m})) && f.at({n, m}) >= 0.0)
                << label << " falla " << n << " " << m;
          }
          // The physics the figures must keep: ip above sqrt(2) I"k and at
          // most 2 sqrt(2) I"k (R/X = 0); Ib,asym and Ith not below I"k.
          const double ikss = f.at({n, "ikss_ka"});
          EXPECT_GT(f.at({n, "ip_ka"}), std::sqrt(2.0) * ikss) << label << " falla " << n;
          EXPECT_LE(f.at({n, "ip_ka"}), 2.0 * std::sqrt(2.0) * ikss * (1 + 1e-7))
              << label << " falla " << n;
          EXPECT_GE(f.at({n, "ib_asim_ka"}), ikss);
          EXPECT_GE(f.at({n, "ith_ka"}), ikss);
        }
        EXPECT_GT(faults, 0) << label;
      }
    }
  }
}

// The table follows the locale's encoding also when standard output is a
// file: UTF-8 under a UTF-8 locale, code page 850 under another.
TEST(RatingStudy, TableFollowsTheLocaleWhenRedirected) {
  TempDir dir;
  write_file(dir / "RAD.CCC", radial_case());
  const struct {
    const char* locale;
    const char* three_phase;
  } rows[] = {{"C.UTF-8", "TRIF\xC3\x81SICA"}, {"C", "TRIF\xB5SICA"}};
  for (const auto& row : rows) {
    const std::string cmd = "cd '" + dir.path().string() + "' && LC_ALL=" + row.locale +
                            " timeout 60 '" KESTRO_BINARY "' --all-buses --iec max RAD > out";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << row.locale;
    EXPECT_NE(read_file(dir / "out").find(row.three_phase), std::string::npos) << row.locale;
  }
}

}  // namespace
}  // namespace kestro::testing
