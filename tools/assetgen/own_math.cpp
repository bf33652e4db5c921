// Series on reduced arguments. Every step is an IEEE operation on doubles (the build forbids
// contraction into fused multiply-adds), so every compiler gives the same bits.
#include "tools/assetgen/own_math.h"

#include <cmath>
#include <limits>

namespace om {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// pi / 2 and ln 2 split into a head with trailing zero bits (its product with a small whole
// number is exact) and the rest.
constexpr double kHalfPiHead = 1.57079632673412561417e+00;
constexpr double kHalfPiTail = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kLn2Head = 6.93147180369123816490e-01;
constexpr double kLn2Tail = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;

// Taylor series on |r| <= pi / 4: the first omitted term is below 1e-16 of the result.
double SinSeries(double r) {
  const double z = r * r;
  double term = r, sum = r;
  for (int n = 2; n <= 16; n += 2) {
    term = -term * z / double(n * (n + 1));
    sum += term;
  }
  return sum;
}

double CosSeries(double r) {
  const double z = r * r;
  double term = 1, sum = 1;
  for (int n = 1; n <= 17; n += 2) {
    term = -term * z / double(n * (n + 1));
    sum += term;
  }
  return sum;
}

// x = k * pi / 2 + r with |r| about pi / 4 at most; the quadrant is k mod 4.
double Reduce(double x, int& quadrant) {
  const double k = std::floor(x * kTwoOverPi + 0.5);
  quadrant = static_cast<int>(k - 4 * std::floor(k / 4));
  return (x - k * kHalfPiHead) - k * kHalfPiTail;
}

}  // namespace

double Sin(double x) {
  if (!std::isfinite(x)) return kNaN;
  int q = 0;
  const double r = Reduce(x, q);
  switch (q) {
    case 0: return SinSeries(r);
    case 1: return CosSeries(r);
    case 2: return -SinSeries(r);
    default: return -CosSeries(r);
  }
}

double Cos(double x) {
  if (!std::isfinite(x)) return kNaN;
  int q = 0;
  const double r = Reduce(x, q);
  switch (q) {
    case 0: return CosSeries(r);
    case 1: return -SinSeries(r);
    case 2: return -CosSeries(r);
    default: return SinSeries(r);
  }
}

double Exp(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.7) return kInf;
  if (x < -745.2) return 0;
  // x = k ln 2 + r, |r| <= ln 2 / 2; e^r by its series to r^16.
  const double k = std::floor(x * kInvLn2 + 0.5);
  const double r = (x - k * kLn2Head) - k * kLn2Tail;
  double term = 1, sum = 1;
  for (int n = 1; n <= 16; ++n) {
    term = term * r / double(n);
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

double Log(double x) {
  if (std::isnan(x) || x < 0) return kNaN;
  if (x == 0) return -kInf;
  if (x == kInf) return x;
  // x = m 2^e with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh(s), s = (m - 1) / (m + 1).
  int e = 0;
  double m = std::frexp(x, &e);
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  const double s = (m - 1) / (m + 1), z = s * s;
  double power = s, sum = s;
  for (int n = 3; n <= 27; n += 2) {
    power *= z;
    sum += power / double(n);
  }
  return double(e) * kLn2Head + (double(e) * kLn2Tail + 2 * sum);
}

double Log2(double x) { return Log(x) * kInvLn2; }

double Pow(double x, double y) {
  if (y == 0) return 1;
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  if (y == std::floor(y) && std::fabs(y) <= 1024) {
    double base = y < 0 ? 1 / x : x, result = 1;
    for (long n = static_cast<long>(std::fabs(y)); n > 0; n >>= 1) {
      if (n & 1) result *= base;
      base *= base;
    }
    return result;
  }
  if (x < 0) return kNaN;
  if (x == 0) return y > 0 ? 0 : kInf;
  return Exp(y * Log(x));
}

double Atan(double x) {
  if (std::isnan(x)) return x;
  if (std::fabs(x) > 1) return (x > 0 ? kHalfPi : -kHalfPi) - Atan(1 / x);
  // |x| <= 1; atan x = 2 atan(x / (1 + sqrt(1 + x^2))) twice brings it under tan(pi / 16).
  const double h1 = x / (1 + std::sqrt(1 + x * x));
  const double t = h1 / (1 + std::sqrt(1 + h1 * h1));
  const double z = t * t;
  double power = t, sum = t;
  for (int n = 3; n <= 33; n += 2) {
    power *= -z;
    sum += power / double(n);
  }
  return 4 * sum;
}

double Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  if (x == 0 && y == 0) return std::signbit(x) ? (std::signbit(y) ? -2 * kHalfPi : 2 * kHalfPi) : y;
  if (std::fabs(y) > std::fabs(x)) return (y > 0 ? kHalfPi : -kHalfPi) - Atan(x / y);
  const double a = Atan(y / x);
  if (x > 0) return a;
  return y < 0 || (y == 0 && std::signbit(y)) ? a - 2 * kHalfPi : a + 2 * kHalfPi;
}

double Tanh(double x) {
  if (x > 20) return 1;
  if (x < -20) return -1;
  if (std::fabs(x) < 1e-4) return x - x * x * x / 3;
  const double e = Exp(2 * x);
  return (e - 1) / (e + 1);
}

double Hypot(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace om
