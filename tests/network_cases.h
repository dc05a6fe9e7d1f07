// Small networks for the tests of the network stage, built in code: lines,
// transformers and generators are given in any order and land in the
// element table in the order the case file would hold them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/case_data.h"

namespace kestro::testing {

inline Complex cx(float re, float im) { return Complex{re, im}; }

class NetworkCase {
 public:
  NetworkCase& buses(int n) {
    bus_count_ = n;
    return *this;
  }
  NetworkCase& line(std::string from, std::string to, Complex z0, Complex z1) {
    lines_.push_back({std::move(from), std::move(to), "", "", z0, z1, z1});
    return *this;
  }
  NetworkCase& transformer(std::string from, std::string to, std::string conn_from,
                           std::string conn_to, Complex z0, Complex z1) {
    transformers_.push_back({std::move(from), std::move(to), std::move(conn_from),
                             std::move(conn_to), z0, z1, Complex{0, 0}});
    return *this;
  }
  NetworkCase& generator(std::string bus, std::string conn, Complex z0, Complex z1, Complex z2,
                         std::string to = "NEUTRO") {
    generators_.push_back({std::move(bus), std::move(to), std::move(conn), "", z0, z1, z2});
    return *this;
  }

  // A zero-filled workspace holding the case, as the case stage leaves it.
  std::unique_ptr<CaseData> build() const {
    auto data = std::make_unique<CaseData>();
    data->bus_count = bus_count_;
    data->line_count = static_cast<int>(lines_.size());
    data->transformer_count = static_cast<int>(transformers_.size());
    data->generator_count = static_cast<int>(generators_.size());
    data->prefault_voltage = 1.0f;
    data->data_ok.assign("SI");
    int k = 0;
    for (const auto* group : {&lines_, &transformers_, &generators_}) {
      for (const Element& e : *group) {
        ++k;
        data->from_name[k].assign(e.from);
        data->to_name[k].assign(e.to);
        if (group != &lines_) data->conn_from[k].assign(e.conn_from);
        if (group == &transformers_) data->conn_to[k].assign(e.conn_to);
        data->z0[k] = e.z0;
        data->z1[k] = e.z1;
        data->z2[k] = e.z2;
      }
    }
    return data;
  }

 private:
  struct Element {
    std::string from, to, conn_from, conn_to;
    Complex z0, z1, z2;
  };
  int bus_count_ = 0;
  std::vector<Element> lines_, transformers_, generators_;
};

// The three-bus example case: a line BARRA2-BARRA3, a delta / grounded-wye
// transformer BARRA1-BARRA2 and a grounded-wye generator at BARRA1.
inline NetworkCase example_case() {
  NetworkCase c;
  c.buses(3)
      .line("BARRA2", "BARRA3", cx(0.06f, 0.45f), cx(0.02f, 0.15f))
      .transformer("BARRA1", "BARRA2", "D ", "YN", cx(0.0f, 0.11f), cx(0.0f, 0.08f))
      .generator("BARRA1", "YN", cx(0.0f, 0.11f), cx(0.0f, 0.2f), cx(0.0f, 0.15f));
  return c;
}

}  // namespace kestro::testing
