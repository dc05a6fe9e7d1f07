// The network of a fault away from the case's buses, or of a case with
// elements out of service, derived in memory from the confirmed case (the
// case file is never touched):
//
// - a fault on a line at a fraction x of its length from one end is the
//   fault at a new bus that splits the line into two lines, x·z from that
//   end and (1 - x)·z from the other;
// - a line-end fault, at one end of a line whose breaker there is open, is
//   the fault at a new bus joined to the other end by the whole line, the
//   line no longer reaching the bus of the open end;
// - an element out of service is left out of the network.
//
// The derived network is a CaseData of its own, made of whole copies of
// the case's element rows (copy_element), and is prepared as the case is
// (checks, bus numbers, then the dense matrices and their inversion or the
// factorised network) but lists nothing: the fault stage and the report
// take it as they take a case.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/case_data.h"
#include "model/refusal.h"
#include "network/factorised_network.h"

namespace kestro {

// How the network of one fault differs from the case.
struct NetworkChange {
  // The line split at the fault point (its element number), 0 for none;
  // the fault point lies `fraction` of the line's length from its second
  // end (to_name) when `from_second_end`, from its first end otherwise.
  int split_line = 0;
  long double fraction = 0.0L;
  bool from_second_end = false;
  // The line of a line-end fault (its element number), 0 for none; the
  // breaker is open at its second end (to_name) when `open_at_second_end`,
  // at its first end otherwise.
  int opened_line = 0;
  bool open_at_second_end = true;
  // The elements out of service, by element number, each once.
  std::vector<int> out;

  bool changes_nothing() const { return split_line == 0 && opened_line == 0 && out.empty(); }
  bool operator==(const NetworkChange&) const = default;
};

// The name of the new bus of a split line or a line-end fault, six
// characters that say where it is: the percentage from the near end and
// that end's name for a split line ("25%AT1": a quarter of the way from
// AT1), the open end's name and an asterisk for a line-end fault ("AT2*").
// A name too long for the room left keeps its first characters and the
// digits it ends in ("50%BA2" for BARRA2).
// `percent` is the percentage as the user wrote it.  When the case has a
// bus of that name, the mark is another ("25#AT1", "AT2#").
BusName fault_point_name(const CaseData& data, const NetworkChange& change, long double percent);

// The two parts of a line of impedance z split at `fraction` of its
// length from one end: x·z beside that end, (1 - x)·z beside the other,
// each part formed in extended precision from the stored z and rounded
// once to single precision.
struct SplitImpedance {
  Complex near;
  Complex far;
};
SplitImpedance split_impedance(Complex z, long double fraction);

// The buses of `data` that no chain of lines and transformers in service
// joins to a generator in service, in the case's bus order; every bus when
// no generator is left.
std::vector<BusName> buses_cut_off(const CaseData& data, const NetworkChange& change);

// The elements of `range` between buses a and b, either way round, in
// the case's order: the circuits between them.  With `b` the reference
// node's name, the generators of `range` at bus a.
std::vector<int> elements_between(const CaseData& data, ElementRange range, const BusName& a,
                                  const BusName& b);

// Element k as a faults file names it: "linea AT1 AT2", "linea AT1 AT2
// circuito 2" when more than one line joins the two buses,
// "transformador GEN1 AT1", "generador GEN1" ("generador GEN1 2").  With
// `capitals` the words are in capitals, as the report writes them.
std::string element_words(const CaseData& data, int k, bool capitals);

// The lines of the report that say which network a fault was computed on
// (none for the case's own): the line split and where, or the line whose
// end is open, and each element out of service.  `percent` is the
// distance as the user wrote it.
std::vector<std::string> network_note(const CaseData& data, const NetworkChange& change,
                                      std::string_view percent, const BusName& point);

// `derived` made from the confirmed case `data` with `change`, its new bus
// (if any) named `point`, and prepared for the fault stage: factorised on
// `network` when `factorise` (the case itself runs on a factorised network)
// or when the derived network is larger than the dense tables (the fault
// point of a line of a 99-bus case), on its dense matrices otherwise;
// `factorised` says which.  The refusal when the derived network would
// exceed the tables or cannot be computed (its message in code page 850,
// as the network stage words it); `derived` is then of no use.
std::optional<Refusal> derive_network(const CaseData& data, const NetworkChange& change,
                                      const BusName& point, bool factorise, CaseData& derived,
                                      FactorisedNetwork& network, bool& factorised);

}  // namespace kestro
