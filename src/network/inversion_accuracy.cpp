#include "network/inversion_accuracy.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_error.h"
#include "model/units.h"
#include "network/ungrounded_sections.h"

namespace kestro {

namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();

// An impedance the report can print with its modulus: finite parts below
// 2^127, so that the modulus (up to sqrt(2) times the larger part) is a
// number as well.
constexpr float kLargestPart = 0x1p127f;

bool is_printable(Complex z) {
  return std::fabs(z.re) < kLargestPart && std::fabs(z.im) < kLargestPart;
}

// Whether bus i has no zero-sequence connection at all: its row holds the
// admittance that the assembly gives such a bus and nothing else.
bool is_isolated(const WideMatrix& y, int i) {
  for (int j = 1; j <= y.order(); ++j) {
    const Wide v = y.at(i, j);
    const Wide want = j == i ? Wide(ISOLATED_BUS_ADMITTANCE) : Wide();
    if (v.re != want.re || v.im != want.im) return false;
  }
  return true;
}

// The buses whose impedances the inversion of `sequence` computed.  In the
// zero sequence the open-circuit impedance of an isolated bus, and every
// impedance of an ungrounded section, is a value set for them (the shifted
// diagonal of the elimination rounds the isolated bus's tiny conductance
// away, leaving 0 - j1.0E10 as intended); their rows and columns are
// apart from the rest, so the rest is checked on its own.
std::vector<int> inverted_buses(const CaseData& data, const WideMatrix& y, Sequence sequence) {
  std::vector<int> buses;
  const int n = data.bus_rows();
  if (sequence != Sequence::zero) {
    for (int b = 1; b <= n; ++b) buses.push_back(b);
    return buses;
  }
  const UngroundedSections sections = find_ungrounded_sections(data);
  for (int b = 1; b <= n; ++b) {
    if (sections.section[b] == 0 && !is_isolated(y, b)) buses.push_back(b);
  }
  return buses;
}

// Whether every entry of z over `buses` can be an impedance the report
// prints, and no driving-point impedance is zero.
bool holds_impedances(const SequenceMatrix& z, const std::vector<int>& buses) {
  for (const int i : buses) {
    for (const int j : buses) {
      if (!is_printable(z.at(i, j))) return false;
    }
    if (is_zero(z.at(i, i))) return false;
  }
  return true;
}

// Z and R over the buses checked, as double-precision parts in columns of
// their own so that the innermost loop of dZ = Z R runs along plain arrays,
// with the moduli |Z(a, a)| of the driving-point impedances.
struct SplitMatrices {
  std::size_t m;
  std::vector<double> z_re, z_im, r_re, r_im;
  std::vector<double> size;
};

// The parts of Z and their moduli; R is left to residual().
SplitMatrices split_impedances(const SequenceMatrix& z, const std::vector<int>& buses) {
  const std::size_t m = buses.size();
  SplitMatrices s{m, std::vector<double>(m * m), std::vector<double>(m * m),
                  std::vector<double>(m * m), std::vector<double>(m * m), std::vector<double>(m)};
  for (std::size_t b = 0; b < m; ++b) {
    for (std::size_t a = 0; a < m; ++a) {
      const Complex v = z.at(buses[a], buses[b]);
      s.z_re[b * m + a] = v.re;
      s.z_im[b * m + a] = v.im;
    }
  }
  for (std::size_t a = 0; a < m; ++a) s.size[a] = std::hypot(s.z_re[a * m + a], s.z_im[a * m + a]);
  return s;
}

// R = Y Z - I over `buses`, column by column, in extended precision: its
// entries are what is left of sums of terms as large as |Y| |Z|; each is
// then rounded to double into s.  Y is sparse: only its nonzero entries
// are visited, gathered once row by row.  Each R(a, b) is the sum, from
// zero, of the terms Y(a, c) Z(c, b) in the order of c, kept in registers
// while it is formed.
void residual(const WideMatrix& y, const SequenceMatrix& z, const std::vector<int>& buses,
              SplitMatrices& s) {
  const std::size_t m = buses.size();
  std::vector<std::size_t> start(m + 1, 0);
  std::vector<std::size_t> columns;
  std::vector<Wide> values;
  for (std::size_t a = 0; a < m; ++a) {
    for (std::size_t c = 0; c < m; ++c) {
      const Wide& v = y.at(buses[a], buses[c]);
      if (v.re != 0.0L || v.im != 0.0L) {
        columns.push_back(c);
        values.push_back(v);
      }
    }
    start[a + 1] = columns.size();
  }
  std::vector<Complex> zb(m);
  for (std::size_t b = 0; b < m; ++b) {
    for (std::size_t c = 0; c < m; ++c) zb[c] = z.at(buses[c], buses[b]);
    for (std::size_t a = 0; a < m; ++a) {
      Wide sum;
      for (std::size_t e = start[a]; e < start[a + 1]; ++e) {
        sum = sum + values[e] * Wide(zb[columns[e]]);
      }
      if (a == b) sum.re -= 1.0L;
      s.r_re[b * m + a] = static_cast<double>(sum.re);
      s.r_im[b * m + a] = static_cast<double>(sum.im);
    }
  }
}

// Z and R over `buses`, ready for the estimate.
SplitMatrices split_matrices(const WideMatrix& y, const SequenceMatrix& z,
                             const std::vector<int>& buses) {
  SplitMatrices s = split_impedances(z, buses);
  residual(y, z, buses, s);
  return s;
}

// worst := the larger of worst and e, a NaN counting as the worst of all.
void take_worst(double& worst, double e) {
  if (!(e <= worst)) worst = std::isnan(e) ? kInfinite : e;
}

// The largest |dZ(a, b)| / sqrt(|Z(a, a)| |Z(b, b)|) over column b of
// dZ = Z R.  A few digits of it are all the estimate needs, so double
// precision serves.  dz_re and dz_im are room for the column.
double column_relative_error(const SplitMatrices& s, std::size_t b, std::vector<double>& dz_re,
                             std::vector<double>& dz_im) {
  const std::size_t m = s.m;
  std::fill(dz_re.begin(), dz_re.end(), 0.0);
  std::fill(dz_im.begin(), dz_im.end(), 0.0);
  for (std::size_t c = 0; c < m; ++c) {
    const double rr = s.r_re[b * m + c];
    const double ri = s.r_im[b * m + c];
    if (rr == 0.0 && ri == 0.0) continue;
    const double* zr = &s.z_re[c * m];
    const double* zi = &s.z_im[c * m];
    for (std::size_t a = 0; a < m; ++a) {
      dz_re[a] += zr[a] * rr - zi[a] * ri;
      dz_im[a] += zr[a] * ri + zi[a] * rr;
    }
  }
  double worst = 0.0;
  for (std::size_t a = 0; a < m; ++a) {
    take_worst(worst, std::hypot(dz_re[a], dz_im[a]) / std::sqrt(s.size[a] * s.size[b]));
  }
  return worst;
}

// The largest |dZ(i, j)| / sqrt(|Z(i, i)| |Z(j, j)|) with dZ = Z R.
double largest_relative_error(const SplitMatrices& s) {
  double worst = 0.0;
  std::vector<double> dz_re(s.m), dz_im(s.m);
  for (std::size_t b = 0; b < s.m; ++b) take_worst(worst, column_relative_error(s, b, dz_re, dz_im));
  return worst;
}

// Upper bounds of the ratios of each column of dZ = Z R found without the
// product, in m^2 steps in place of m^3: bound[b] is at least every ratio
// |dZ(a, b)| / sqrt(|Z(a, a)| |Z(b, b)|) that column_relative_error works
// out for column b.
//   |dZ(a, b)| = |sum_c Z(a, c) R(c, b)| is at most sum_c |Z(a, c)| |R(c, b)|,
// and by Cauchy-Schwarz at most the norm of row a of Z times the norm of
// column b of R.  So the ratio is at most u(a) v(b), with u(a) =
// |Z(a, :)| / sqrt(|Z(a, a)|) and v(b) = |R(:, b)| / sqrt(|Z(b, b)|), and
// every ratio of column b at most max u times v(b).  The computed ratios
// take R rounded to double, as the bound does, and the same |Z(i, i)|;
// the roundings of their sums (fewer than 2m + 4 of relative size 2^-53
// each, on terms for which the same Cauchy-Schwarz bound holds) leave them
// above the exact ratio by less than a relative 1e-13, and the roundings of
// the bound are smaller still.  The norms are summed in extended
// precision, whose range holds the square of every double: nothing
// underflows or overflows on the way.  A non-finite R gives a bound that is
// infinite or not a number, which proves nothing.
std::vector<long double> column_error_bounds(const SplitMatrices& s) {
  const std::size_t m = s.m;
  std::vector<long double> row_sum(m, 0.0L);
  std::vector<long double> bound(m);
  for (std::size_t b = 0; b < m; ++b) {
    long double column_sum = 0.0L;
    for (std::size_t a = 0; a < m; ++a) {
      const long double zr = s.z_re[b * m + a];
      const long double zi = s.z_im[b * m + a];
      row_sum[a] += zr * zr + zi * zi;
      const long double rr = s.r_re[b * m + a];
      const long double ri = s.r_im[b * m + a];
      column_sum += rr * rr + ri * ri;
    }
    bound[b] = std::sqrt(column_sum / static_cast<long double>(s.size[b]));
  }
  long double largest_u = 0.0L;
  for (std::size_t a = 0; a < m; ++a) {
    const long double u = std::sqrt(row_sum[a] / static_cast<long double>(s.size[a]));
    if (!(u <= largest_u)) largest_u = u;
  }
  for (long double& v : bound) v *= largest_u;
  return bound;
}

// Upper-case ASCII names of the sequences, as the matrix listing heads them.
std::string_view sequence_name(Sequence s) {
  switch (s) {
    case Sequence::zero:
      return "HOMOPOLAR";
    case Sequence::positive:
      return "DIRECTA";
    case Sequence::negative:
      return "INVERSA";
  }
  return "";
}

// "1.2E-03", the estimate as the message shows it.
std::string shown_error(double error) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1E", error);
  return text;
}

// The two lines that say how far off one sequence's matrix is.
struct InexactLines {
  std::string what;
  std::string how_much;
};

InexactLines inexact_lines(Sequence s, double error) {
  InexactLines l;
  l.what = "LA MATRIZ DE ADMITANCIA NODAL " + std::string(sequence_name(s)) +
           " NO SE INVIERTE CON EXACTITUD";
  if (std::isfinite(error)) {
    l.how_much = "ERROR RELATIVO ESTIMADO " + shown_error(error) + ", SE ADMITE HASTA " +
                 shown_error(MAX_INVERSION_ERROR);
  } else {
    l.how_much = "LA INVERSION DA VALORES NO FINITOS O UNA IMPEDANCIA DE THEVENIN NULA";
  }
  return l;
}

const Layout kFurtherDetail("(5X,A)");

void write_further_detail(RecordIo& io, std::string_view text) {
  io.write(UNIT_SCREEN, kFurtherDetail, {out(text)});
  io.write(UNIT_REPORT, kFurtherDetail, {out(text)});
}

constexpr std::string_view kAdvice[] = {
    "LA SIMPLE PRECISION NO DA LAS CIFRAS QUE EL INFORME IMPRIME: JUNTE EN UNA",
    "BARRA LOS EXTREMOS DE CADA IMPEDANCIA MUY PEQUENA (O QUITELA), O REVISE LAS",
    "REACTANCIAS QUE SE ANULAN ENTRE SI; EN DOBLE PRECISION LO CALCULA EL ESTUDIO",
    "POR LOTES CON --sparse (kestro --faults ARCHIVO --sparse CASO)",
};

// The same in the one line of a refusal.
constexpr std::string_view kShortAdvice =
    "JUNTE EN UNA BARRA LOS EXTREMOS DE CADA IMPEDANCIA MUY PEQUENA O QUITELA";

}  // namespace

double estimated_inversion_error(const CaseData& data, Sequence sequence) {
  const WideMatrix y = wide_admittance_matrix(data, sequence);
  const SequenceMatrix& z = sequence_matrix(data, sequence);
  const std::vector<int> buses = inverted_buses(data, y, sequence);
  if (!holds_impedances(z, buses)) return kInfinite;
  return largest_relative_error(split_matrices(y, z, buses));
}

std::optional<double> inversion_error_beyond_limit(const CaseData& data, Sequence sequence) {
  const WideMatrix y = wide_admittance_matrix(data, sequence);
  const SequenceMatrix& z = sequence_matrix(data, sequence);
  const std::vector<int> buses = inverted_buses(data, y, sequence);
  if (!holds_impedances(z, buses)) return kInfinite;
  const SplitMatrices s = split_matrices(y, z, buses);
  // A column whose bound is within half the limit holds no ratio above
  // the limit (the roundings of the bound and of the ratios, below a
  // relative 1e-13, are far behind); the others are worked out as the
  // estimate works them out, to the same bits.  The largest ratio exceeds
  // the limit exactly when one of theirs does.
  const std::vector<long double> bound = column_error_bounds(s);
  std::vector<double> dz_re(s.m), dz_im(s.m);
  for (std::size_t b = 0; b < s.m; ++b) {
    if (bound[b] <= 0.5L * MAX_INVERSION_ERROR) continue;
    if (!(column_relative_error(s, b, dz_re, dz_im) <= MAX_INVERSION_ERROR)) {
      return largest_relative_error(s);
    }
  }
  return std::nullopt;
}

std::optional<Refusal> check_inversion_accuracy(RecordIo& io, const CaseData& data) {
  // In the order the inversions are made.
  std::optional<Refusal> refusal;
  for (const Sequence s : {Sequence::positive, Sequence::negative, Sequence::zero}) {
    const std::optional<double> excess = inversion_error_beyond_limit(data, s);
    if (!excess) continue;
    const double error = *excess;
    const InexactLines lines = inexact_lines(s, error);
    if (!refusal) {
      write_data_error(io, lines.what);
      refusal = Refusal{Refusal::Reason::kInexactNetwork,
                        lines.what + ": " + lines.how_much + "; " + std::string(kShortAdvice)};
    } else {
      write_further_detail(io, lines.what);
    }
    write_further_detail(io, lines.how_much);
  }
  if (refusal) {
    for (const std::string_view line : kAdvice) write_further_detail(io, line);
  }
  return refusal;
}

std::optional<Refusal> inexact_network(const CaseData& data) {
  for (const Sequence s : {Sequence::positive, Sequence::negative, Sequence::zero}) {
    const std::optional<double> excess = inversion_error_beyond_limit(data, s);
    if (!excess) continue;
    const InexactLines lines = inexact_lines(s, *excess);
    return Refusal{Refusal::Reason::kInexactNetwork,
                   lines.what + ": " + lines.how_much + "; " + std::string(kShortAdvice)};
  }
  return std::nullopt;
}

}  // namespace kestro
