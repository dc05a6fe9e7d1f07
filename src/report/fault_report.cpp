#include "report/fault_report.h"

#include <array>
#include <iterator>

#include "model/no_solution.h"
#include "report/polar.h"

namespace kestro {

namespace {

// --- Fault summary --------------------------------------------------------

const Layout kResultsBanner(
    "(/,/,/,T29,24('='),/,T30,'RESULTADOS DE LA FALLA',/,T29,24('='))");
const Layout kFaultBus("(/,T8,'FALLA EN LA BARRA .. ... .. ... : ',A6)");
const Layout kFaultType("(/,T8,'FALLA TIPO ',20('.'),' : ',A20)");
const Layout kTheveninHeading("(/,T8,'IMPEDANCIAS DE THEVENIN:')");
const Layout kTheveninPositive(
    "(T8,'DE SECUENCIA POSITIVA .. ... .. =',F6.3,' +j',F6.3,'pu')");
const Layout kTheveninNegative(
    "(T8,'DE SECUENCIA NEGATIVA .. ... .. =',F6.3,' +j',F6.3,'pu')");
const Layout kTheveninZero(
    "(T8,'DE SECUENCIA HOMOPOLAR .. .. .. =',F6.3,' +j',F6.3,'pu')");
const Layout kFaultImpedance(
    "(/,T8,'IMPEDANCIA DE LA FALLA .. .. .. =',F6.3,' +j',F6.3,'pu')");
const Layout kFaultSequenceCurrents(
    "(/,T8,'COMPONENTES DE SECUENCIA DE LA CORRIENTE POR LA FALLA:',"
    "/,T8,'COMPONENTE DE SECUENCIA CERO .. = ',F8.3,'pu  ',F7.2,' grados',"
    "/,T8,'COMPONENTE DE SECUENCIA DIRECTA = ',F8.3,'pu  ',F7.2,' grados',"
    "/,T8,'COMPONENTE DE SECUENCIA INVERSA = ',F8.3,'pu  ',F7.2,' grados')");
const Layout kFaultPhaseA(
    "(/,T8,'COMPONENTES DE FASE DE LA CORRIENTE POR LA FALLA:',"
    "/,T8,'CORRIENTE DE FALLA FASE A ..... = ',F8.3,'pu  ',F7.2,' grados')");
const Layout kFaultPhaseB("(T8,'CORRIENTE DE FALLA FASE B ..... = ',F8.3,'pu  ',F7.2,' grados')");
const Layout kFaultPhaseC("(T8,'CORRIENTE DE FALLA FASE C ..... = ',F8.3,'pu  ',F7.2,' grados')");
const Layout kGroundCurrent(
    "(/,T8,'CORRIENTE DERIVADA A TIERRA ... = ',F8.3,'pu  ',F7.2,' grados')");

// --- Shared by the tables -------------------------------------------------

const Layout kRule("(T5,70('-'))");
// One bus per row: name, then three (modulus, angle) pairs.
const Layout kBusRow("(T7,A6,3(5X,F6.3,2X,F7.2))");

// --- Sequence tables --------------------------------------------------------

const Layout kSequenceHeading(
    "(/,/,/,T17,'M A G N I T U D E S   S E C U E N C I A L E S',"
    "/,T17,'=============================================')");
const Layout kSequenceVoltageTitle(
    "(/,/,T5,18('-'),T24,'TENSIONES SECUENCIALES DE BARRA ',19('-'),/)");
const Layout kSequenceVoltageColumns(
    "(T8,'BARRA',T21,'Vo',T28,'ANGo',T41,'V1',T48,'ANG1',T61,'V2',T68,'ANG2')");
const Layout kVoltageUnits(
    "(T20,'(pu)',T27,'(grad)',T40,'(pu)',T47,'(grad)',T60,'(pu)',T67,'(grad)')");
const Layout kSequenceLineTitle(
    "(/,/,/,T5,17('-'),T23,'CORRIENTES SECUENCIALES POR LINEAS ',17('-'),/)");
const Layout kSequenceBranchColumns(
    "(T7,'DE BARRA',T29,'Io',T35,'ANGo',T46,'I1',T52,'ANG1',T63,'I2',T69,'ANG2',"
    "/,T17,'A BARRA',T28,'(pu)',T34,'(grad)',T45,'(pu)',T51,'(grad)',T62,'(pu)',T68,'(grad)')");
const Layout kSequenceBranchRow("(T7,A6,T17,A6,3(2X,F7.3,1X,F7.2))");
const Layout kSequenceTransformerTitle(
    "(/,/,/,T5,17('-'),T23,'CORRIENTES SECUENCIALES POR TRAFOS ',17('-'),/)");
const Layout kSequenceGeneratorHeading(
    "(/,/,/,T5,9('-'),T15,'CORRIENTES SECUENCIALES APORTADAS POR GENERADORES ',10('-'),"
    "/,/,T7,'BARRA',6X,'Io',6X,'ANGo',10X,'I1',6X,'ANG1',10X,'I2',6X,'ANG2',"
    "/,T17,'(pu)',4X,'(grad)',8X,'(pu)',4X,'(grad)',8X,'(pu)',4X,'(grad)',/,4X,70('-'))");
const Layout kSequenceGeneratorRow(
    "(T7,A6,T15,F6.3,T24,F7.2,T37,F6.3,T46,F7.2,T59,F6.3,T68,F7.2)");

// --- Phase tables -----------------------------------------------------------

const Layout kPhaseHeading(
    "(/,/,/,/,T23,'M A G N I T U D E S   D E   F A S E',"
    "/,T23,'===================================',/,/)");
const Layout kPhaseVoltageTitle("(T5,20('-'),T26,'TENSIONES DE BARRA POR FASE ',21('-'),/)");
const Layout kPhaseVoltageColumns(
    "(T8,'BARRA',T21,'Va',T28,'ANGa',T41,'Vb',T48,'ANGb',T61,'Vc',T68,'ANGc')");
const Layout kPhaseLineHeading(
    "(/,/,/,T5,17('-'),T23,'CORRIENTES POR FASE POR LAS LINEAS ',17('-'),"
    "/,/,T5,'DE BARRA',T27,'Ia',T33,'ANGa',T45,'Ib',T51,'ANGb',T63,'Ic',T69,'ANGc',"
    "/,T14,'A BARRA',T26,'(pu)  (grad)      (pu)  (grad)      (pu)  (grad)')");
const Layout kPhaseLineRow("(T5,A6,T14,A6,3(3X,F7.3,1X,F7.2))");
const Layout kPhaseTransformerHeading(
    "(/,/,/,T5,17('-'),T23,'CORRIENTES POR FASE POR LOS TRAFOS ',17('-'),"
    "/,/,T6,'DE',T14,'A',T22,'Ia',T27,'ANGa',T36,'Ib',T41,'ANGb',T50,'Ic',T55,'ANGc',"
    "T64,'In',T69,'ANGn',"
    "/,T5,'BARRA  BARRA',T21,'(pu) (grad)   (pu) (grad)   (pu) (grad)   (pu) (grad)')");
// Eight pairs of descriptors for four pairs of items: the record ends at
// the first descriptor left without an item.
const Layout kPhaseTransformerRow("(T5,A6,T12,A6,8(F7.3,F7.2))");
const Layout kPhaseGeneratorHeading(
    "(/,/,T5,11('-'),'  CORRIENTES POR FASE APORTADAS POR GENERADORES ',11('-'),"
    "/,/,T6,'BARRA',T16,'Ia',T22,'ANGa',T32,'Ib',T38,'ANGb',T48,'Ic',T54,'ANGc',"
    "T64,'In',T70,'ANGn',/,T11,4('    (pu)  (grad)'),/,T5,70('-'))");
const Layout kPhaseGeneratorRow("(T6,A6,F7.3,1X,F7.2,3(1X,F7.3,1X,F7.2))");

// The earthing transformers, in a case that has them: each one's current
// (its zero-sequence current, which each of its three phases carries) and
// its neutral current.
const Layout kEarthingHeading(
    "(/,/,T5,11('-'),'  CORRIENTES POR LOS TRAFOS DE PUESTA A TIERRA ',12('-'),"
    "/,/,T6,'BARRA',T15,'Io = Ia = Ib = Ic',T43,'In',T49,'ANGn',"
    "/,T15,'(pu)',T23,'(grad)',T42,'(pu)',T49,'(grad)',/,T5,70('-'))");
const Layout kEarthingRow("(T6,A6,T12,F7.3,1X,F7.2,T39,F7.3,1X,F7.2)");

const Layout kBlankLines("(/)");

const Layout kTrailerRule("(/,/,/,T32,'----------------')");
const Layout kTrailerTitle("(T34,'FIN DEL CASO',/,T32,'----------------')");

// The three rules of polar.h as types, so that a row writer made for one
// of them calls it directly and can inline it.
struct FullPair {
  PolarPair operator()(Complex z) const { return full_pair(z); }
};
struct CutoffPair {
  PolarPair operator()(Complex z) const { return cutoff_pair(z); }
};
struct NonzeroPair {
  PolarPair operator()(Complex z) const { return nonzero_pair(z); }
};

// One table row: the names of its bus (or of an element's two ends, the
// end where the values are measured first), then a (modulus, angle) pair
// of each value under `Rule`.  The items are made in place, as many as the
// row has.
template <class Rule, std::size_t Names, std::size_t Values>
void write_pairs_row(RecordIo& io, const Layout& layout, const BusName* const (&names)[Names],
                     const Complex (&values)[Values]) {
  std::array<OutItem, Names + 2 * Values> items;
  std::size_t n = 0;
  for (const BusName* name : names) items[n++] = out(*name);
  for (const Complex value : values) {
    const PolarPair p = Rule{}(value);
    items[n++] = out(p.modulus);
    items[n++] = out(p.angle);
  }
  io.write(UNIT_REPORT, layout, OutItemSpan(items.data(), items.size()));
}

template <class Rule>
void write_bus_rows(RecordIo& io, const CaseData& data, const Complex* x0, const Complex* x1,
                    const Complex* x2) {
  for (int k = 1; k <= data.bus_rows(); ++k) {
    write_pairs_row<Rule>(io, kBusRow, {&data.bus_name[k]}, {x0[k], x1[k], x2[k]});
  }
}

// Both rows of line or transformer e: the first end's values under
// `FromRule`, then the second end's, with the names swapped, under
// `ToRule`.
template <class FromRule, class ToRule, std::size_t Values>
void write_both_ends(RecordIo& io, const Layout& layout, const CaseData& data, int e,
                     const Complex (&from_values)[Values], const Complex (&to_values)[Values]) {
  write_pairs_row<FromRule>(io, layout, {&data.from_name[e], &data.to_name[e]}, from_values);
  write_pairs_row<ToRule>(io, layout, {&data.to_name[e], &data.from_name[e]}, to_values);
}

// The sequence currents of lines or transformers: every row under the
// cut-off rule.
void write_sequence_branches(RecordIo& io, const CaseData& data, const FaultResults& r,
                             ElementRange range) {
  for (const int e : range) {
    write_both_ends<CutoffPair, CutoffPair>(io, kSequenceBranchRow, data, e,
                                            {r.i0_from[e], r.i1_from[e], r.i2_from[e]},
                                            {r.i0_to[e], r.i1_to[e], r.i2_to[e]});
  }
}

void write_summary(RecordIo& io, const CaseData& data, const FaultSpec& fault_spec,
                   const FaultResults& r) {
  const int k = fault_spec.fault_bus;
  io.write(UNIT_REPORT, kResultsBanner);
  io.write(UNIT_REPORT, kFaultBus, {out(data.bus_name[k])});
  io.write(UNIT_REPORT, kFaultType, {out(fault_type_name(r.fault_type))});
  io.write(UNIT_REPORT, kTheveninHeading);
  // The Thevenin impedance of each sequence network at the faulted bus is
  // the diagonal entry of its impedance matrix.
  const Complex z1 = r.thevenin_z1;
  const Complex z2 = r.thevenin_z2;
  const Complex z0 = r.thevenin_z0;
  io.write(UNIT_REPORT, kTheveninPositive, {out(z1.re), out(z1.im)});
  io.write(UNIT_REPORT, kTheveninNegative, {out(z2.re), out(z2.im)});
  io.write(UNIT_REPORT, kTheveninZero, {out(z0.re), out(z0.im)});
  io.write(UNIT_REPORT, kFaultImpedance, {out(fault_spec.fault_r), out(fault_spec.fault_x)});

  const PolarPair i0 = full_pair(r.fault_i0);
  const PolarPair i1 = full_pair(r.fault_i1);
  const PolarPair i2 = full_pair(r.fault_i2);
  io.write(UNIT_REPORT, kFaultSequenceCurrents,
           {out(i0.modulus), out(i0.angle), out(i1.modulus), out(i1.angle), out(i2.modulus),
            out(i2.angle)});
  const PolarPair ia = full_pair(r.fault_ia);
  const PolarPair ib = full_pair(r.fault_ib);
  const PolarPair ic = full_pair(r.fault_ic);
  const PolarPair ig = full_pair(r.fault_ground_current);
  io.write(UNIT_REPORT, kFaultPhaseA, {out(ia.modulus), out(ia.angle)});
  io.write(UNIT_REPORT, kFaultPhaseB, {out(ib.modulus), out(ib.angle)});
  io.write(UNIT_REPORT, kFaultPhaseC, {out(ic.modulus), out(ic.angle)});
  io.write(UNIT_REPORT, kGroundCurrent, {out(ig.modulus), out(ig.angle)});
}

// A table of one row per bus: its title and column headings, the units,
// then the rows between two rules.
template <class Rule>
void write_bus_value_table(RecordIo& io, const CaseData& data, const Layout& title,
                           const Layout& columns, const Complex* x0, const Complex* x1,
                           const Complex* x2) {
  io.write(UNIT_REPORT, title);
  io.write(UNIT_REPORT, columns);
  io.write(UNIT_REPORT, kVoltageUnits);
  io.write(UNIT_REPORT, kRule);
  write_bus_rows<Rule>(io, data, x0, x1, x2);
  io.write(UNIT_REPORT, kRule);
}

// The sequence currents of the lines or of the transformers, between two
// rules.
void write_sequence_branch_table(RecordIo& io, const CaseData& data, const FaultResults& r,
                                 const Layout& title, ElementRange range) {
  io.write(UNIT_REPORT, title);
  io.write(UNIT_REPORT, kSequenceBranchColumns);
  io.write(UNIT_REPORT, kRule);
  write_sequence_branches(io, data, r, range);
  io.write(UNIT_REPORT, kRule);
}

void write_sequence_tables(RecordIo& io, const CaseData& data, const FaultResults& r) {
  io.write(UNIT_REPORT, kSequenceHeading);
  write_bus_value_table<FullPair>(io, data, kSequenceVoltageTitle, kSequenceVoltageColumns,
                                  r.bus_v0, r.bus_v1, r.bus_v2);
  write_sequence_branch_table(io, data, r, kSequenceLineTitle, data.line_range());
  write_sequence_branch_table(io, data, r, kSequenceTransformerTitle, data.transformer_range());

  // A generator's current is its share of what leaves its bus; a tiny but
  // non-zero share still shows its direction here.
  io.write(UNIT_REPORT, kSequenceGeneratorHeading);
  for (const int e : data.generator_range()) {
    write_pairs_row<NonzeroPair>(io, kSequenceGeneratorRow, {&data.from_name[e]},
                                 {r.i0_from[e], r.i1_from[e], r.i2_from[e]});
  }
  io.write(UNIT_REPORT, kRule);
}

// Lines: the first-end row shows the angle of any non-zero current, the
// second-end row only of currents above the cut-off.
void write_phase_line_table(RecordIo& io, const CaseData& data, const FaultResults& r) {
  io.write(UNIT_REPORT, kPhaseLineHeading);
  io.write(UNIT_REPORT, kRule);
  for (const int e : data.line_range()) {
    write_both_ends<NonzeroPair, CutoffPair>(io, kPhaseLineRow, data, e,
                                             {r.ia_from[e], r.ib_from[e], r.ic_from[e]},
                                             {r.ia_to[e], r.ib_to[e], r.ic_to[e]});
  }
  io.write(UNIT_REPORT, kRule);
}

// Transformers: the same two rules, each row with the winding's neutral
// current as a fourth pair.
void write_phase_transformer_table(RecordIo& io, const CaseData& data, const FaultResults& r) {
  io.write(UNIT_REPORT, kPhaseTransformerHeading);
  io.write(UNIT_REPORT, kRule);
  for (const int e : data.transformer_range()) {
    write_both_ends<NonzeroPair, CutoffPair>(
        io, kPhaseTransformerRow, data, e,
        {r.ia_from[e], r.ib_from[e], r.ic_from[e], r.neutral_current_from[e]},
        {r.ia_to[e], r.ib_to[e], r.ic_to[e], r.neutral_current_to[e]});
  }
  io.write(UNIT_REPORT, kRule);
}

// Generators: the phase currents and the machine's neutral current, all
// under the cut-off rule.
void write_phase_generator_table(RecordIo& io, const CaseData& data, const FaultResults& r) {
  io.write(UNIT_REPORT, kPhaseGeneratorHeading);
  for (const int e : data.generator_range()) {
    write_pairs_row<CutoffPair>(
        io, kPhaseGeneratorRow, {&data.from_name[e]},
        {r.ia_from[e], r.ib_from[e], r.ic_from[e], r.neutral_current_from[e]});
  }
  io.write(UNIT_REPORT, kRule);
}

// The earthing transformers' table, under the cut-off rule; nothing for a
// case without them.
void write_earthing_table(RecordIo& io, const CaseData& data, const FaultResults& r) {
  if (data.earthing_rows() == 0) return;
  io.write(UNIT_REPORT, kEarthingHeading);
  for (int i = 1; i <= data.earthing_rows(); ++i) {
    write_pairs_row<CutoffPair>(io, kEarthingRow, {&data.earthing_name[i]},
                                {r.earthing_i0[i], r.earthing_neutral[i]});
  }
  io.write(UNIT_REPORT, kRule);
}

void write_phase_tables(RecordIo& io, const CaseData& data, const FaultResults& r) {
  io.write(UNIT_REPORT, kPhaseHeading);
  write_bus_value_table<CutoffPair>(io, data, kPhaseVoltageTitle, kPhaseVoltageColumns,
                                    r.bus_va, r.bus_vb, r.bus_vc);
  write_phase_line_table(io, data, r);
  write_phase_transformer_table(io, data, r);
  write_phase_generator_table(io, data, r);
  write_earthing_table(io, data, r);
}

static_assert(std::size(FAULT_TYPE_NAMES) == std::size(FAULT_TYPES));
static_assert(FAULT_TYPE_NAMES[0].size() == 20 && FAULT_TYPE_NAMES[1].size() == 20 &&
              FAULT_TYPE_NAMES[2].size() == 20 && FAULT_TYPE_NAMES[3].size() == 20);

}  // namespace

std::string_view fault_type_name(FaultType fault_type) {
  return FAULT_TYPE_NAMES[static_cast<std::size_t>(fault_type)];
}

void write_fault_report(RecordIo& io, const CaseData& data, const FaultSpec& fault_spec,
                        const FaultResults& results) {
  // A fault without a finite solution has no results to show: its report
  // is the message that the screen showed.
  if (!results.results_finite) {
    io.write(UNIT_REPORT, kBlankLines);
    write_no_solution(io, UNIT_REPORT, data, fault_spec, results);
    return;
  }
  write_summary(io, data, fault_spec, results);
  write_sequence_tables(io, data, results);
  write_phase_tables(io, data, results);
  io.write(UNIT_REPORT, kTrailerRule);
  io.write(UNIT_REPORT, kTrailerTitle);
}

void write_network_note(RecordIo& io, const std::vector<std::string>& lines) {
  static const Layout kFirst("(/,/,T8,A)");
  static const Layout kNext("(T8,A)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    io.write(UNIT_REPORT, i == 0 ? kFirst : kNext, {out(lines[i])});
  }
}

}  // namespace kestro
