// --zf as engineers write a fault impedance: R+jX in its forms, with a
// decimal point or comma, or R,X with decimal points; a value that reads
// two ways is refused with both readings.
#include <gtest/gtest.h>

#include <string>

#include "app/fault_impedance_option.h"

namespace kestro::testing {
namespace {

struct ZfRow {
  const char* written;
  const char* r;      // "" when refused
  const char* x;
  const char* error;  // part of the refusal
};

TEST(FaultImpedanceOption, ReadsTheFormsEngineersWrite) {
  const ZfRow rows[] = {
      {"0+j0.05", "0", "0.05", ""},
      {"0,02+j0,05", "0.02", "0.05", ""},
      {"0.02-j0.05", "0.02", "-0.05", ""},
      {"j0.1", "0", "0.1", ""},
      {"-j0.1", "0", "-0.1", ""},
      {"0.1+0.2j", "0.1", "0.2", ""},
      {"1e-3+j2E-2", "1e-3", "2E-2", ""},
      {"0,0.05", "0", "0.05", ""},
      {"0.01,-0.5", "0.01", "-0.5", ""},
      {"0,0", "0", "0", ""},  // zero reads the same both ways
      {"0,5", "", "", "se lee de dos maneras: R = 0 y X = 5 pu, o el n\xC3\xBAmero 0.5 con coma decimal"},
      {"0,05", "", "", "se lee de dos maneras"},
      {"1", "", "", "se espera R,X"},
      {"0.1+0.2", "", "", "se espera R,X"},
      {"0.1+j", "", "", "no es un n\xC3\xBAmero"},
      {"-0.02+j0.43", "", "", "negativa"},
      {"x,0", "", "", "'x' no es un n\xC3\xBAmero"},
  };
  for (const ZfRow& row : rows) {
    SCOPED_TRACE(row.written);
    const ZfReading z = read_zf(row.written);
    if (std::string_view(row.error).empty()) {
      EXPECT_EQ(z.error, "");
      EXPECT_EQ(z.r, row.r);
      EXPECT_EQ(z.x, row.x);
    } else {
      EXPECT_NE(z.error.find(row.error), std::string::npos) << z.error;
    }
  }
}

}  // namespace
}  // namespace kestro::testing
