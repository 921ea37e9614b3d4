#include "simulation/StudentT.h"

#include <cmath>
#include <limits>

namespace kaldo {

namespace {

// The continued fraction of the regularized incomplete beta function I_x(a, b), evaluated by the
// modified Lentz method; it converges quickly for x < (a + 1) / (a + b + 2).
double BetaFraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  constexpr double kEpsilon = 1e-16;
  constexpr int kMaxTerms = 10000;
  const double qab = a + b, qap = a + 1, qam = a - 1;
  double c = 1;
  double d = 1 - qab * x / qap;
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= kMaxTerms; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < kEpsilon) break;
  }
  return h;
}

// I_x(a, b), 0 <= x <= 1.
double RegularizedIncompleteBeta(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) +
                                b * std::log1p(-x));
  if (x < (a + 1) / (a + b + 2)) return front * BetaFraction(a, b, x) / a;
  return 1 - front * BetaFraction(b, a, 1 - x) / b;
}

}  // namespace

double StudentTDistribution(double t, double degreesOfFreedom) {
  const double v = degreesOfFreedom;
  // P(|T| > |t|) = I_{v / (v + t^2)}(v / 2, 1 / 2).
  const double tail = 0.5 * RegularizedIncompleteBeta(v / 2, 0.5, v / (v + t * t));
  return t >= 0 ? 1 - tail : tail;
}

double StudentTQuantile(double p, double degreesOfFreedom) {
  if (!(p > 0 && p < 1) || !(degreesOfFreedom > 0)) return std::numeric_limits<double>::quiet_NaN();
  if (p < 0.5) return -StudentTQuantile(1 - p, degreesOfFreedom);
  if (p == 0.5) return 0;
  // The distribution is increasing in t: bisection on a bracket, then it cannot fail to converge.
  // The upper tail 1 - p is compared with the tail itself, so p close to 1 keeps its digits.
  const double tail = 1 - p;
  const auto upperTail = [&](double t) {
    const double v = degreesOfFreedom;
    return 0.5 * RegularizedIncompleteBeta(v / 2, 0.5, v / (v + t * t));
  };
  double low = 0, high = 1;
  while (upperTail(high) > tail && high < 1e300) high *= 2;
  for (int i = 0; i < 2000 && high - low > 1e-15 * high; ++i) {
    const double middle = 0.5 * (low + high);
    if (upperTail(middle) > tail) low = middle;
    else high = middle;
  }
  return 0.5 * (low + high);
}

}  // namespace kaldo
