#pragma once
// Student's t distribution, for the confidence intervals of an experiment's means.
namespace kaldo {

// P(T <= t) for T of Student's t distribution with `degreesOfFreedom` (> 0) degrees of freedom.
double StudentTDistribution(double t, double degreesOfFreedom);

// The t with P(T <= t) = p (0 < p < 1): the two-sided 95 % interval of a mean of n values is
// mean ± StudentTQuantile(0.975, n - 1) × s / sqrt(n). Accurate to about 1e-12 relative.
double StudentTQuantile(double p, double degreesOfFreedom);

}  // namespace kaldo
