// The generators' own maths against the C library over the ranges they use: the results must
// agree to a few units in the last place, in every quadrant and at the special points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/assetgen/own_math.h"

namespace {

// The tolerance is absolute up to |want| = 1 and relative above it: 4e-16 near zero, but about
// 2e-14 for a result of 49. A NaN on either side fails.
void ExpectClose(double got, double want, const char* what, double x) {
  const double scale = std::fabs(want) > 1 ? std::fabs(want) : 1;
  EXPECT_NEAR(got, want, 4e-16 * scale) << what << "(" << x << ")";
}

TEST(OwnMath, AgreesWithTheCLibrary) {
  for (int i = -4000; i <= 4000; ++i) {
    const double x = i * 0.0123456789;  // -49 .. 49, every quadrant many times
    ExpectClose(om::Sin(x), std::sin(x), "Sin", x);
    ExpectClose(om::Cos(x), std::cos(x), "Cos", x);
    ExpectClose(om::Atan(x), std::atan(x), "Atan", x);
    ExpectClose(om::Tanh(x * 0.1), std::tanh(x * 0.1), "Tanh", x * 0.1);
    // Stays inside the range of double, as exp overflows just above 709, so the ratio below is
    // finite and its bound is relative at both ends.
    const double e = x * 14.0;  // -690 .. 690
    EXPECT_NEAR(om::Exp(e) / std::exp(e), 1.0, 1e-15) << "Exp(" << e << ")";
    if (x > 0) {
      ExpectClose(om::Log(x), std::log(x), "Log", x);
      ExpectClose(om::Log(1 / x), std::log(1 / x), "Log", 1 / x);
      EXPECT_NEAR(om::Pow(x, 2.4) / std::pow(x, 2.4), 1.0, 1e-14) << "Pow(" << x << ", 2.4)";
    }
  }
  // Nearly 16,000 turns from zero, where a small error in reducing the angle is multiplied by the
  // number of turns.
  ExpectClose(om::Sin(1e5 + 0.3), std::sin(1e5 + 0.3), "Sin", 1e5 + 0.3);
}

TEST(OwnMath, SpecialPointsAndQuadrants) {
  const double pi = 3.14159265358979323846, nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double y, x, want;
  } atan2[] = {{1, 1, pi / 4},        {1, -1, 3 * pi / 4}, {-1, -1, -3 * pi / 4}, {-1, 1, -pi / 4},
               {0, -1, pi},           {-0.0, -1, -pi},     {2, 0, pi / 2},        {-2, 0, -pi / 2},
               {0.1, -3, std::atan2(0.1, -3)}};
  // The two rows with y zero and x = -1 differ only in the sign of that zero, which must choose
  // between pi and -pi.
  for (const auto& a : atan2) ExpectClose(om::Atan2(a.y, a.x), a.want, "Atan2 y", a.y);
  EXPECT_EQ(om::Pow(-2.0, 3.0), -8.0);  // integral powers of negative numbers
  EXPECT_EQ(om::Pow(-0.5, 2.0), 0.25);
  EXPECT_EQ(om::Pow(2.0, -2.0), 0.25);
  EXPECT_EQ(om::Pow(0.0, 1.6), 0.0);
  EXPECT_EQ(om::Pow(7.0, 0.0), 1.0);
  EXPECT_TRUE(std::isnan(om::Pow(-2.0, 0.5)));
  EXPECT_TRUE(std::isnan(om::Log(-1.0)));
  EXPECT_TRUE(std::isnan(om::Sin(nan)));
  EXPECT_EQ(om::Log(0.0), -std::numeric_limits<double>::infinity());
  // e^-800 is about 1e-347, below the smallest subnormal double, so exactly zero is expected.
  EXPECT_EQ(om::Exp(-800.0), 0.0);
  EXPECT_EQ(om::Exp(0.0), 1.0);
  EXPECT_EQ(om::Sin(0.0), 0.0);
  // 1 - tanh(30) is about 2e-26, far less than the spacing of doubles near 1.
  EXPECT_EQ(om::Tanh(30.0), 1.0);
  EXPECT_NEAR(om::Log2(1024.0), 10.0, 1e-14);
  EXPECT_EQ(om::Hypot(3.0f, 4.0f), 5.0f);
}

}  // namespace
