// The units of a run, made from their declarations and found by number.
// A unit used against its declaration throws UnitMisuse.
#pragma once

#include <iosfwd>
#include <memory>
#include <span>
#include <vector>

#include "io/input_unit.h"
#include "io/output_unit.h"
#include "io/unit_declaration.h"

namespace kestro {

class UnitTable {
 public:
  // The units of `units` (at most one console input and one console output,
  // bound to `console_in` and `console_out` for the whole run, the output
  // shown as UTF-8 when `console_utf8`).
  UnitTable(std::span<const UnitDeclaration> units, std::istream& console_in,
            std::ostream& console_out, bool console_utf8);
  UnitTable(const UnitTable&) = delete;
  UnitTable& operator=(const UnitTable&) = delete;

  // The open output unit numbered `unit`, for a WRITE.
  OutputUnit& output(int unit) {
    for (const auto& u : outputs_) {
      if (u->decl.number == unit && u->open) return *u;
    }
    refuse_output(unit);
  }
  // The open input unit numbered `unit`, for a READ.
  InputUnit& input(int unit);
  // The output file or input file numbered `unit`, open or not; nullptr
  // when `unit` is not declared so.
  OutputUnit* output_file(int unit) const;
  InputUnit* input_file(int unit) const;
  // The same for an OPEN, which may only name a file unit of its kind.
  OutputUnit& output_file_to_open(int unit) const;
  InputUnit& input_file_to_open(int unit) const;

  OutputUnit* screen() const { return screen_; }
  InputUnit* keyboard() const { return keyboard_; }
  // The output files declared kept current at prompts.
  std::vector<OutputUnit*> kept_current() const;

  // Shows the screen and closes every file unit (end of the run, orderly or
  // not): an output file keeps what was written.
  void close_all() noexcept;

 private:
  bool declared(int unit) const;
  // `unit` asked for as an open unit of its kind, but not one.
  [[noreturn]] void refuse_output(int unit) const;
  [[noreturn]] void refuse_input(int unit) const;

  std::vector<std::unique_ptr<OutputUnit>> outputs_;
  std::vector<std::unique_ptr<InputUnit>> inputs_;
  OutputUnit* screen_ = nullptr;
  InputUnit* keyboard_ = nullptr;
};

}  // namespace kestro
