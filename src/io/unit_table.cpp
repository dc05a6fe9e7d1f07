/*
 * Builds the units of a run from their declarations and finds them again by number. Outputs and
 * inputs sit in two lists, and the constructor lets no number occur twice across them, so a search
 * has at most one match. A READ or WRITE needs a unit that is open, an OPEN one declared as a file
 * of the right direction; a number that does not qualify ends in UnitMisuse. The lists own the
 * units, and the pointers handed out, screen_ and keyboard_ among them, only refer to them.
 */
#include "io/unit_table.h"

#include <string>

#include "io/io_errors.h"

namespace kestro {

namespace {

// The unit numbered `unit` among `units`, nullptr when there is none.
template <class Unit>
Unit* numbered(const std::vector<std::unique_ptr<Unit>>& units, int unit) {
  for (const auto& u : units) {
    if (u->decl.number == unit) return u.get();
  }
  return nullptr;
}

// The same if it is declared as a file of `role`; nullptr otherwise.
template <class Unit>
Unit* file_unit(const std::vector<std::unique_ptr<Unit>>& units, int unit, UnitRole role) {
  Unit* u = numbered(units, unit);
  return u != nullptr && u->decl.role == role ? u : nullptr;
}

// `of_kind` says whether the number was found in the list searched: if so, being closed is the
// only reason left for the refusal.
[[noreturn]] void refuse_unit(int unit, bool of_kind, const char* kind) {
  if (!of_kind) throw UnitMisuse("unit " + std::to_string(unit) + " is not " + kind);
  throw UnitMisuse("unit " + std::to_string(unit) + " is not open");
}

[[noreturn]] void refuse_file(int unit, const char* kind) {
  throw UnitMisuse("unit " + std::to_string(unit) + " is no " + kind + " file");
}

}  // namespace

UnitTable::UnitTable(std::span<const UnitDeclaration> units, std::istream& console_in,
                     std::ostream& console_out, bool console_utf8) {
  for (const UnitDeclaration& decl : units) {
    // Checked before the unit is added, and against both lists: a number declared for an output
    // cannot serve an input too.
    if (declared(decl.number)) {
      throw UnitMisuse("unit " + std::to_string(decl.number) + " declared twice");
    }
    switch (decl.role) {
      case UnitRole::kConsoleOutput:
      case UnitRole::kOutputFile: {
        // The unit lives on the heap, so its address, kept in screen_ below, holds when the vector
        // grows.
        auto& u = *outputs_.emplace_back(std::make_unique<OutputUnit>());
        u.decl = decl;
        if (decl.role == UnitRole::kConsoleOutput) {
          if (screen_ != nullptr) throw UnitMisuse("more than one console output unit");
          u.bind_console(console_out, console_utf8);
          screen_ = &u;
        }
        break;
      }
      case UnitRole::kConsoleInput:
      case UnitRole::kInputFile: {
        auto& u = *inputs_.emplace_back(std::make_unique<InputUnit>());
        u.decl = decl;
        if (decl.role == UnitRole::kConsoleInput) {
          if (keyboard_ != nullptr) throw UnitMisuse("more than one console input unit");
          u.bind_console(console_in, console_utf8);
          keyboard_ = &u;
        }
        break;
      }
    }
  }
}

bool UnitTable::declared(int unit) const {
  return numbered(outputs_, unit) != nullptr || numbered(inputs_, unit) != nullptr;
}

void UnitTable::refuse_output(int unit) const {
  const OutputUnit* u = numbered(outputs_, unit);
  refuse_unit(unit, u != nullptr, "an output unit");
}

void UnitTable::refuse_input(int unit) const {
  const InputUnit* u = numbered(inputs_, unit);
  refuse_unit(unit, u != nullptr, "an input unit");
}

InputUnit& UnitTable::input(int unit) {
  InputUnit* u = numbered(inputs_, unit);
  // refuse_input does not return, so `u` is not null below.
  if (u == nullptr || !u->open) refuse_input(unit);
  return *u;
}

OutputUnit* UnitTable::output_file(int unit) const {
  return file_unit(outputs_, unit, UnitRole::kOutputFile);
}

InputUnit* UnitTable::input_file(int unit) const {
  return file_unit(inputs_, unit, UnitRole::kInputFile);
}

OutputUnit& UnitTable::output_file_to_open(int unit) const {
  OutputUnit* u = output_file(unit);
  if (u == nullptr) refuse_file(unit, "output");
  return *u;
}

InputUnit& UnitTable::input_file_to_open(int unit) const {
  InputUnit* u = input_file(unit);
  if (u == nullptr) refuse_file(unit, "input");
  return *u;
}

std::vector<OutputUnit*> UnitTable::kept_current() const {
  std::vector<OutputUnit*> kept;
  for (const auto& u : outputs_) {
    if (u->decl.kept_current_at_prompts) kept.push_back(u.get());
  }
  return kept;
}

// Each output is flushed or closed in a try of its own: a failure on one must not keep the later
// ones from being closed, and an exception leaving this noexcept function would end the program.
// Console units are not closed; the screen is only flushed.
void UnitTable::close_all() noexcept {
  if (screen_ != nullptr) {
    try {
      screen_->flush();
    } catch (...) {
    }
  }
  for (const auto& u : inputs_) {
    if (u->decl.role == UnitRole::kInputFile) u->close_file();
  }
  for (const auto& u : outputs_) {
    if (u->decl.role != UnitRole::kOutputFile) continue;
    try {
      u->close_file();
    } catch (...) {
    }
  }
}

}  // namespace kestro
