// A second-order filter section (RBJ cookbook forms), the building block of
// the bank's equalisers, high-passes and models.
#pragma once

#include <cmath>

namespace mk {

// The coefficients are already divided by a0. z1 and z2 carry the filter's memory between samples,
// so each signal needs its own instance, fed in order.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double z1 = 0, z2 = 0;

  double run(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }

  static Biquad peaking(double hz, double gain_db, double q, int rate) {
    // Over 40, not 20, as numerator and denominator each supply half the gain: 6 dB makes a about
    // 1.41 and the gain at hz about 2.
    const double a = std::pow(10.0, gain_db / 40), w = 2 * M_PI * hz / rate;
    const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha / a;
    return {(1 + alpha * a) / a0, -2 * c / a0, (1 - alpha * a) / a0, -2 * c / a0,
            (1 - alpha / a) / a0};
  }
  static Biquad high_pass(double hz, int rate, double q = M_SQRT1_2) {
    const double w = 2 * M_PI * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    const double a0 = 1 + alpha;
    return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
  }
  static Biquad low_pass(double hz, int rate, double q = M_SQRT1_2) {
    const double w = 2 * M_PI * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    const double a0 = 1 + alpha;
    // Numerator and denominator both sum to 2 (1 - c) / a0, so a constant input settles at gain 1.
    return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
  }
};

}  // namespace mk
