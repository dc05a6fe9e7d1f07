// Every result of every fault as comma-separated values, one value a row,
// for a spreadsheet or a script: UTF-8, a header row, a decimal point, and
// the stored single-precision numbers written with nine significant digits,
// so that reading a value back gives the same float.  Every number of a
// real column holds a decimal point ("0.0", not "0"), so that a reader that
// guesses types reads the column as real numbers; a bus name that a
// spreadsheet would run as a formula (one beginning with =, +, -, @, a tab
// or a carriage return) is written after an apostrophe, in quotes.
//
// Columns: falla (fault number, from 1), barra_falla, lugar (where the
// fault lies, in the words of a faults file: "barra", "linea AT1 AT2 25%",
// "extremo AT1 AT2"), fuera_de_servicio (the elements out of service, as
// "linea AT1 AT3; generador GEN5", empty for none), tipo_falla (the menu
// digit, 1 to 4, of the type computed), r_falla, x_falla, magnitud (the
// quantity), numero (bus number, or the element's number within its
// section), nombre_de and nombre_a (the bus, or the element's two ends as
// in the case file), extremo ("de" or "a" for the end of a line or
// transformer), componente (0, 1, 2, a, b, c or n), real, imag, modulo,
// angulo (degrees).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "batch/rating_study.h"
#include "model/case_data.h"

namespace kestro {

// The header row.
void write_csv_header(std::ostream& out);

// The rows of one fault; a fault without a finite solution has its
// Thevenin impedances only.
// `data` is the network the fault was computed on; `place` and
// `out_of_service` (code page 850) say how it differs from the case.
void write_csv_fault(std::ostream& out, int fault_number, const CaseData& data,
                     const FaultSpec& fault_spec, const FaultResults& results,
                     std::string_view place = "barra", std::string_view out_of_service = {});

// The rows of one fault at the faulted bus alone: its Thevenin impedances
// and its fault currents (the study of every bus of a large case).
void write_csv_fault_point(std::ostream& out, int fault_number, const CaseData& data,
                           const FaultSpec& fault_spec, const FaultResults& results,
                           std::string_view place = "barra",
                           std::string_view out_of_service = {});

// The figures of a rating study for one fault, after its other rows: one
// row a figure, its name in magnitud and its value in real and modulo (imag
// and angulo 0.0), numero and nombre_de the faulted bus: ikss (pu) and, with
// base voltages, ikss_ka, ikss_tierra_ka (a double line-to-ground fault),
// ip_ka, idc_ka, ib_ka, ib_asim_ka, ith_ka; without them ikss_tierra, ip,
// idc, ib, ib_asim, ith in pu; skss_mva (a three-phase fault, with a power
// base); r_x, kappa and c.  `mva_base` is 0 without a power base.
void write_csv_rating_figures(std::ostream& out, const CaseData& data, const FaultSpec& fault_spec,
                              const FaultFigures& figures, const BusFigures& bus,
                              double mva_base);

// The duty of the switchgear, after every fault: a row per figure compared,
// magnitud deber_interruptor, the fault columns those of the fault that gave
// the largest value, numero and nombre_de the bus, componente the figure
// (ib_asim_ka, ip_ka, ith_ka), real the figure (kA; Ith for the rating's
// time), imag the rating (kA), modulo the use of the rating in per cent,
// extremo the state (dentro, ajustado, excedido).
void write_csv_duties(std::ostream& out, const CaseData& data, const std::vector<DutyRow>& duties);

// One field as written: a name without its trailing blanks (code page 850
// turned into UTF-8) in double quotes when it holds a comma, a quote, a
// line end or blanks at either end; a name that opens a formula ("=1+1")
// with an apostrophe before it, in double quotes ("\"'=1+1\"").
std::string csv_name(std::string_view name);

}  // namespace kestro
