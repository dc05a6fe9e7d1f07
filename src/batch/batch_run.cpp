#include "batch/batch_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <vector>

#include "batch/csv_export.h"
#include "batch/csv_workers.h"
#include "batch/fault_level_table.h"
#include "batch/fault_places.h"
#include "batch/faults_file.h"
#include "batch/rating_study.h"
#include "study/staged_output.h"
#include "fault/fault_computation.h"
#include "io/io_messages.h"
#include "io/record_io.h"
#include "io/utf8_text.h"
#include "model/units.h"
#include "page/fault_page.h"
#include "rating/branch_ratios.h"
#include "rating/voltage_factor.h"
#include "report/fault_report.h"
#include "study/case_study.h"
#include "study/derived_network.h"
#include "study/exit_status.h"
#include "study/fault_impedance.h"
#include "study/interruption.h"
#include "study/large_case.h"
#include "study/program_io.h"
#include "study/run_files.h"
#include "study/run_stop.h"
#include "study/staged_output.h"
#include "study/workspace.h"

namespace kestro {

namespace {

namespace fs = std::filesystem;

// The screen of a batch study: what the stages write to it is not shown.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
  std::streamsize xsputn(const char* /*s*/, std::streamsize n) override { return n; }
};

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// A name of the case (code page 850) without its trailing blanks, as UTF-8.
std::string shown_name(const BusName& name) {
  return utf8_from_cp850(name.trimmed());
}

// The largest faults file read: far above any study (ten thousand buses,
// every fault type at each, take a few megabytes).
constexpr std::size_t MAX_FAULTS_FILE_BYTES = std::size_t{64} << 20;

// Reads `in` whole into `text`; false when it holds more than
// MAX_FAULTS_FILE_BYTES (an endless stream such as /dev/zero is not read
// to its end).
bool read_at_most(std::istream& in, std::string& text) {
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    text.append(block, static_cast<std::size_t>(in.gcount()));
    if (text.size() > MAX_FAULTS_FILE_BYTES) return false;
  }
  return true;
}

// The CSV file's buffer: rows are written in blocks of this size.
constexpr std::streamsize kCsvBlock = std::streamsize{1} << 18;

// Threads that format the CSV, at most: enough to keep up with the report
// of a large study.
constexpr unsigned kMostCsvWorkers = 6;

// Stops the CSV workers when it goes out of scope.
struct WorkersStop {
  std::unique_ptr<CsvWorkers>& workers;
  ~WorkersStop() { workers.reset(); }
};

// A network faults are computed on: the case's own or a derived one, on
// the dense matrices of its workspace or factorised, with the impedance
// columns of the bus faulted last on it.
struct FaultNetwork {
  FactorisedNetwork network;
  bool factorised = false;
  ImpedanceColumns columns;
  int columns_bus = 0;
};

class BatchStudy {
 public:
  BatchStudy(const BatchOptions& cl, RecordIo& io)
      : cl_(cl), io_(io) {}

  void diagnose(const std::string& text) {
    io_.diagnose(shown_text(text));
  }

  // The faults of --faults; false after reporting the mistakes.
  bool read_faults(std::istream& in) {
    const bool standard_input = cl_.faults_file == "-";
    faults_label_ = standard_input ? "(entrada estándar)" : cl_.faults_file;
    std::string text;
    bool whole = true;
    if (standard_input) {
      whole = read_at_most(in, text);
    } else if (!read_input_file(cl_.faults_file, "de fallas", text)) {
      return false;
    }
    if (!whole) {
      diagnose(faults_label_ + ": el archivo de fallas supera el máximo de " +
               std::to_string(MAX_FAULTS_FILE_BYTES >> 20) + " MiB");
      return false;
    }
    FaultsFile file = parse_faults(text);
    for (const std::string& m : file.mistakes) diagnose(faults_label_ + ", " + m);
    if (!file.mistakes.empty()) return false;
    if (file.faults.empty()) {
      diagnose(faults_label_ + ": no hay ninguna falla");
      return false;
    }
    faults_file_ = std::move(file);
    return true;
  }

  // The elements of --out, read as the outage lines of a faults file
  // before the case; false after reporting the mistakes.
  bool read_outages() {
    std::string text;
    bool good = true;
    for (const std::string& element : cl_.out) {
      const std::string line = "fuera " + element + "\n";
      const FaultsFile one = parse_faults(line);
      for (const std::string& m : one.mistakes) diagnose(out_mistake(m));
      good = good && one.mistakes.empty();
      text += line;
    }
    outages_ = parse_faults(text);
    return good;
  }

  // A mistake of the --out options: "línea N: ..." said of the N-th.
  std::string out_mistake(const std::string& mistake) const {
    const std::size_t colon = mistake.find(": ");
    const std::size_t blank = mistake.find(' ');
    const std::size_t n = std::strtoul(mistake.c_str() + blank + 1, nullptr, 10);
    const std::string& element = cl_.out[n >= 1 && n <= cl_.out.size() ? n - 1 : 0];
    return "--out " + quoted(element) + mistake.substr(colon);
  }

  // The inputs of a rating study, read before the case: the faults are
  // bolted, the base voltages and the ratings files read whole; false after
  // reporting every mistake.
  bool read_rating_inputs() {
    const RatingOptions& o = cl_.rating;
    bool good = true;
    if (!faults_file_.outage_sets.empty()) {
      diagnose(faults_label_ + ": con --iec no hay elementos fuera de servicio");
      good = false;
    }
    for (const FaultLine& f : faults_file_.faults) {
      if (f.place != FaultPlace::bus) {
        diagnose(faults_label_ + ", línea " + std::to_string(f.line) +
                 ": con --iec las fallas son en barras");
        good = false;
      }
      float r = 0.0f;
      float x = 0.0f;
      read_fault_impedance(f.r_text, r);
      read_fault_impedance(f.x_text, x);
      if (r != 0.0f || x != 0.0f) {
        diagnose(faults_label_ + ", línea " + std::to_string(f.line) +
                 ": con --iec las fallas son francas: R y X deben ser 0");
        good = false;
      }
    }
    std::string text;
    if (!o.kv_file.empty()) {
      if (!read_input_file(o.kv_file, "de tensiones", text)) return false;
      BaseVoltagesFile file = parse_base_voltages(text);
      for (const std::string& m : file.mistakes) diagnose(o.kv_file + ", " + m);
      if (file.mistakes.empty() && file.voltages.empty()) {
        diagnose(o.kv_file + ": no hay ninguna tensión base");
        good = false;
      }
      good = good && file.mistakes.empty();
      kv_lines_ = std::move(file.voltages);
    }
    if (!o.ratings_file.empty()) {
      text.clear();
      if (!read_input_file(o.ratings_file, "de valores asignados", text)) return false;
      RatingsFile file = parse_ratings(text);
      for (const std::string& m : file.mistakes) diagnose(o.ratings_file + ", " + m);
      good = good && file.mistakes.empty();
      rating_lines_ = std::move(file.ratings);
    }
    return good;
  }

  // The whole study on `io` and the workspace; returns the exit status.
  int run(RecordIo& io, Workspace& ws) {
    CaseData& data = ws.data;
    const std::string_view name = without_case_extension(case_name_in_line(cl_.case_name));
    if (const std::optional<Refusal> refusal = name_case_files(name, data)) {
      diagnose(refusal->message);
      return EXIT_NOT_COMPUTED;
    }
    // The report: NAME.SAL, or the file --report names.
    report_file_ = cl_.report_file.empty() ? std::string(file_name_of(data.report_file_name.view()))
                                           : cl_.report_file;
    report_name_ = cl_.report_file.empty() ? utf8_from_cp850(report_file_) : cl_.report_file;
    if (const std::optional<std::string> clash = file_clash(run_files(data))) {
      diagnose(*clash + " (vea kestro --help)");
      return EXIT_USAGE;
    }
    if (const int status = open_csv(); status != EXIT_COMPUTED) return status;
    if (const int status = open_page(); status != EXIT_COMPUTED) return status;
    if (const std::optional<Refusal> refusal = open_case_file(io, data)) {
      diagnose(refusal->message);
      return EXIT_NOT_COMPUTED;
    }
    if (const std::optional<Refusal> refusal = lock_report(io, report_file_, lock_)) {
      diagnose(refusal->message);
      return EXIT_NOT_COMPUTED;
    }
    report_ = std::make_unique<StagedOutput>(path_of(report_file_));
    if (!report_->create()) {
      throw IoError("no se puede crear el archivo de resultados " + report_name_ + ": " +
                        reason_of(errno),
                    IoFault::kOpenError, UNIT_REPORT);
    }
    open_report(io, report_->path().string(), report_file_);
    const std::optional<Refusal> refusal = load_and_prepare_any_case(
        io, data, accept_section, case_adjustment(), cl_.sparse, case_net_.network,
        case_net_.factorised);
    io.close(UNIT_CASE);
    if (refusal) {
      // Nothing was computed: the older report stays as it was.
      io.close(UNIT_REPORT);
      report_->discard();
      diagnose("el caso no se puede calcular: " + utf8_from_cp850(refusal->message));
      return EXIT_NOT_COMPUTED;
    }
    std::vector<PlacedFault> faults;
    if (cl_.all_buses || !cl_.all_lines.empty()) {
      if (!tabulated_faults(data, faults)) {
        io.close(UNIT_REPORT);
        report_->discard();
        return EXIT_INPUT_ERROR;
      }
    } else if (!place_file_faults(data, faults)) {
      // A bus of the faults file is not in the case: nothing is computed,
      // and the older report stays as it was.
      io.close(UNIT_REPORT);
      report_->discard();
      return EXIT_INPUT_ERROR;
    }
    if (page_ && data.bus_count > MATRIX_ORDER) {
      // A page of thousands of buses could be neither laid out nor read.
      io.close(UNIT_REPORT);
      report_->discard();
      diagnose("--html vale solo para casos de hasta " + std::to_string(MATRIX_ORDER) + " barras");
      return EXIT_NOT_COMPUTED;
    }
    if (cl_.rating.given && case_net_.factorised) {
      // The rating figures need the dense network of the case.
      io.close(UNIT_REPORT);
      report_->discard();
      diagnose("--iec vale solo para casos de hasta 99 barras y 999 elementos, sin --sparse");
      return EXIT_NOT_COMPUTED;
    }
    // Every fault of a large case would make a report of gigabytes: the
    // study gives its table and CSV, and the reports only when asked.
    const bool table_only =
        case_net_.factorised && cl_.all_buses && !cl_.full_report && data.bus_count > MATRIX_ORDER;
    if (table_only) write_table_only_note(io, faults.size());
    if (cl_.rating.given) {
      if (const int status = prepare_rating(data); status != EXIT_COMPUTED) {
        // Nothing is computed, and the older report stays as it was.
        io.close(UNIT_REPORT);
        report_->discard();
        return status;
      }
    }
    // The workers read the case: they stop before the study leaves, however it leaves.
    const WorkersStop workers_stop{csv_workers_};
    start_csv_workers(data, faults);
    for (std::size_t i = 0; i < faults.size(); ++i) {
      stop_if_interrupted();
      const PlacedFault& f = faults[i];
      ws.fault_spec = f.fault_spec;
      const bool derived = !f.change.changes_nothing();
      if (derived && !derive_for(data, f)) {
        // What was written goes: the study ends with no output kept.
        io.close(UNIT_REPORT);
        report_->discard();
        return EXIT_NOT_COMPUTED;
      }
      Workspace& w = derived ? *derived_ : ws;
      if (derived) {
        w.fault_spec = f.fault_spec;
        w.fault_spec.fault_bus = w.data.bus_named(f.point);
      } else if (cl_.rating.given) {
        // A rating study takes the voltage factor of the bus for the prefault voltage.
        data.prefault_voltage = static_cast<float>(bus_c(w.fault_spec.fault_bus));
      }
      compute_on(derived ? derived_net_ : case_net_, table_only, w);
      if (!table_only) {
        if (derived) write_network_note(io, network_note(data, f.change, f.percent_text, f.point));
        write_fault_report(io, w.data, w.fault_spec, w.results);
      }
      tabulate(static_cast<int>(i + 1), w.data, w.fault_spec, w.results, f, table_only);
      if (page_) draw_fault(w.data, w.fault_spec, w.results);
    }
    finish_csv_workers();
    if (rating_.ratings_given) write_duties(data);
    stop_if_interrupted();
    io.close(UNIT_REPORT);
    keep_report();
    if (page_) finish_page(data);
    return EXIT_COMPUTED;
  }

  // A study that stops before its end leaves every older output as it was.
  void discard_outputs() {
    csv_workers_.reset();
    if (report_) report_->discard();
    if (csv_) {
      csv_stream_->close();
      csv_->discard();
    }
    if (page_file_) page_file_->discard();
  }

  // The end of the study: the CSV kept, the table written.
  int finish(int status, std::ostream& out, bool out_utf8) {
    if (csv_) {
      csv_stream_->close();
      if (status == EXIT_COMPUTED) {
        if (csv_stream_->fail()) {
          diagnose(csv_write_failure());
          status = EXIT_INPUT_ERROR;
        } else if (!csv_->keep()) {
          diagnose("no se puede escribir el archivo CSV " + cl_.csv_file + ": " +
                   reason_of(errno));
          status = EXIT_INPUT_ERROR;
        }
      }
      if (status != EXIT_COMPUTED) csv_->discard();
    }
    if (page_file_) {
      if (status == EXIT_COMPUTED && !page_file_->write_and_keep(page_document_)) {
        diagnose("no se puede escribir el archivo " + quoted(cl_.html_file) + ": " +
                 reason_of(errno != 0 ? errno : EIO));
        status = EXIT_INPUT_ERROR;
      }
      page_file_->discard();
    }
    if (status == EXIT_COMPUTED && cl_.summary) {
      const std::string table =
          cl_.rating.given ? format_rating_table(rating_, cl_.rating, mva_base())
                           : format_fault_level_table(table_, cl_.mva_given ? cl_.mva_base : 0.0f);
      write_screen_text(out, table, out_utf8);
      out.flush();
      if (!out) {
        diagnose(std::string("no se puede escribir la tabla en la salida estándar: ") +
                 reason_of(errno != 0 ? errno : EIO));
        status = EXIT_INPUT_ERROR;
      }
    }
    return status;
  }

 private:
  // Every file of the study, as it will be opened.  The case file and the
  // report, both named by the case, are compared when the case is opened.
  std::vector<RunFile> run_files(const CaseData& data) const {
    const std::string case_file(file_name_of(data.case_file_name.view()));
    const bool own_report = cl_.report_file.empty();
    std::vector<RunFile> files = {
        {"el archivo de datos", "del caso", utf8_from_cp850(case_file),
         path_of(case_file), false},
        {own_report ? "el informe" : "--report", own_report ? "del caso" : "de --report",
         report_name_, path_of(report_file_), true},
    };
    if (!cl_.faults_file.empty() && cl_.faults_file != "-") {
      files.push_back({"--faults", "de fallas", cl_.faults_file,
                       path_of(cl_.faults_file), false});
    }
    if (!cl_.rating.kv_file.empty()) {
      files.push_back({"--kv", "de tensiones", cl_.rating.kv_file, path_of(cl_.rating.kv_file),
                       false});
    }
    if (!cl_.rating.ratings_file.empty()) {
      files.push_back({"--ratings", "de valores asignados", cl_.rating.ratings_file,
                       path_of(cl_.rating.ratings_file), false});
    }
    if (!cl_.csv_file.empty()) {
      files.push_back({"--csv", "de --csv", cl_.csv_file, path_of(cl_.csv_file),
                       true});
    }
    if (!cl_.html_file.empty()) {
      files.push_back({"--html", "de --html", cl_.html_file, path_of(cl_.html_file), true});
    }
    // The case's own two files are compared when the case file is opened.
    if (own_report && same_file(files[0].path, files[1].path)) files.erase(files.begin());
    return files;
  }

  // The whole text of the input file `name`, `of` saying which it is in a
  // message ("de fallas"); false after saying why it cannot be read.
  bool read_input_file(const std::string& name, std::string_view of, std::string& text) {
    const fs::path path = path_of(name);
    const std::string cannot =
        "no se puede leer el archivo " + std::string(of) + " " + quoted(name);
    std::error_code ec;
    std::ifstream f(path, std::ios::binary);
    if (!f || fs::is_directory(path, ec)) {
      diagnose(cannot);
      return false;
    }
    const bool whole = read_at_most(f, text);
    if (f.bad()) {
      diagnose(cannot);
      return false;
    }
    if (!whole) {
      diagnose(name + ": el archivo " + std::string(of) + " supera el máximo de " +
               std::to_string(MAX_FAULTS_FILE_BYTES >> 20) + " MiB");
      return false;
    }
    return true;
  }

  double mva_base() const { return cl_.mva_given ? static_cast<double>(cl_.mva_base) : 0.0; }

  // A rating study lists and computes the case with its voltage factor for
  // the prefault voltage and, for the minimum currents, the line
  // resistances at the conductors' end temperature.
  CaseAdjustment case_adjustment() {
    CaseAdjustment adjustment;
    if (!cl_.rating.given) return adjustment;
    rating_.listed_c = listed_voltage_factor(cl_.rating, kv_lines_);
    adjustment.prefault_voltage = static_cast<float>(rating_.listed_c);
    if (cl_.rating.study_case == StudyCase::minimum) {
      rating_.line_resistance_factor = resistance_temperature_factor(cl_.rating.line_temperature);
      adjustment.line_resistance_factor = rating_.line_resistance_factor;
    }
    return adjustment;
  }

  // The base voltages and ratings matched to the case's buses, and each
  // bus's figures; EXIT_INPUT_ERROR (a file that does not fit the case) or
  // EXIT_NOT_COMPUTED after the diagnostics.
  // The report of a large case's --all-buses study without --full-report:
  // where the results of its faults are.
  static void write_table_only_note(RecordIo& io, std::size_t faults) {
    static const Layout kTableOnly(
        "(/,T5,I6,' FALLAS EN TODAS LAS BARRAS: SUS RESULTADOS ESTAN EN LA TABLA',/,"
        "T5,'DE NIVELES DE FALLA (Y EN EL CSV); EL INFORME DE CADA UNA, CON --full-report')");
    io.write(UNIT_REPORT, kTableOnly, {out(static_cast<std::int32_t>(faults))});
  }

  int prepare_rating(const CaseData& data) {
    const RatingOptions& o = cl_.rating;
    std::vector<double> kv;
    bool fits = true;
    if (!o.kv_file.empty()) {
      BusBaseVoltages voltages = base_voltages_of_buses(data, kv_lines_);
      for (const std::string& m : voltages.mistakes) diagnose(o.kv_file + ", " + m);
      fits = voltages.mistakes.empty();
      kv = std::move(voltages.kv);
    }
    if (!o.ratings_file.empty()) {
      BusRatingTable table = ratings_of_buses(data, rating_lines_);
      for (const std::string& m : table.mistakes) diagnose(o.ratings_file + ", " + m);
      fits = fits && table.mistakes.empty();
      bus_ratings_ = std::move(table.by_bus);
      rating_.ratings_given = true;
    }
    if (!fits) return EXIT_INPUT_ERROR;
    std::optional<std::vector<BusFigures>> buses = bus_figures(data, o, kv);
    if (!buses) {
      diagnose("el caso no se puede calcular: la red de secuencia positiva a la frecuencia "
               "equivalente del método C no tiene solución (use --kappa B)");
      return EXIT_NOT_COMPUTED;
    }
    rating_.buses = std::move(*buses);
    rating_.names.assign(data.bus_name, data.bus_name + data.bus_rows() + 1);
    rating_.safety_factor = has_branch_at_or_above_method_b_ratio(data);
    rating_.c_varies = voltage_factor_varies(o, kv);
    return EXIT_COMPUTED;
  }

  double bus_c(int bus) const { return rating_.buses[static_cast<std::size_t>(bus)].c; }

  // The duty of the switchgear, once every fault is computed.
  void write_duties(const CaseData& data) {
    rating_.duties = duty_rows(rating_.faults, rating_.buses, bus_ratings_, cl_.rating, mva_base());
    if (csv_) {
      errno = 0;
      write_csv_duties(*csv_stream_, data, rating_.duties);
      if (!*csv_stream_) throw OutputError(csv_write_failure(), "ERROR AL ESCRIBIR EL ARCHIVO CSV");
    }
  }

  // The CSV file, created before the case is read, so that a name that
  // cannot be written stops the study before the report is touched.
  int open_csv() {
    if (cl_.csv_file.empty()) return EXIT_COMPUTED;
    csv_ = std::make_unique<StagedOutput>(path_of(cl_.csv_file));
    if (!csv_->create()) {
      diagnose("no se puede crear el archivo " + quoted(cl_.csv_file) + ": " +
               reason_of(errno));
      csv_.reset();
      return EXIT_INPUT_ERROR;
    }
    // The rows are collected in a block of the report's size and each full
    // block goes to the file in one write.
    csv_block_ = std::make_unique<char[]>(kCsvBlock);
    csv_stream_ = std::make_unique<std::ofstream>();
    csv_stream_->rdbuf()->pubsetbuf(csv_block_.get(), kCsvBlock);
    csv_stream_->open(csv_->path(), std::ios::out | std::ios::trunc);
    if (*csv_stream_) write_csv_header(*csv_stream_);
    if (!*csv_stream_) {
      diagnose("no se puede crear el archivo " + quoted(cl_.csv_file));
      csv_->discard();
      csv_.reset();
      return EXIT_INPUT_ERROR;
    }
    return EXIT_COMPUTED;
  }

  // The page, created before the case is read like the CSV.
  int open_page() {
    if (cl_.html_file.empty()) return EXIT_COMPUTED;
    page_file_ = std::make_unique<StagedOutput>(path_of(cl_.html_file));
    if (!page_file_->create()) {
      diagnose("no se puede crear el archivo " + quoted(cl_.html_file) + ": " +
               reason_of(errno));
      page_file_.reset();
      return EXIT_INPUT_ERROR;
    }
    page_ = std::make_unique<FaultPage>();
    return EXIT_COMPUTED;
  }

  // One computed fault on the page, with its rating figures in a rating study.
  void draw_fault(const CaseData& data, const FaultSpec& fault_spec, const FaultResults& results) {
    if (!cl_.rating.given) {
      page_->add_fault(data, fault_spec, results);
      return;
    }
    PrintedRatingFigures printed = printed_rating_figures(rating_, rating_.faults.back(), mva_base());
    const RatingFigureTexts figures{printed.unit, std::move(printed.figures)};
    page_->add_fault(data, fault_spec, results, &figures);
  }

  // The fault levels of a rating study of every bus: I"k of each fault, in
  // the rating table's unit.
  void set_rating_levels() {
    std::vector<BusFaultLevels> levels;
    std::string unit = "pu";
    for (const FaultFigures& f : rating_.faults) {
      auto it = std::find_if(levels.begin(), levels.end(),
                             [&](const BusFaultLevels& b) { return b.bus == f.bus; });
      if (it == levels.end()) {
        levels.push_back(BusFaultLevels{});
        it = levels.end() - 1;
        it->bus = f.bus;
        for (std::string& text : it->text) text.assign(1, '-');
      }
      const PrintedRatingFigures printed = printed_rating_figures(rating_, f, mva_base());
      const auto t = static_cast<std::size_t>(f.type);
      it->computed[t] = true;
      it->finite[t] = f.finite;
      it->current[t] = printed.ikss;
      for (const auto& [heading, text] : printed.figures) {
        if (heading == "I\"k") it->text[t] = text;
      }
      unit = printed.unit;
    }
    page_->set_fault_levels(std::move(levels), unit);
  }

  // The page made whole once every fault is drawn: with the fault levels
  // of a study of every bus.
  void finish_page(const CaseData& data) {
    if (cl_.all_buses && cl_.rating.given) {
      set_rating_levels();
    } else if (cl_.all_buses) {
      std::vector<BusFaultLevels> levels;
      for (const FaultLevelRow& row : table_.rows) {
        BusFaultLevels b;
        // By name: a row of a network with an element out numbers its
        // buses in that network.
        b.bus = data.bus_named(row.name);
        for (const FaultType type : FAULT_TYPES) {
          const auto t = static_cast<std::size_t>(type);
          b.computed[t] = row.computed[t];
          b.finite[t] = row.finite[t];
          b.current[t] = row.current[t];
          b.text[t] = printed_fault_level(row, type);
        }
        levels.push_back(std::move(b));
      }
      page_->set_fault_levels(std::move(levels), "pu");
    }
    page_document_ = page_->document(data);
  }

  std::string csv_write_failure() const {
    return "no se puede escribir el archivo CSV " + cl_.csv_file + ": " +
           reason_of(errno != 0 ? errno : EIO);
  }

  // The older report kept as its copy ~, then the new one put in its place.
  void keep_report() {
    if (const std::optional<std::string> failure = back_up_report(io_, report_file_)) {
      throw OutputError(*failure, "");
    }
    if (!report_->keep()) {
      throw OutputError("no se puede escribir el archivo de resultados " + report_name_ + ": " +
                            reason_of(errno),
                        "ERROR DE ESCRITURA");
    }
  }

  // The faults of --all-buses (every fault type at every bus of the case)
  // and of --all-lines (every type at the distance given along every line
  // in service), with the fault impedance of --zf and the elements of --out
  // out of service; false after a diagnostic when --out leaves a bus
  // without a source or the case has no room for a fault point.
  bool tabulated_faults(const CaseData& data, std::vector<PlacedFault>& faults) {
    const PlacedOutage outage = place_outage(data, outages_);
    for (const std::string& m : outage.mistakes) diagnose(out_mistake(m));
    if (!outage.mistakes.empty()) return false;
    float r = 0.0f;
    float x = 0.0f;
    read_fault_impedance(cl_.zf_r, r);
    read_fault_impedance(cl_.zf_x, x);
    const auto fault_at = [&](FaultType type, int bus) {
      return FaultSpec{.fault_type = menu_digit(type), .fault_bus = bus, .fault_r = r, .fault_x = x};
    };
    if (cl_.all_buses) {
      for (int n = 1; n <= data.bus_rows(); ++n) {
        // The star points of three-winding units are no buses of the plant.
        if (data.is_star_point(n)) continue;
        for (const FaultType type : FAULT_TYPES) {
          faults.push_back(fault_at_bus(data, n, fault_at(type, n), outage.out));
        }
      }
    }
    if (cl_.all_lines.empty()) return true;
    if (data.bus_rows() >= MAX_BUSES || data.element_rows() >= MAX_ELEMENTS) {
      diagnose("--all-lines: el punto de falla sería la barra " + std::to_string(data.bus_rows() + 1) +
               " (o la línea partida el elemento " + std::to_string(data.element_rows() + 1) +
               ") y el caso ya tiene el máximo de " + std::to_string(MAX_BUSES) + " barras y " +
               std::to_string(MAX_ELEMENTS) + " elementos");
      return false;
    }
    const double percent = std::strtod(cl_.all_lines.c_str(), nullptr);
    for (const int k : data.line_range()) {
      if (std::find(outage.out.begin(), outage.out.end(), k) != outage.out.end()) continue;
      for (const FaultType type : FAULT_TYPES) {
        faults.push_back(
            fault_along_line(data, k, cl_.all_lines, percent, fault_at(type, 0), outage.out));
      }
    }
    return true;
  }

  // The network of fault `f` in the derived workspace, made anew unless
  // the fault before was on the same one; false after saying why it cannot
  // be computed.
  bool derive_for(const CaseData& data, const PlacedFault& f) {
    if (derived_ && derived_change_ && *derived_change_ == f.change) return true;
    if (!derived_) derived_ = zeroed_workspace();
    derived_change_.reset();
    derived_net_.columns_bus = 0;
    if (const std::optional<Refusal> refusal =
            derive_network(data, f.change, f.point, case_net_.factorised, derived_->data,
                           derived_net_.network, derived_net_.factorised)) {
      const std::string where =
          f.line != 0 ? faults_label_ + ", línea " + std::to_string(f.line)
                      : utf8_from_cp850(f.out.empty() ? f.place : f.place + " " + f.out);
      std::string why = utf8_from_cp850(refusal->message);
      if (refusal->reason == Refusal::Reason::kInexactNetwork) {
        const long double x = f.change.fraction;
        if (f.change.split_line != 0 && (x < 0.05L || x > 0.95L)) {
          // The short part of the split line is what the inversion cannot bear.
          why += ": la parte corta de la línea es muy pequeña frente al resto de la red; "
                 "aleje la falla del extremo o use la falla en la barra";
        }
        // The factorised network, in double precision, computes it.
        why += "; con --sparse se calcula en doble precisión";
      }
      diagnose(where + ": la red de esta falla no se puede calcular: " + why);
      return false;
    }
    derived_change_ = f.change;
    return true;
  }

  // The fault of the derived workspace `d` on its network: the fault
  // currents alone for the table of a large case, every result otherwise.
  // One fault of `w` on the network it is computed on: its fault level
  // alone (the table of a large case), or the whole fault on the factorised
  // or on the dense network.
  static void compute_on(FaultNetwork& net, bool table_only, Workspace& w) {
    if (table_only) {
      compute_fault_level_on_network(w.data, net.network, w.fault_spec, net.columns,
                                     net.columns_bus, w.results);
    } else if (net.factorised) {
      compute_fault_on_network(w.data, net.network, w.fault_spec, net.columns, w.results);
    } else {
      compute_fault(w.data, w.fault_spec, w.results);
    }
  }

  // The faults of the file placed on the case; false (after a diagnostic
  // for each mistake) when the file names what the case lacks.
  bool place_file_faults(const CaseData& data, std::vector<PlacedFault>& faults) {
    PlacedFaults placed = place_faults(data, faults_file_);
    for (const std::string& m : placed.mistakes) diagnose(faults_label_ + ", " + m);
    if (!placed.mistakes.empty()) return false;
    faults = std::move(placed.faults);
    return true;
  }

  // One computed fault in the table and the CSV.
  void tabulate(int number, const CaseData& data, const FaultSpec& fault_spec,
                const FaultResults& results, const PlacedFault& placed,
                bool fault_point_only = false) {
    if (!results.results_finite) {
      // The report says so in place of the results.
      diagnose("falla " + std::to_string(number) + ": la falla tipo " +
               std::to_string(fault_spec.fault_type) + " en la barra " +
               quoted(shown_name(data.bus_name[fault_spec.fault_bus])) + " no tiene solución finita (vea " +
               report_name_ + ")");
    }
    if (cl_.summary) add_to_fault_levels(table_, data, fault_spec, results, placed.place, placed.out);
    FaultFigures figures;
    if (cl_.rating.given) {
      const BusFigures& bus = rating_.buses[static_cast<std::size_t>(fault_spec.fault_bus)];
      figures = fault_figures(number, fault_spec, results, bus, cl_.rating);
      rating_.faults.push_back(figures);
    }
    if (csv_workers_) {
      // The rows are the workers', and the stream theirs until they finish:
      // a writing that failed stops the study.
      int error = 0;
      if (csv_workers_->failed(error)) {
        errno = error;
        throw OutputError(csv_write_failure(), "ERROR AL ESCRIBIR EL ARCHIVO CSV");
      }
    } else if (csv_) {
      errno = 0;
      if (fault_point_only) {
        write_csv_fault_point(*csv_stream_, number, data, fault_spec, results, placed.place,
                              placed.out);
      } else {
        write_csv_fault(*csv_stream_, number, data, fault_spec, results, placed.place, placed.out);
      }
      if (cl_.rating.given) {
        write_csv_rating_figures(*csv_stream_, data, fault_spec, figures,
                                 rating_.buses[static_cast<std::size_t>(fault_spec.fault_bus)],
                                 mva_base());
      }
      if (!*csv_stream_) throw OutputError(csv_write_failure(), "ERROR AL ESCRIBIR EL ARCHIVO CSV");
    }
  }

  // The CSV rows of a study of many faults formatted on worker threads,
  // where the processors allow.  A rating study changes the case's
  // prefault voltage from fault to fault, so its rows are formatted here.
  void start_csv_workers(const CaseData& data, const std::vector<PlacedFault>& faults) {
    if (!csv_ || cl_.rating.given || faults.size() < 2) return;
    // The workers compute each fault again on the dense network of the
    // case: a factorised network, or a fault on a derived one, stays with
    // the study.
    if (case_net_.factorised) return;
    for (const PlacedFault& f : faults) {
      if (!f.change.changes_nothing()) return;
    }
    const unsigned workers = cl_.csv_workers >= 0 ? static_cast<unsigned>(cl_.csv_workers)
                                                  : csv_worker_count(kMostCsvWorkers);
    if (workers == 0) return;
    std::vector<FaultSpec> fault_specs;
    fault_specs.reserve(faults.size());
    for (const PlacedFault& f : faults) fault_specs.push_back(f.fault_spec);
    csv_workers_ =
        std::make_unique<CsvWorkers>(data, std::move(fault_specs), workers, *csv_stream_);
  }

  // Every fault's rows in the CSV file, once the workers are done.
  void finish_csv_workers() {
    if (!csv_workers_) return;
    int error = 0;
    if (!csv_workers_->finish(error)) {
      errno = error;
      throw OutputError(csv_write_failure(), "ERROR AL ESCRIBIR EL ARCHIVO CSV");
    }
    csv_workers_.reset();
  }

  // Where a file named on the command line or by the case is opened.
  fs::path path_of(const std::string& name) const { return io_.path_of(name); }

  const BatchOptions& cl_;
  RecordIo& io_;
  std::string faults_label_ = "--all-buses";
  FaultsFile faults_file_;
  FaultsFile outages_;  // --out, as the outage lines of a faults file
  WorkspacePtr derived_;                         // the network of a fault off the case's own
  std::optional<NetworkChange> derived_change_;  // what derived_ holds
  FaultNetwork derived_net_;  // how derived_'s faults are computed
  std::vector<BaseVoltageLine> kv_lines_;      // --kv FILE
  std::vector<RatingLine> rating_lines_;       // --ratings
  std::vector<std::optional<BusRatings>> bus_ratings_;
  RatingResults rating_;
  std::string report_file_;  // as the run opens it
  std::string report_name_;  // as diagnostics name it (UTF-8)
  ReportLock lock_;  // released after the outputs are kept or removed
  std::unique_ptr<StagedOutput> report_;
  FaultLevelTable table_;
  FaultNetwork case_net_;  // how the faults of the case's own network are computed
  std::unique_ptr<StagedOutput> csv_;
  std::unique_ptr<char[]> csv_block_;  // the CSV file's buffer, before its stream
  std::unique_ptr<std::ofstream> csv_stream_;
  std::unique_ptr<StagedOutput> page_file_;  // --html
  std::unique_ptr<FaultPage> page_;
  std::string page_document_;
  std::unique_ptr<CsvWorkers> csv_workers_;  // declared last: stopped first
};

}  // namespace

int run_batch(const BatchOptions& cl, std::istream& in, std::ostream& out, std::ostream& errors,
              bool out_utf8, bool errors_utf8, const std::string& directory) {
  Discard discard;
  std::ostream screen(&discard);
  std::istream keyboard(nullptr);  // a batch study asks nothing
  ProgramIo io(keyboard, screen, false, directory);
  io.set_diagnostics(errors, errors_utf8, "kestro: ", false);
  BatchStudy study(cl, io);
  if (!cl.faults_file.empty() && !study.read_faults(in)) return EXIT_INPUT_ERROR;
  if (cl.rating.given && !study.read_rating_inputs()) return EXIT_INPUT_ERROR;
  if (!cl.out.empty() && !study.read_outages()) return EXIT_INPUT_ERROR;
  int status = EXIT_COMPUTED;
  try {
    const WorkspacePtr workspace = zeroed_workspace();
    status = study.run(io, *workspace);
  } catch (...) {
    status = stop_run(io);
    study.discard_outputs();
  }
  return study.finish(status, out, out_utf8);
}

}  // namespace kestro
