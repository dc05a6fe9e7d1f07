#include "network/factorised_network.h"

#include <Eigen/SparseCore>
#include <Eigen/SparseLU>

#include <cstdint>
#include <numeric>

#include "network/invert_matrix.h"
#include "network/sparse_assembly.h"

namespace kestro {

namespace {

using SparseMatrix = Eigen::SparseMatrix<std::complex<double>, Eigen::ColMajor, int>;
using Triplet = Eigen::Triplet<std::complex<double>, int>;
using LU = Eigen::SparseLU<SparseMatrix, Eigen::COLAMDOrdering<int>>;

int index_of(Sequence s) { return static_cast<int>(s); }

// Collects the entries of the three matrices, by sequence, as triplets
// counted from 0.
class TripletSink : public AdmittanceSink {
 public:
  std::vector<Triplet> entries[3];

  void add(Sequence s, std::int32_t i, std::int32_t j, Admittance y) override {
    entries[index_of(s)].emplace_back(i - 1, j - 1, y);
  }
};

// The zero-sequence sections: buses joined by zero-sequence series branches
// (lines, transformers grounded on both sides), and whether any bus of each
// has a path to ground (a grounded-wye generator, the grounded-wye side of
// a transformer facing a delta, an earthing transformer, the zero-sequence
// susceptance of a line).  section[n] names a bus of n's section.
struct ZeroSequenceSections {
  std::vector<int> section;
  std::vector<char> grounded;  // by the bus that names a section

  int find(int n) {
    while (section[n] != n) {
      section[n] = section[section[n]];
      n = section[n];
    }
    return n;
  }
  void join(int a, int b) {
    a = find(a);
    b = find(b);
    if (a == b) return;
    section[b] = a;
    grounded[a] = static_cast<char>(grounded[a] | grounded[b]);
  }
};

ZeroSequenceSections zero_sequence_sections(const CaseData& data) {
  const int n = data.bus_rows();
  ZeroSequenceSections z{std::vector<int>(static_cast<std::size_t>(n) + 1),
                         std::vector<char>(static_cast<std::size_t>(n) + 1, 0)};
  std::iota(z.section.begin(), z.section.end(), 0);
  const auto is_bus = [n](std::int32_t b) { return b >= 1 && b <= n; };
  for (const int k : data.generator_range()) {
    if (data.conn_from[k] == GROUNDED_WYE && is_bus(data.from_bus[k])) {
      z.grounded[data.from_bus[k]] = 1;
    }
  }
  for (int i = 1; i <= data.earthing_rows(); ++i) {
    if (is_bus(data.earthing_bus[i])) z.grounded[data.earthing_bus[i]] = 1;
  }
  for (const int k : data.line_range()) {
    if (data.b0[k] == 0.0f) continue;
    if (is_bus(data.from_bus[k])) z.grounded[data.from_bus[k]] = 1;
    if (is_bus(data.to_bus[k])) z.grounded[data.to_bus[k]] = 1;
  }
  for (const int k : data.transformer_range()) {
    const ConnectionCode& from = data.conn_from[k];
    const ConnectionCode& to = data.conn_to[k];
    if (from == GROUNDED_WYE && to == GROUNDED_WYE) continue;
    if (from == GROUNDED_WYE && !(to == ISOLATED_WYE) && is_bus(data.from_bus[k])) {
      z.grounded[data.from_bus[k]] = 1;
    }
    if (to == GROUNDED_WYE && !(from == ISOLATED_WYE) && is_bus(data.to_bus[k])) {
      z.grounded[data.to_bus[k]] = 1;
    }
  }
  const auto join = [&](int k) {
    if (is_bus(data.from_bus[k]) && is_bus(data.to_bus[k])) z.join(data.from_bus[k], data.to_bus[k]);
  };
  for (const int k : data.line_range()) join(k);
  for (const int k : data.transformer_range()) {
    if (data.conn_from[k] == GROUNDED_WYE && data.conn_to[k] == GROUNDED_WYE) join(k);
  }
  for (int b = 1; b <= n; ++b) z.find(b);
  return z;
}

// The impedance of a floating section: the one the dense inversion gives a
// bus with no zero-sequence connection (0 - j1.0E10), so that both paths
// print the same open circuit.
std::complex<double> open_circuit() {
  Complex z = ISOLATED_BUS_ADMITTANCE;
  invert_matrix(&z, 1, 1);
  return {z.re, z.im};
}

}  // namespace

struct FactorisedNetwork::Factors {
  int order = 0;
  LU lu[3];
  // By bus, for the zero sequence: the section it floats with, or 0 for a
  // bus with a path to ground.
  std::vector<int> floating;
};

FactorisedNetwork::FactorisedNetwork() : factors_(std::make_unique<Factors>()) {}
FactorisedNetwork::~FactorisedNetwork() = default;

int FactorisedNetwork::order() const { return factors_->order; }

SingularNetworks FactorisedNetwork::factorise(const CaseData& data) {
  Factors& f = *factors_;
  const int n = data.bus_rows();
  f.order = n;
  TripletSink sink;
  for (auto& e : sink.entries) e.reserve(static_cast<std::size_t>(data.element_rows()) * 4);
  add_element_admittances(sink, data);

  // A floating bus keeps a unit diagonal and nothing else, so that the
  // rest of the zero-sequence network is factorised on its own.
  ZeroSequenceSections sections = zero_sequence_sections(data);
  f.floating.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int b = 1; b <= n; ++b) {
    const int s = sections.section[b];
    if (sections.grounded[s] == 0) f.floating[b] = s;
  }
  std::vector<Triplet>& zero = sink.entries[index_of(Sequence::zero)];
  std::erase_if(zero, [&](const Triplet& t) {
    return f.floating[t.row() + 1] != 0 || f.floating[t.col() + 1] != 0;
  });
  for (int b = 1; b <= n; ++b) {
    if (f.floating[b] != 0) zero.emplace_back(b - 1, b - 1, 1.0);
  }

  bool singular[3] = {};
  for (int s = 0; s < 3; ++s) {
    SparseMatrix m(n, n);
    m.setFromTriplets(sink.entries[s].begin(), sink.entries[s].end());
    m.makeCompressed();
    f.lu[s].analyzePattern(m);
    f.lu[s].factorize(m);
    singular[s] = f.lu[s].info() != Eigen::Success;
  }
  return SingularNetworks{singular[index_of(Sequence::positive)],
                          singular[index_of(Sequence::negative)],
                          singular[index_of(Sequence::zero)]};
}

void FactorisedNetwork::impedance_column(Sequence s, int k,
                                         std::vector<std::complex<double>>& z) const {
  const Factors& f = *factors_;
  const int n = f.order;
  z.assign(static_cast<std::size_t>(n) + 1, 0.0);
  if (s == Sequence::zero && f.floating[k] != 0) {
    const std::complex<double> open = open_circuit();
    for (int b = 1; b <= n; ++b) {
      if (f.floating[b] == f.floating[k]) z[b] = open;
    }
    return;
  }
  Eigen::VectorXcd unit = Eigen::VectorXcd::Zero(n);
  unit[k - 1] = 1.0;
  const Eigen::VectorXcd x = f.lu[index_of(s)].solve(unit);
  for (int b = 1; b <= n; ++b) {
    // A floating bus takes nothing of a current injected elsewhere.
    if (s == Sequence::zero && f.floating[b] != 0) continue;
    z[b] = x[b - 1];
  }
}

}  // namespace kestro
