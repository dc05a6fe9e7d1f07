/*
 * Sends a case to the dense matrices or to the factorised sparse network, and computes faults on
 * the latter. The case is loaded first, because the choice depends on its bus and element counts;
 * preparation then checks the network, numbers the buses and factorises. The fault functions rely
 * on that factorisation and work from one impedance column per sequence at the faulted bus, in
 * storage the caller passes in.
 */
#include "study/large_case.h"

#include <cmath>
#include <string_view>

#include "fault/column_fault.h"
#include "model/units.h"
#include "network/bus_numbering.h"
#include "network/matrix_listing.h"
#include "network/network_checks.h"
#include "study/case_study.h"

namespace kestro {

namespace {

// The bus table of a case whose numbers need more than three columns.
const Layout kWideTableHead(
    "(/,/,T25,30('-'),/,T25,'COMIENZA LISTADO DE RESULTADOS',/,T25,30('-'),/,/,"
    "T23,'TABLA QUE EXPONE LA RELACION ENTRE',/,T26,'NOMBRES Y NUMEROS DE BARRAS',/,/,"
    "30X,'---- BARRA -----',/,30X,'NUMERO - NOMBRE',/,30X,16('-'))");
const Layout kWideTableRow("(31X,I5,3X,A6)");
const Layout kWideTableRule("(30X,16('-'))");

const Layout kMatricesNotListed("(/,T5,'LAS MATRICES DE LA RED NO SE LISTAN: ',A,/)");

void write_wide_bus_table(RecordIo& io, const CaseData& data) {
  io.write(UNIT_REPORT, kWideTableHead);
  for (std::int32_t n = 1; n <= data.bus_rows(); ++n) {
    io.write(UNIT_REPORT, kWideTableRow, {out(n), out(data.bus_name[n])});
  }
  io.write(UNIT_REPORT, kWideTableRule);
}

// Passing either limit is enough; a case exactly at both stays on the dense matrices.
bool above_dense_tables(const CaseData& data) {
  return data.bus_count > MATRIX_ORDER || data.element_count() > DENSE_MAX_ELEMENTS;
}

void solve_columns(const FactorisedNetwork& network, int k, ImpedanceColumns& columns) {
  network.impedance_column(Sequence::zero, k, columns.zero);
  network.impedance_column(Sequence::positive, k, columns.positive);
  network.impedance_column(Sequence::negative, k, columns.negative);
}

}  // namespace

bool runs_on_factorised_network(const CaseData& data, bool asked) {
  return asked || above_dense_tables(data);
}

std::optional<Refusal> prepare_factorised_network(RecordIo& io, CaseData& data,
                                                  FactorisedNetwork& network) {
  if (std::optional<Refusal> refusal = check_network(io, data)) return refusal;
  number_buses(data);
  write_end_of_data(io);
  // A case of 999 rows still gets the ordinary table; from 1000 on the number takes a fourth
  // column.
  if (data.bus_rows() > 999) {
    write_wide_bus_table(io, data);
  } else {
    write_bus_table(io, data);
  }
  // The bus count is tested first, so the second wording serves a case sent here by its element
  // count or by request.
  const std::string_view why = data.bus_count > MATRIX_ORDER
                                   ? std::string_view("EL CASO TIENE MAS DE 99 BARRAS")
                                   : std::string_view("SE FACTORIZAN DISPERSAS EN DOBLE PRECISION");
  io.write(UNIT_REPORT, kMatricesNotListed, {out(why)});
  const SingularNetworks singular = network.factorise(data);
  return write_singular_networks(io, singular);
}

std::optional<Refusal> factorised_network_refusal(const CaseData& data) {
  return network_refusal(data);
}

std::optional<Refusal> load_and_prepare_any_case(RecordIo& io, CaseData& data,
                                                 ConfirmSection confirm,
                                                 const CaseAdjustment& adjustment, bool asked,
                                                 FactorisedNetwork& network, bool& factorised) {
  CaseAdjustment large = adjustment;
  large.capacity = LARGE_CAPACITY;
  factorised = false;
  std::optional<Refusal> refusal = load_case(io, data, confirm, large);
  // A declined case returns no refusal and yet has no prepared network, so an empty result alone
  // does not mean that faults can be computed.
  if (!refusal && !case_declined(data)) {
    factorised = runs_on_factorised_network(data, asked);
    refusal = factorised ? prepare_factorised_network(io, data, network) : prepare_network(io, data);
  }
  if (refusal) data.data_ok.assign("NO");
  return refusal;
}

void compute_fault_on_network(const CaseData& data, const FactorisedNetwork& network,
                              const FaultSpec& fault_spec, ImpedanceColumns& columns,
                              FaultResults& results) {
  solve_columns(network, fault_spec.fault_bus, columns);
  compute_fault_from_columns(data, fault_spec, columns, results);
}

void compute_fault_level_on_network(const CaseData& data, const FactorisedNetwork& network,
                                    const FaultSpec& fault_spec, ImpedanceColumns& columns,
                                    int& columns_bus, FaultResults& results) {
  const int k = fault_spec.fault_bus;
  // `columns_bus` names the bus whose columns are held: faults at 5, 5 and 7 solve for the first
  // and the third only. It must start at a value that is no bus, and be reset whenever `network`
  // or `columns` changes elsewhere, or stale impedances would be used.
  if (columns_bus != k) {
    solve_columns(network, k, columns);
    columns_bus = k;
  }
  // Only element k of each column is needed here, the impedance seen from the faulted bus itself.
  compute_fault_currents_from_thevenin(data, fault_spec, columns.zero[k], columns.positive[k],
                                       columns.negative[k], results);
  results.results_finite = std::isfinite(modulus(results.fault_ia)) &&
                           std::isfinite(modulus(results.fault_ib)) &&
                           std::isfinite(modulus(results.fault_ic));
}

}  // namespace kestro
