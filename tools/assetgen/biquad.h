// biquad: one second-order IIR section in direct form I, for the instrument synthesis and the
// song's measurements. Coefficients are normalised by a0 (a0 = 1). The RBJ designs take the
// corner or centre in Hz at the section's rate and may be recomputed per sample for sweeps.
#pragma once

#include <cmath>

#include "tools/assetgen/own_math.h"

class Biquad {
 public:
  explicit Biquad(double rate = 44100.0) : rate_(rate) {}

  void Set(double b0, double b1, double b2, double a1, double a2) {
    b0_ = b0;
    b1_ = b1;
    b2_ = b2;
    a1_ = a1;
    a2_ = a2;
  }
  void BandPass(double hz, double q) {
    const double w = kTwoPi * hz / rate_, alpha = om::Sin(w) / (2.0 * q), a0 = 1.0 + alpha;
    Set(alpha / a0, 0.0, -alpha / a0, -2.0 * om::Cos(w) / a0, (1.0 - alpha) / a0);
  }
  void HighPass(double hz, double q) {
    const double w = kTwoPi * hz / rate_, alpha = om::Sin(w) / (2.0 * q), c = om::Cos(w);
    const double a0 = 1.0 + alpha;
    Set((1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0);
  }
  void LowPass(double hz, double q) {
    const double w = kTwoPi * hz / rate_, alpha = om::Sin(w) / (2.0 * q), c = om::Cos(w);
    const double a0 = 1.0 + alpha;
    Set((1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0);
  }
  double Run(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  static constexpr double kTwoPi = 6.283185307179586;
  double rate_;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};
