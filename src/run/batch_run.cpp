#include "run/batch_run.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <random>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <vector>

#include "io/record_io.h"
#include "io/utf8_text.h"
#include "report/csv_export.h"
#include "report/fault_summary.h"
#include "run/faults_file.h"
#include "run/run_driver.h"

namespace kestro {

namespace {

namespace fs = std::filesystem;

// Longest case name the dialogue accepts, and how much of a line it reads.
constexpr std::size_t kMaxCaseName = 30;
constexpr std::size_t kNameColumns = 80;

// The screen of the run is not shown, but its last lines are kept: the
// message that refused a case is there.
class ScreenTail : public std::streambuf {
 public:
  const std::string& text() const { return text_; }

 protected:
  int_type overflow(int_type ch) override {
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      text_.push_back(traits_type::to_char_type(ch));
      trim();
    }
    return traits_type::not_eof(ch);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text_.append(s, static_cast<std::size_t>(n));
    trim();
    return n;
  }

 private:
  static constexpr std::size_t kKeep = 4096;
  void trim() {
    if (text_.size() > 2 * kKeep) text_.erase(0, text_.size() - kKeep);
  }
  std::string text_;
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

class Batch : public RunObserver {
 public:
  Batch(const CommandLine& cl, std::ostream& errors, bool errors_utf8)
      : cl_(cl), errors_(errors), errors_utf8_(errors_utf8) {}

  void diagnose(const std::string& text) {
    write_text(errors_, "kestro: " + single_line(text) + "\n", errors_utf8_);
    errors_.flush();
  }

  // The faults of --faults; false after reporting the mistakes.
  bool read_faults(std::istream& in, const std::string& directory) {
    const bool standard_input = cl_.faults_file == "-";
    faults_label_ = standard_input ? "(entrada estándar)" : cl_.faults_file;
    std::string text;
    if (standard_input) {
      std::ostringstream s;
      s << in.rdbuf();
      text = s.str();
    } else {
      const fs::path path = in_directory(directory, cl_.faults_file);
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
    faults_ = std::move(file.faults);
    return true;
  }

  // The CSV file, opened before the run so that a name that cannot be
  // written stops the study before the report is touched.
  int open_csv(const std::string& directory) {
    if (cl_.csv_file.empty()) return EXIT_COMPUTED;
    const fs::path csv = in_directory(directory, cl_.csv_file);
    const std::string& name = cl_.case_name;
    const fs::path guarded[] = {in_directory(directory, name + ".CCC"),
                                in_directory(directory, name + ".SAL")};
    for (const fs::path& p : guarded) {
      if (same_file(csv, p)) {
        diagnose("--csv " + quoted(cl_.csv_file) + " es el archivo " + quoted(p.filename().string()) +
                 " del caso (vea kestro --help)");
        return EXIT_USAGE;
      }
    }
    if (!cl_.faults_file.empty() && cl_.faults_file != "-" &&
        same_file(csv, in_directory(directory, cl_.faults_file))) {
      diagnose("--csv " + quoted(cl_.csv_file) + " es el archivo de fallas (vea kestro --help)");
      return EXIT_USAGE;
    }
    csv_ = std::make_unique<std::ofstream>(csv, std::ios::out | std::ios::trunc);
    if (*csv_) write_csv_header(*csv_);
    if (!*csv_) {
      diagnose("no se puede crear el archivo " + quoted(cl_.csv_file));
      return EXIT_INPUT_ERROR;
    }
    return EXIT_COMPUTED;
  }

  // The next line the dialogue reads: false when there is none.
  bool next_answer(std::string& line) {
    if (answers_ == 0) {
      line = cl_.case_name;
    } else if (answers_ <= 4) {
      line.assign(1, 's');  // each of the four sections is accepted
    } else {
      const std::size_t i = (answers_ - 5) / 5;
      if (i >= faults_.size()) return false;
      const FaultLine& f = faults_[i];
      switch ((answers_ - 5) % 5) {
        case 0:
          line = f.bus;
          break;
        case 1:
          line = f.r_text;
          break;
        case 2:
          line = f.x_text;
          break;
        case 3:
          line = std::to_string(f.type);
          break;
        default:
          line.assign(1, i + 1 < faults_.size() ? 's' : 'n');
          break;
      }
    }
    ++answers_;
    return true;
  }

  // A rehearsal only checks the faults' bus names against the case: it
  // takes the faults read by `other` and stops the run once the case is
  // ready, whatever it finds.
  void rehearse_for(const Batch& other) {
    faults_ = other.faults_;
    faults_label_ = other.faults_label_;
    rehearsal_ = true;
  }
  bool found_unknown_buses() const { return unknown_buses_; }

  bool case_ready(const CaseData& data) override {
    report_name_ = utf8_from_cp850(file_name_of(data.report_file_name.view()));
    if (cl_.all_buses) {
      for (int n = 1; n <= data.bus_rows(); ++n) {
        const BusName& name = data.bus_name[n];
        for (const FaultType type : FAULT_TYPES) {
          FaultLine f;
          f.bus = std::string(name.view().substr(0, name.trimmed_length()));
          f.r_text = cl_.zf_r;
          f.x_text = cl_.zf_x;
          f.type = menu_digit(type);
          faults_.push_back(f);
        }
      }
    }
    bool known = true;
    for (const FaultLine& f : faults_) {
      const int bus = data.bus_named(BusName::from(f.bus));
      if (bus == 0) {
        diagnose(faults_label_ + ", línea " + std::to_string(f.line) + ": la barra " +
                 quoted(utf8_from_cp850(f.bus)) + " no existe en el caso");
        known = false;
      }
      expected_bus_.push_back(bus);
    }
    unknown_buses_ = !known;
    return known && !rehearsal_;
  }

  void fault_stored(const CaseData& data, const FaultSpec& fault_spec,
                    const FaultResults& results) override {
    // Each answer was meant for one question; a fault computed at another
    // bus or of another type means the answers no longer match the
    // dialogue, and nothing more may be taken from them.
    const std::size_t i = stored_;
    if (i >= faults_.size() || fault_spec.fault_bus != expected_bus_[i] ||
        fault_spec.fault_type != faults_[i].type) {
      throw std::logic_error("the batch answers lost step with the fault dialogue");
    }
    ++stored_;
    if (!results.results_finite) {
      // The report says so in place of the results; the screen that would
      // have said it too is not shown.
      const BusName& name = data.bus_name[fault_spec.fault_bus];
      diagnose("falla " + std::to_string(stored_) + ": la falla tipo " +
               std::to_string(fault_spec.fault_type) + " en la barra " +
               quoted(utf8_from_cp850(name.view().substr(0, name.trimmed_length()))) +
               " no tiene solución finita (vea " + report_name_ + ")");
    }
    if (cl_.summary) add_to_summary(summary_, data, fault_spec, results);
    if (csv_) {
      write_csv_fault(*csv_, static_cast<int>(stored_), data, fault_spec, results);
      if (!*csv_) {
        const std::string text =
            single_line("error al escribir el archivo " + quoted(cl_.csv_file));
        std::string shown = text;
        if (!errors_utf8_) cp850_from_utf8(text, shown);
        throw IoError(shown);
      }
    }
  }

  // Why the case was not computed, from what the run showed on its screen.
  void explain_not_computed(const std::string& screen) {
    const std::string& name = cl_.case_name;
    std::string typed = name.substr(0, kNameColumns);
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    if (typed.size() > kMaxCaseName) {
      diagnose("el nombre del caso " + quoted(name) + " tiene más de 30 caracteres");
      return;
    }
    // A case file that is missing, or that is the report under another
    // name, the run has explained already.
    if (screen.find("*** EL ARCHIVO DE DATOS NO EXISTE ***") != std::string::npos ||
        screen.find("*** EL ARCHIVO DE DATOS ES EL MISMO") != std::string::npos) {
      return;
    }
    constexpr std::string_view kDataError = "*** ERROR EN LOS DATOS DEL CASO ***\n";
    const std::size_t at = screen.rfind(kDataError);
    std::string detail;
    if (at != std::string::npos) {
      const std::size_t from = at + kDataError.size();
      detail = screen.substr(from, screen.find('\n', from) - from);
      detail.erase(0, detail.find_first_not_of(' '));
    }
    diagnose("el caso no se puede calcular" +
             (detail.empty() ? std::string() : ": " + utf8_from_cp850(detail)) + " (vea " +
             typed + ".SAL)");
  }

  // The end of the study: the CSV closed, the table written.
  int finish(int status, std::ostream& out, bool out_utf8) {
    if (csv_) {
      csv_->close();
      if (csv_->fail() && status == EXIT_COMPUTED) {
        diagnose("error al escribir el archivo " + quoted(cl_.csv_file));
        status = EXIT_INPUT_ERROR;
      }
    }
    if (status == EXIT_COMPUTED && stored_ != faults_.size()) {
      diagnose("internal error: " + std::to_string(stored_) + " of " +
               std::to_string(faults_.size()) + " faults computed");
      return 2;
    }
    if (status == EXIT_COMPUTED && cl_.summary) {
      write_screen_text(out, format_summary(summary_, cl_.mva_given ? cl_.mva_base : 0.0f),
                        out_utf8);
      out.flush();
      if (!out) {
        diagnose("error al escribir la tabla en la salida estándar");
        status = EXIT_INPUT_ERROR;
      }
    }
    return status;
  }

 private:
  const CommandLine& cl_;
  std::ostream& errors_;
  bool errors_utf8_;
  std::string faults_label_ = "--all-buses";
  std::string report_name_;
  std::vector<FaultLine> faults_;
  std::vector<int> expected_bus_;
  std::size_t answers_ = 0;
  std::size_t stored_ = 0;
  bool rehearsal_ = false;
  bool unknown_buses_ = false;
  FaultSummary summary_;
  std::unique_ptr<std::ofstream> csv_;
};

// The keyboard of the run: one answer a line, each made when the dialogue
// asks for it, so that the faults of --all-buses can come from the bus table
// of the case just read.
class AnswerFeed : public std::streambuf {
 public:
  explicit AnswerFeed(Batch& batch) : batch_(batch) {}

 protected:
  int_type underflow() override {
    if (!batch_.next_answer(line_)) return traits_type::eof();
    line_ += '\n';
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }

 private:
  Batch& batch_;
  std::string line_;
};

// A directory of our own under the system's temporary one, "" when none
// can be made: create_directory succeeds only for a name not yet taken.
fs::path new_scratch_directory() {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) return {};
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path dir = base / ("kestro-" + std::to_string(random()));
    if (fs::create_directory(dir, ec) && !ec) return dir;
  }
  return {};
}

// Whether the buses of a faults file are all in the case, tried on a copy
// of the case file in a scratch directory.  A bus missing from the case is
// known only once the case is read, and a run has by then written its
// report over the older one; the rehearsal's report is thrown away, so a
// faults file that names an unknown bus leaves the older report as it was.
// Anything else that stops the rehearsal (a malformed or refused case) is
// left to the real run to report.
bool faults_name_unknown_buses(const CommandLine& cl, const Batch& batch, std::ostream& errors,
                               bool errors_utf8, const std::string& directory) {
  std::error_code ec;
  const fs::path case_file = in_directory(directory, cl.case_name + ".CCC");
  if (!fs::is_regular_file(case_file, ec)) return false;
  const fs::path scratch = new_scratch_directory();
  if (scratch.empty()) return false;
  bool unknown = false;
  if (fs::copy_file(case_file, scratch / "ENSAYO.CCC", ec) && !ec) {
    CommandLine copy = cl;
    copy.case_name = "ENSAYO";
    Batch rehearsal(copy, errors, errors_utf8);
    rehearsal.rehearse_for(batch);
    AnswerFeed feed(rehearsal);
    std::istream keyboard(&feed);
    ScreenTail tail;
    std::ostream screen(&tail);
    ScreenTail discarded;
    std::ostream quiet(&discarded);
    run_kestro(keyboard, screen, quiet, false, scratch.string(), &rehearsal);
    unknown = rehearsal.found_unknown_buses();
  }
  fs::remove_all(scratch, ec);
  return unknown;
}

}  // namespace

int run_batch(const CommandLine& cl, std::istream& in, std::ostream& out, std::ostream& errors,
              bool out_utf8, bool errors_utf8, const std::string& directory) {
  Batch batch(cl, errors, errors_utf8);
  if (!cl.faults_file.empty() && !batch.read_faults(in, directory)) return EXIT_INPUT_ERROR;
  if (!cl.faults_file.empty() &&
      faults_name_unknown_buses(cl, batch, errors, errors_utf8, directory)) {
    return EXIT_INPUT_ERROR;
  }
  if (const int status = batch.open_csv(directory); status != EXIT_COMPUTED) return status;

  AnswerFeed feed(batch);
  std::istream keyboard(&feed);
  ScreenTail tail;
  std::ostream screen(&tail);
  const int status = run_kestro(keyboard, screen, errors, false, directory, &batch, errors_utf8);
  if (status == EXIT_NOT_COMPUTED) batch.explain_not_computed(tail.text());
  return batch.finish(status, out, out_utf8);
}

}  // namespace kestro
