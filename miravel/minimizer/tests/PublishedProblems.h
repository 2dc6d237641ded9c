#pragma once

#include <functional>
#include <string>
#include <vector>

namespace MIRAVEL::minimizer::test {

/// A published least-squares test problem: F(x) = sum of the squares of m residuals.
struct PublishedProblem {
    std::string name;
    int n;
    int m;
    std::vector<double> start;
    std::function<void(const double* x, double* residuals)> residuals;

    double sumOfSquares(const double* x) const;
};

/// Problems of Moré, Garbow and Hillstrom, "Testing unconstrained optimization software",
/// ACM TOMS 7 (1981), with their standard start points, and NIST StRD Misra1a (start 1).
const PublishedProblem& publishedProblem(const std::string& name);

} // namespace MIRAVEL::minimizer::test
