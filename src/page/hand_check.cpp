/*
 * Writes out a fault's textbook formula with its numbers filled in, so a reader can redo the
 * division by hand. The impedances come from the diagonal of the sequence matrices at the faulted
 * bus and the denominator from fault_connection, while the currents at the line ends are taken
 * from the results and not worked out again here. The text helpers keep impedances, intermediate
 * terms and currents each in one notation.
 */
#include "page/hand_check.h"

#include "model/fault_connection.h"
#include "page/printed_values.h"

namespace kestro {

namespace {

// "(R +jX)" of an impedance as the summary prints it.
std::string bracketed(Complex z) {
  std::string text = "(";
  text += printed_impedance(z);
  text += ")";
  return text;
}

// A value worked out along the way, which the report does not print: four
// decimals, as the message of a fault without a solution gives its terms.
std::string intermediate(Wide w) {
  const Complex z = w.stored();
  std::string text = "(";
  text += printed(z.re, 10, 4);
  text += " +j";
  text += printed(z.im, 10, 4);
  text += ")";
  return text;
}

std::string polar(Complex z) {
  const PrintedPolar p = printed_fault_current(z);
  std::string text = p.modulus;
  text += " ∠ ";
  text += p.angle;
  text += "° pu";
  return text;
}

}  // namespace

std::vector<std::string> hand_check(const CaseData& data, const FaultSpec& fault_spec,
                                    const FaultResults& r) {
  // The bus and Zf come from the specification but the fault type from the results, so both
  // arguments must describe the same fault. The bus number indexes the matrices directly and must
  // be one of their rows.
  const int k = fault_spec.fault_bus;
  const Complex z1 = data.seq_matrix_1.at(k, k);
  const Complex z2 = data.seq_matrix_2.at(k, k);
  const Complex z0 = data.seq_matrix_0.at(k, k);
  const Complex zf{fault_spec.fault_r, fault_spec.fault_x};
  const std::string e = printed_prefault_voltage(data.prefault_voltage);
  const FaultConnection c = fault_connection(r.fault_type, z1, z2, z0, zf);
  std::vector<std::string> lines;
  switch (r.fault_type) {
    case FaultType::three_phase:
      lines.push_back("I1 = E / (Z1 + Zf) = " + e + " / (" + bracketed(z1) + " + " +
                      bracketed(zf) + ") = " + e + " / " + intermediate(c.total) + " = " +
                      polar(r.fault_i1));
      lines.push_back("I2 = I0 = 0; Ia = I1 = " + polar(r.fault_ia));
      break;
    case FaultType::line_to_line:
      lines.push_back("I1 = E / (Z1 + Z2 + Zf) = " + e + " / (" + bracketed(z1) + " + " +
                      bracketed(z2) + " + " + bracketed(zf) + ") = " + e + " / " +
                      intermediate(c.total) + " = " + polar(r.fault_i1));
      lines.push_back("I2 = −I1 = " + polar(r.fault_i2) + "; I0 = 0");
      // With I2 = −I1 and I0 = 0, Ib is (a² − a)·I1, and a² − a = −j√3.
      lines.push_back("Ib = a²·I1 + a·I2 = −j√3·I1 = " + polar(r.fault_ib) + "; Ic = −Ib = " +
                      polar(r.fault_ic));
      break;
    case FaultType::double_line_to_ground: {
      // Three times the phase's zero-sequence current flows through Zf, hence 3·Zf in series with
      // Z0. For Z1 = Z2 = j0.2, Z0 = j0.1, Zf = 0 and E = 1, the numerator is j0.3, the
      // denominator −0.08 and I1 = −j3.75.
      const Wide z0f = Wide(z0) + 3.0L * Wide(zf);
      lines.push_back("I1 = E·(Z2 + Z0 + 3·Zf) / (Z1·Z2 + (Z1 + Z2)·(Z0 + 3·Zf)) = " + e + "·" +
                      intermediate(Wide(z2) + z0f) + " / " + intermediate(c.total) + " = " +
                      polar(r.fault_i1));
      lines.push_back("I2 = −E·(Z0 + 3·Zf) / (…) = " + polar(r.fault_i2) +
                      "; I0 = −E·Z2 / (…) = " + polar(r.fault_i0));
      lines.push_back("Ib = I0 + a²·I1 + a·I2 = " + polar(r.fault_ib) +
                      "; Ic = I0 + a·I1 + a²·I2 = " + polar(r.fault_ic));
      lines.push_back("In = 3·I0 = " + polar(r.fault_ground_current));
      break;
    }
    case FaultType::single_line_to_ground:
      // The three sequence currents are equal in this series connection, so I0 stands for them
      // all.
      lines.push_back("I0 = I1 = I2 = E / (Z1 + Z2 + Z0 + 3·Zf) = " + e + " / (" +
                      bracketed(z1) + " + " + bracketed(z2) + " + " + bracketed(z0) + " + 3·" +
                      bracketed(zf) + ") = " + e + " / " + intermediate(c.total) + " = " +
                      polar(r.fault_i0));
      lines.push_back("Ia = 3·I0 = " + polar(r.fault_ia) + "; Ib = " + polar(r.fault_ib) +
                      "; Ic = " + polar(r.fault_ic));
      break;
  }
  return lines;
}

}  // namespace kestro
