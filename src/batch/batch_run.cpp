#include "batch/batch_run.h"

#include <cerrno>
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
#include "batch/fault_level_table.h"
#include "batch/faults_file.h"
#include "batch/staged_output.h"
#include "fault/fault_computation.h"
#include "io/record_io.h"
#include "io/utf8_text.h"
#include "model/units.h"
#include "report/fault_report.h"
#include "study/case_study.h"
#include "study/exit_status.h"
#include "study/fault_impedance.h"
#include "study/program_io.h"
#include "study/run_stop.h"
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

fs::path in_directory(const std::string& directory, const std::string& name) {
  const fs::path p(name);
  if (directory.empty() || p.is_absolute()) return p;
  return fs::path(directory) / p;
}

// Whether two names denote one file (the same name, or two links to it).
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
  if (ec) return false;
  const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ec && ca == cb;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The name the record engine opens an output by: relative to the study's
// folder, where the engine takes its names.
std::string written_name(const StagedOutput& output, const std::string& directory) {
  if (directory.empty()) return output.path().string();
  std::error_code ec;
  const fs::path relative = fs::relative(output.path(), directory, ec);
  return ec ? output.path().string() : relative.string();
}

// Placeholder until the engine's wording of a system error is shared.
std::string system_error_text(int error) { return std::strerror(error); }

// A name of the case (code page 850) without its trailing blanks, as UTF-8.
std::string shown_name(const BusName& name) {
  return utf8_from_cp850(name.trimmed());
}

// One fault of the study, ready for the core.
struct StudyFault {
  int line;  // in the faults file (0 for --all-buses)
  FaultSpec spec;
};

class BatchStudy {
 public:
  BatchStudy(const BatchOptions& cl, std::ostream& errors, bool errors_utf8,
             const std::string& directory)
      : cl_(cl), errors_(errors), errors_utf8_(errors_utf8), directory_(directory) {}

  void diagnose(const std::string& text) {
    write_text(errors_, "kestro: " + single_line(text) + "\n", errors_utf8_);
    errors_.flush();
  }

  // The faults of --faults; false after reporting the mistakes.
  bool read_faults(std::istream& in) {
    const bool standard_input = cl_.faults_file == "-";
    faults_label_ = standard_input ? "(entrada estándar)" : cl_.faults_file;
    std::string text;
    if (standard_input) {
      std::ostringstream s;
      s << in.rdbuf();
      text = s.str();
    } else {
      const fs::path path = in_directory(directory_, cl_.faults_file);
      std::error_code ec;
      std::ifstream f(path, std::ios::binary);
      std::ostringstream s;
      if (f) s << f.rdbuf();
      if (!f || f.bad() || fs::is_directory(path, ec)) {
        diagnose("no se puede leer el archivo de fallas " + quoted(cl_.faults_file));
        return false;
      }
      text = s.str();
    }
    FaultsFile file = parse_faults(text);
    for (const std::string& m : file.mistakes) diagnose(faults_label_ + ", " + m);
    if (!file.mistakes.empty()) return false;
    if (file.faults.empty()) {
      diagnose(faults_label_ + ": no hay ninguna falla");
      return false;
    }
    fault_lines_ = std::move(file.faults);
    return true;
  }

  // The whole study on `io` and the workspace; returns the exit status.
  int run(RecordIo& io, Workspace& ws) {
    CaseData& data = ws.data;
    const std::string_view name = case_name_in_line(cl_.case_name);
    if (const std::optional<Refusal> refusal = name_case_files(name, data)) {
      diagnose(refusal->message);
      return EXIT_NOT_COMPUTED;
    }
    if (const int status = open_csv(data); status != EXIT_COMPUTED) return status;
    if (const std::optional<Refusal> refusal = open_case_file(io, data)) {
      diagnose(refusal->message);
      return EXIT_NOT_COMPUTED;
    }
    report_name_ = utf8_from_cp850(file_name_of(data.report_file_name.view()));
    report_ = std::make_unique<StagedOutput>(directory_, std::string(file_name_of(data.report_file_name.view())));
    if (!report_->create()) {
      throw IoError("no se puede crear el archivo de resultados " + report_name_ + ": " +
                        system_error_text(errno),
                    IoFault::kOpenError, UNIT_REPORT);
    }
    open_report(io, written_name(*report_, directory_));
    const std::optional<Refusal> refusal = load_and_prepare_case(io, data, accept_section);
    io.close(UNIT_CASE);
    if (refusal) {
      io.close(UNIT_REPORT);
      keep_report();
      diagnose("el caso no se puede calcular: " + utf8_from_cp850(refusal->message) + " (vea " +
               report_name_ + ")");
      return EXIT_NOT_COMPUTED;
    }
    std::vector<StudyFault> faults;
    if (cl_.all_buses) {
      faults = faults_at_every_bus(data);
    } else if (!find_fault_buses(data, faults)) {
      // A bus of the faults file is not in the case: nothing is computed,
      // and the older report stays as it was.
      io.close(UNIT_REPORT);
      report_->discard();
      return EXIT_INPUT_ERROR;
    }
    for (std::size_t i = 0; i < faults.size(); ++i) {
      ws.fault_spec = faults[i].spec;
      compute_fault(data, ws.fault_spec, ws.results);
      write_fault_report(io, data, ws.fault_spec, ws.results);
      tabulate(static_cast<int>(i + 1), data, ws.fault_spec, ws.results);
    }
    io.close(UNIT_REPORT);
    keep_report();
    return EXIT_COMPUTED;
  }

  // A run stopped by an error keeps what its report holds, with the line
  // that says why.
  void keep_partial_report() {
    std::error_code ec;
    if (report_ && fs::exists(report_->path(), ec)) keep_report_or_say();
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
                   system_error_text(errno));
          status = EXIT_INPUT_ERROR;
        }
      }
      if (status != EXIT_COMPUTED) csv_->discard();
    }
    if (status == EXIT_COMPUTED && cl_.summary) {
      write_screen_text(out, format_fault_level_table(table_, cl_.mva_given ? cl_.mva_base : 0.0f),
                        out_utf8);
      out.flush();
      if (!out) {
        diagnose(std::string("no se puede escribir la tabla en la salida estándar: ") +
                 system_error_text(errno != 0 ? errno : EIO));
        status = EXIT_INPUT_ERROR;
      }
    }
    return status;
  }

 private:
  // The CSV file, created before the case is read, so that a name that
  // cannot be written stops the study before the report is touched.
  int open_csv(const CaseData& data) {
    if (cl_.csv_file.empty()) return EXIT_COMPUTED;
    const fs::path csv = in_directory(directory_, cl_.csv_file);
    const std::string case_file(file_name_of(data.case_file_name.view()));
    const std::string report_file(file_name_of(data.report_file_name.view()));
    for (const std::string& p : {case_file, report_file}) {
      if (same_file(csv, in_directory(directory_, p))) {
        diagnose("--csv " + quoted(cl_.csv_file) + " es el archivo " + quoted(p) +
                 " del caso (vea kestro --help)");
        return EXIT_USAGE;
      }
    }
    if (!cl_.faults_file.empty() && cl_.faults_file != "-" &&
        same_file(csv, in_directory(directory_, cl_.faults_file))) {
      diagnose("--csv " + quoted(cl_.csv_file) + " es el archivo de fallas (vea kestro --help)");
      return EXIT_USAGE;
    }
    csv_ = std::make_unique<StagedOutput>(directory_, cl_.csv_file);
    if (!csv_->create()) {
      diagnose("no se puede crear el archivo " + quoted(cl_.csv_file) + ": " +
               system_error_text(errno));
      csv_.reset();
      return EXIT_INPUT_ERROR;
    }
    csv_stream_ = std::make_unique<std::ofstream>(csv_->path(), std::ios::out | std::ios::trunc);
    if (*csv_stream_) write_csv_header(*csv_stream_);
    if (!*csv_stream_) {
      diagnose("no se puede crear el archivo " + quoted(cl_.csv_file));
      csv_->discard();
      csv_.reset();
      return EXIT_INPUT_ERROR;
    }
    return EXIT_COMPUTED;
  }

  std::string csv_write_failure() const {
    return "no se puede escribir el archivo CSV " + cl_.csv_file + ": " +
           system_error_text(errno != 0 ? errno : EIO);
  }

  void keep_report() {
    if (!report_->keep()) {
      throw OutputError("no se puede escribir el archivo de resultados " + report_name_ + ": " +
                            system_error_text(errno),
                        "ERROR DE ESCRITURA");
    }
  }
  void keep_report_or_say() {
    if (!report_->keep()) {
      diagnose("no se puede escribir el archivo de resultados " + report_name_ + ": " +
               system_error_text(errno));
    }
  }

  // Every fault type at every bus of the case, with the fault impedance of --zf.
  std::vector<StudyFault> faults_at_every_bus(const CaseData& data) const {
    float r = 0.0f;
    float x = 0.0f;
    read_fault_impedance(cl_.zf_r, r);
    read_fault_impedance(cl_.zf_x, x);
    std::vector<StudyFault> faults;
    for (int n = 1; n <= data.bus_rows(); ++n) {
      for (const FaultType type : FAULT_TYPES) {
        faults.push_back({0, FaultSpec{.fault_type = menu_digit(type), .fault_bus = n, .fault_r = r, .fault_x = x}});
      }
    }
    return faults;
  }

  // The faults of the file, each at its bus of the case; false (after a
  // diagnostic for each) when a bus is not there.
  bool find_fault_buses(const CaseData& data, std::vector<StudyFault>& faults) {
    bool known = true;
    for (const FaultLine& f : fault_lines_) {
      const int bus = data.bus_named(BusName::from(f.bus));
      if (bus == 0) {
        diagnose(faults_label_ + ", línea " + std::to_string(f.line) + ": la barra " +
                 quoted(utf8_from_cp850(f.bus)) + " no existe en el caso");
        known = false;
        continue;
      }
      float r = 0.0f;
      float x = 0.0f;
      read_fault_impedance(f.r_text, r);
      read_fault_impedance(f.x_text, x);
      faults.push_back({f.line, FaultSpec{.fault_type = f.type, .fault_bus = bus, .fault_r = r, .fault_x = x}});
    }
    return known;
  }

  // One computed fault in the table and the CSV.
  void tabulate(int number, const CaseData& data, const FaultSpec& spec,
                const FaultResults& results) {
    if (!results.results_finite) {
      // The report says so in place of the results.
      diagnose("falla " + std::to_string(number) + ": la falla tipo " +
               std::to_string(spec.fault_type) + " en la barra " +
               quoted(shown_name(data.bus_name[spec.fault_bus])) + " no tiene solución finita (vea " +
               report_name_ + ")");
    }
    if (cl_.summary) add_to_fault_levels(table_, data, spec, results);
    if (csv_) {
      errno = 0;
      write_csv_fault(*csv_stream_, number, data, spec, results);
      if (!*csv_stream_) throw OutputError(csv_write_failure(), "ERROR AL ESCRIBIR EL ARCHIVO CSV");
    }
  }

  const BatchOptions& cl_;
  std::ostream& errors_;
  bool errors_utf8_;
  const std::string& directory_;
  std::string faults_label_ = "--all-buses";
  std::vector<FaultLine> fault_lines_;
  std::string report_name_;
  std::unique_ptr<StagedOutput> report_;
  FaultLevelTable table_;
  std::unique_ptr<StagedOutput> csv_;
  std::unique_ptr<std::ofstream> csv_stream_;
};

}  // namespace

int run_batch(const BatchOptions& cl, std::istream& in, std::ostream& out, std::ostream& errors,
              bool out_utf8, bool errors_utf8, const std::string& directory) {
  BatchStudy study(cl, errors, errors_utf8, directory);
  if (!cl.faults_file.empty() && !study.read_faults(in)) return EXIT_INPUT_ERROR;

  const WorkspacePtr workspace = zeroed_workspace();
  Discard discard;
  std::ostream screen(&discard);
  std::istream keyboard(nullptr);  // a batch study asks nothing
  ProgramIo io(keyboard, screen, false, directory);
  io.set_diagnostics(errors, errors_utf8, "kestro: ", false);
  int status = EXIT_COMPUTED;
  try {
    status = study.run(io, *workspace);
  } catch (...) {
    status = stop_run(io);
    study.keep_partial_report();
  }
  return study.finish(status, out, out_utf8);
}

}  // namespace kestro
