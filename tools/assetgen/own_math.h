// Sine, cosine, exponential, logarithm, power, arc tangent and hyperbolic tangent made only
// of additions, multiplications, divisions and square roots in double, which IEEE 754 fixes
// to the bit. The C library's versions (and a compiler folding them at build time with its own
// arithmetic) may differ in the last bit between compilers and systems; the asset pack must
// not. The float overloads work in double and round once. Accurate to a few units in the last
// place of a double over the ranges the generators use (|x| up to about 10^5 for Sin and Cos).
#pragma once

namespace om {

double Sin(double x);
double Cos(double x);
double Exp(double x);
double Log(double x);  // natural; NaN below 0, -infinity at 0
double Log2(double x);
double Pow(double x, double y);  // integral y by repeated squaring, so x may be negative
double Atan(double x);
double Atan2(double y, double x);
double Tanh(double x);
double Hypot(double x, double y);

inline float Sin(float x) { return float(Sin(double(x))); }
inline float Cos(float x) { return float(Cos(double(x))); }
inline float Exp(float x) { return float(Exp(double(x))); }
inline float Log(float x) { return float(Log(double(x))); }
inline float Pow(float x, float y) { return float(Pow(double(x), double(y))); }
inline float Atan2(float y, float x) { return float(Atan2(double(y), double(x))); }
inline float Hypot(float x, float y) { return float(Hypot(double(x), double(y))); }

}  // namespace om
