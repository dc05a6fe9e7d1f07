// A case file T.CCC in a fresh directory with the case unit open on it, as
// the run driver leaves it before the case stage; the keyboard holds the
// answers given, and the report unit is open on T.SAL when asked.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "model/case_data.h"
#include "study/program_io.h"
#include "test_support.h"

namespace kestro::testing {

class CaseFixture {
 public:
  explicit CaseFixture(std::string_view case_text, std::string_view answers = {},
                       bool open_report = false)
      : keyboard_{std::string(answers)}, data_(std::make_unique<CaseData>()) {
    write_file(dir_ / "T.CCC", case_text);
    io_ = std::make_unique<ProgramIo>(keyboard_, screen_, false, dir_.path().string());
    opened_ = io_->open_old(UNIT_CASE, "T.CCC");
    if (open_report) io_->open_new(UNIT_REPORT, "T.SAL");
  }
  bool opened() const { return opened_; }
  RecordIo& io() { return *io_; }
  CaseData& data() { return *data_; }
  // What was written to the screen so far.
  std::string screen() {
    io_->flush_screen();
    return screen_.str();
  }
  // The report as far as it was written; the report unit is closed.
  std::string report() {
    io_->close(UNIT_REPORT);
    return read_file(dir_ / "T.SAL");
  }

 private:
  TempDir dir_;
  std::istringstream keyboard_;
  std::ostringstream screen_;
  std::unique_ptr<CaseData> data_;
  std::unique_ptr<ProgramIo> io_;
  bool opened_ = false;
};

// The header of a case as read: the four counts, the clock number of the
// wye-delta transformers and the prefault voltage.
struct Header {
  int buses, lines, transformers, generators, clock;
  float voltage;
};

inline void expect_header(const CaseData& d, const Header& h) {
  EXPECT_EQ(d.bus_count, h.buses);
  EXPECT_EQ(d.line_count, h.lines);
  EXPECT_EQ(d.transformer_count, h.transformers);
  EXPECT_EQ(d.generator_count, h.generators);
  EXPECT_EQ(d.yd_clock_index, h.clock);
  EXPECT_EQ(d.prefault_voltage, h.voltage);
}

}  // namespace kestro::testing
