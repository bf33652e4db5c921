// Trunc and RoundNearest against their definitions: ties, the edges of the 32-bit range,
// infinities and NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/numeric.h"

namespace {

// The definitions, written out: toward zero / to nearest with ties to even, and -2^31 for
// anything without a 32-bit result.
int32_t TruncByDefinition(double v) {
  const double t = std::trunc(v);
  return (t >= -2147483648.0 && t <= 2147483647.0) ? int32_t(t) : INT32_MIN;
}

int32_t RoundNearestByDefinition(double v) {
  double r = std::floor(v);
  const double rest = v - r;  // exact for every value below 2^52
  if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  return (r >= -2147483648.0 && r <= 2147483647.0) ? int32_t(r) : INT32_MIN;
}

}  // namespace

TEST(Numeric, ConversionsMatchTheirDefinitions) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,         -0.0,          0.5,           1.5,           2.5,
                           -0.5,        -1.5,          -2.5,          0.49999999999999994,
                           1e-300,      -1e-300,       255.5,         256.5,         -255.5,
                           3.7,         -3.7,          1e9 + 0.5,     2147483646.5,  2147483647.0,
                           2147483647.4, 2147483647.5, 2147483648.0,  2147483648.9,  -2147483648.0,
                           -2147483648.4, -2147483648.5, -2147483648.6, -2147483649.0,
                           -2147483648.9, 1e300,       -1e300,        inf,           -inf};
  for (double v : values) {
    EXPECT_EQ(Trunc(v), TruncByDefinition(v)) << v;
    EXPECT_EQ(RoundNearest(v), RoundNearestByDefinition(v)) << v;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Trunc(nan), INT32_MIN);
  EXPECT_EQ(RoundNearest(nan), INT32_MIN);
}

TEST(Numeric, FloatArgumentsConvertAsTheirDoubleValue) {
  for (float f : {0.5f, 1.5f, -2.5f, 16777215.5f / 2, 3e9f, -3e9f, 1e-40f}) {
    EXPECT_EQ(Trunc(f), TruncByDefinition(f)) << f;
    EXPECT_EQ(RoundNearest(f), RoundNearestByDefinition(f)) << f;
  }
}
