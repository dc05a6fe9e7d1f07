// Benchmarks of the parts of a run where the time goes: the layout engine,
// the dense linear algebra of the network stage, the matrix listing, one
// fault, and a whole run of 100 faults on the 25-bus example case.  The
// benchmarks with an argument n take networks of n = 25, 50 and 99 buses,
// to show how those parts grow with the size of the network.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "batch/csv_number.h"
#include "model/case_data.h"
#include "dialogue/fault_dialogue.h"
#include "fault/fault_computation.h"
#include "network/invert_matrix.h"
#include "network/matrix_listing.h"
#include "network/sequence_matrices.h"
#include "report/fault_report.h"
#include "report/polar.h"
#include "study/program_io.h"
#include "dialogue/dialogue_run.h"

namespace fs = std::filesystem;
using namespace kestro;

namespace {

const fs::path kExamples = fs::path(KESTRO_SOURCE_DIR) / "examples";

#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

// A RecordIo whose report goes to the null device.
struct NullReport {
  std::istringstream keyboard;
  std::ostringstream screen;
  ProgramIo io{keyboard, screen};
  NullReport() { io.open_new(UNIT_REPORT, kNullDevice); }
};


// A scratch directory holding a copy of one case file.
struct CaseDir {
  fs::path path;
  explicit CaseDir(const fs::path& case_file) {
    path = fs::temp_directory_path() / ("kestro-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(path);
    fs::copy_file(case_file, path / case_file.filename(), fs::copy_options::overwrite_existing);
  }
  ~CaseDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The answers that accept RED25 and compute a fault of every type at every bus.
std::string hundred_faults() {
  static const char* const kBuses[] = {
      "GEN1", "AT1", "MT6", "NODO1", "NODO2", "NODO3", "NODO4", "MT7", "NODO5",
      "NODO6", "NODO7", "NODO8", "AT2", "AT3", "AT4", "AT5", "GEN2", "GEN3",
      "GEN4", "GEN5", "MT1", "MT2", "MT3", "MT4", "MT5"};
  std::string a = "RED25\ns\ns\ns\ns\n";
  bool first = true;
  for (const char* bus : kBuses) {
    for (int type = 1; type <= 4; ++type) {
      if (!first) a += "s\n";
      first = false;
      a += std::string(bus) + "\n0\n0.01\n" + std::to_string(type) + "\n";
    }
  }
  return a + "n\n";
}

// The meshed networks of 25, 50 and 99 buses, as case files.
fs::path network_of(std::int64_t buses) {
  if (buses == 25) return kExamples / "RED25.CCC";
  if (buses == 50) return fs::path(KESTRO_SOURCE_DIR) / "tests" / "data" / "RED50.CCC";
  return kExamples / "RED99.CCC";
}

// A case after the case and network stages.
struct LoadedCase {
  std::unique_ptr<CaseData> data = std::make_unique<CaseData>();
  explicit LoadedCase(const fs::path& case_file) {
    CaseDir dir(case_file);
    std::istringstream keyboard(case_file.stem().string() + "\ns\ns\ns\ns\n");
    std::ostringstream screen;
    ProgramIo io(keyboard, screen, false, dir.path.string());
    ReportLock lock;
    prepare_case(io, *data, lock);
    io.close_all();
  }
};

const LoadedCase& loaded_case(std::int64_t buses = 25) {
  static const LoadedCase c25(network_of(25)), c50(network_of(50)), c99(network_of(99));
  return buses == 25 ? c25 : buses == 50 ? c50 : c99;
}

void BM_MatrixRow228(benchmark::State& state) {
  NullReport r;
  const Layout row("(I3,25(1X,F8.4))");
  float v[25];
  for (int i = 0; i < 25; ++i) v[i] = -12.3456f + 1.1f * static_cast<float>(i);
  for (auto _ : state) {
    r.io.write(UNIT_REPORT, row,
               {out(std::int32_t{7}), out(v[0]), out(v[1]), out(v[2]), out(v[3]), out(v[4]),
                out(v[5]), out(v[6]), out(v[7]), out(v[8]), out(v[9]), out(v[10]), out(v[11]),
                out(v[12]), out(v[13]), out(v[14]), out(v[15]), out(v[16]), out(v[17]),
                out(v[18]), out(v[19]), out(v[20]), out(v[21]), out(v[22]), out(v[23]),
                out(v[24])});
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 229);
}
BENCHMARK(BM_MatrixRow228);

void BM_TransformerPhaseRow(benchmark::State& state) {
  NullReport r;
  const Layout row("(T5,A6,T12,A6,8(F7.3,F7.2))");
  const BusName a = BusName::from("BARRA1"), b = BusName::from("BARRA2");
  for (auto _ : state) {
    r.io.write(UNIT_REPORT, row,
               {out(a), out(b), out(1.234f), out(-45.67f), out(0.5f), out(120.0f), out(12.5f),
                out(-179.99f), out(0.0f), out(0.0f)});
  }
}
BENCHMARK(BM_TransformerPhaseRow);

void BM_Banner(benchmark::State& state) {
  NullReport r;
  const Layout banner(
      "(/,/,/,/,/,/,31X,'PROGRAMA  \"KESTRO\"',/,/,31X,'PARA EL CALCULO DE',/,"
      "23X,'DIZEZEIRCUITOS EN REDES ELECTRICAS',/,27X,'Version 3.2 - MinGW - 2017',/,/,/,"
      "31X,'Aurelio Montevarde',/,/,26X,'GRUPO  VELDRANO DE SIMULACION',/,"
      "24X,'SECCION QUENTARIS DE PROYECTISTAS',/,34X,'ORVELIA NOVA',/,/,/,/)");
  for (auto _ : state) r.io.write(UNIT_REPORT, banner);
}
BENCHMARK(BM_Banner);

// A keyboard that gives the same text over and over.
class RepeatingInput : public std::streambuf {
 public:
  explicit RepeatingInput(std::string text) : text_(std::move(text)) { restart(); }

 protected:
  int_type underflow() override {
    restart();
    return traits_type::to_int_type(*gptr());
  }

 private:
  void restart() { setg(text_.data(), text_.data(), text_.data() + text_.size()); }
  std::string text_;
};

// One generator record of a case file: three character and eight F7.4 fields.
void BM_ReadGeneratorRecord(benchmark::State& state) {
  RepeatingInput source(
      "BARRA1       YN     0.0000 0.0500 0.0000 0.2000 0.0000 0.1500 0.0000 0.0200\n");
  std::istream keyboard(&source);
  std::ostringstream screen;
  ProgramIo io(keyboard, screen);
  const Layout record("(2A6,1X,A2,4X,8F7.4)");
  BusName from{}, to{};
  ConnectionCode conn{};
  float v[8] = {};
  for (auto _ : state) {
    io.read(UNIT_KEYBOARD, record,
            {in(from), in(to), in(conn), in(v[0]), in(v[1]), in(v[2]), in(v[3]), in(v[4]),
             in(v[5]), in(v[6]), in(v[7])});
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ReadGeneratorRecord);

void BM_LayoutCompile(benchmark::State& state) {
  for (auto _ : state) {
    Layout l("(T5,A6,T12,A6,8(F7.3,F7.2))");
    benchmark::DoNotOptimize(l.ops().data());
  }
}
BENCHMARK(BM_LayoutCompile);

// A diagonally dominant complex matrix of order n, inverted in place.
void BM_InvertMatrix(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SequenceMatrix base{};
  std::mt19937 gen(42);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) base.at(i, j) = Complex{u(gen), u(gen)};
    base.at(i, i) = Complex{30.0f + u(gen), -40.0f + u(gen)};
  }
  auto m = std::make_unique<SequenceMatrix>();
  for (auto _ : state) {
    *m = base;
    benchmark::DoNotOptimize(invert_matrix(m->entries, MAX_BUSES, n));
    benchmark::ClobberMemory();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_InvertMatrix)->Arg(25)->Arg(50)->Arg(99)->Complexity(benchmark::oNCubed);

// The six matrix sections of the report of an n-bus network.
void BM_MatrixListing(benchmark::State& state) {
  const CaseData& data = *loaded_case(state.range(0)).data;
  NullReport r;
  const MatrixLayouts layouts = build_matrix_layouts(r.io, data.bus_count);
  const Layout header("(/,/,8X,61('-'),/,8X,'M A T R I Z',/,8X,61('-'),/)");
  const SequenceMatrix* const matrices[] = {&data.seq_matrix_0, &data.seq_matrix_1,
                                            &data.seq_matrix_2};
  for (auto _ : state) {
    for (int half = 0; half < 2; ++half) {
      for (const SequenceMatrix* m : matrices) write_matrix_section(r.io, header, *m, data, layouts);
    }
  }
  state.SetComplexityN(data.bus_count);
}
BENCHMARK(BM_MatrixListing)->Arg(25)->Arg(50)->Arg(99)->Complexity(benchmark::oNSquared);

void BM_AssembleRed25(benchmark::State& state) {
  const CaseData& loaded = *loaded_case().data;
  auto data = std::make_unique<CaseData>();
  for (auto _ : state) {
    *data = loaded;
    data->seq_matrix_0 = SequenceMatrix{};
    data->seq_matrix_1 = SequenceMatrix{};
    data->seq_matrix_2 = SequenceMatrix{};
    assemble_sequence_matrices(*data);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AssembleRed25);

// The fault both benchmarks below take: single line-to-ground at bus 6
// through j0.01.
FaultSpec bus_6_ground_fault() {
  FaultSpec fault_spec{};
  fault_spec.fault_bus = 6;
  fault_spec.fault_type = 4;
  fault_spec.fault_x = 0.01f;
  return fault_spec;
}

// One single line-to-ground fault of an n-bus network: its computation,
// and its report alone.
void BM_OneFault(benchmark::State& state) {
  const CaseData& data = *loaded_case(state.range(0)).data;
  NullReport r;
  const FaultSpec fault_spec = bus_6_ground_fault();
  auto results = std::make_unique<FaultResults>();
  for (auto _ : state) {
    *results = FaultResults{};
    compute_fault_currents(data, fault_spec, *results);
    compute_post_fault(data, fault_spec, *results);
    write_fault_report(r.io, data, fault_spec, *results);
  }
}
BENCHMARK(BM_OneFault)->Arg(25)->Arg(50)->Arg(99);

// The computation of that fault alone, into a record cleared once: each
// fault writes every value it computes, as in a run, where only the
// case's rows of the sequence results are cleared between faults.
void BM_FaultComputation(benchmark::State& state) {
  const CaseData& data = *loaded_case(state.range(0)).data;
  const FaultSpec fault_spec = bus_6_ground_fault();
  auto results = std::make_unique<FaultResults>();
  for (auto _ : state) {
    compute_fault_currents(data, fault_spec, *results);
    compute_post_fault(data, fault_spec, *results);
    benchmark::DoNotOptimize(results->results_finite);
  }
}
BENCHMARK(BM_FaultComputation)->Arg(25)->Arg(50)->Arg(99);

void BM_FaultReport(benchmark::State& state) {
  const CaseData& data = *loaded_case(state.range(0)).data;
  NullReport r;
  const FaultSpec fault_spec = bus_6_ground_fault();
  auto results = std::make_unique<FaultResults>();
  compute_fault_currents(data, fault_spec, *results);
  compute_post_fault(data, fault_spec, *results);
  for (auto _ : state) write_fault_report(r.io, data, fault_spec, *results);
}
BENCHMARK(BM_FaultReport)->Arg(25)->Arg(50)->Arg(99);

// The angle in degrees of 4096 per-unit values of every direction, with
// moduli from 0.001 to 10: through angle_deg, and as it was formed before
// the polynomial, by the library's atan2 and a quotient by 3.1416 (the same
// floats).
std::vector<Complex> per_unit_values() {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> turn(-3.14159, 3.14159);
  std::uniform_real_distribution<double> decade(-3.0, 1.0);
  std::vector<Complex> values(4096);
  for (Complex& z : values) {
    const double angle = turn(rng);
    const double modulus = std::pow(10.0, decade(rng));
    z = {static_cast<float>(modulus * std::cos(angle)), static_cast<float>(modulus * std::sin(angle))};
  }
  return values;
}

void BM_AngleDeg(benchmark::State& state) {
  const std::vector<Complex> values = per_unit_values();
  for (auto _ : state) {
    for (const Complex& z : values) benchmark::DoNotOptimize(angle_deg(z));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_AngleDeg);

void BM_AngleDegThroughLibraryAtan2(benchmark::State& state) {
  const std::vector<Complex> values = per_unit_values();
  for (auto _ : state) {
    for (const Complex& z : values) {
      const float radians =
          static_cast<float>(std::atan2(static_cast<double>(z.im), static_cast<double>(z.re)));
      benchmark::DoNotOptimize(static_cast<float>(static_cast<double>(radians) * 180.0 /
                                                  static_cast<double>(PI_APPROX)));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_AngleDegThroughLibraryAtan2);

// The CSV's nine-digit text of the real and imaginary parts of those
// values: the exact conversion of batch/csv_number.h, and the library's.
template <char* (*Convert)(char*, float)>
void nine_digit_texts(benchmark::State& state) {
  const std::vector<Complex> values = per_unit_values();
  char text[kNineDigitRoom];
  for (auto _ : state) {
    for (const Complex& z : values) {
      benchmark::DoNotOptimize(Convert(text, z.re));
      benchmark::DoNotOptimize(Convert(text, z.im));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<std::int64_t>(values.size()));
}
void BM_NineDigitText(benchmark::State& state) { nine_digit_texts<&nine_digit_text>(state); }
BENCHMARK(BM_NineDigitText);
void BM_NineDigitTextOfLibrary(benchmark::State& state) {
  nine_digit_texts<&nine_digit_text_of_library>(state);
}
BENCHMARK(BM_NineDigitTextOfLibrary);

void BM_WholeRun100Faults(benchmark::State& state) {
  const std::string answers = hundred_faults();
  CaseDir dir(kExamples / "RED25.CCC");
  for (auto _ : state) {
    std::istringstream keyboard(answers);
    std::ostringstream screen, errors;
    const int status = run_kestro(keyboard, screen, errors, false, dir.path.string());
    if (status != 0) state.SkipWithError(errors.str().c_str());
  }
  state.counters["report_bytes"] =
      static_cast<double>(fs::file_size(dir.path / "RED25.SAL"));
}
BENCHMARK(BM_WholeRun100Faults)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
