/*
 * Holds a table of least-squares test problems, each with its parameter count, value count, start
 * point and residual function. The table is built on the first lookup and then shared, and callers
 * get references into it. Residuals are written raw and signed; squaring and summing them is a
 * separate step.
 */
#include "PublishedProblems.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>

namespace MIRAVEL::minimizer::test {

// Returns the plain sum, without a factor of one half or a root. For Rosenbrock at its start the
// residuals are -4.4 and 2.2, so the result is 19.36 + 4.84 = 24.2. The residual function must
// fill exactly m values, as the buffer has no spare room.
double PublishedProblem::sumOfSquares(const double* x) const
{
    std::vector<double> r(m);
    residuals(x, r.data());
    double sum = 0;
    for (double v : r)
        sum += v * v;
    return sum;
}

namespace {

std::map<std::string, PublishedProblem> makeProblems()
{
    std::map<std::string, PublishedProblem> problems;
    // The key is copied from the name before the problem is moved into the map, because a pair
    // builds its first member first. A repeated name would leave the earlier entry in place.
    auto add = [&](PublishedProblem p) { problems.emplace(p.name, std::move(p)); };

    add({ "Rosenbrock", 2, 2, { -1.2, 1.0 }, [](const double* x, double* f) {
             f[0] = 10 * (x[1] - x[0] * x[0]);
             f[1] = 1 - x[0];
         } });
    add({ "FreudensteinRoth", 2, 2, { 0.5, -2.0 }, [](const double* x, double* f) {
             f[0] = -13 + x[0] + ((5 - x[1]) * x[1] - 2) * x[1];
             f[1] = -29 + x[0] + ((x[1] + 1) * x[1] - 14) * x[1];
         } });
    // All three residuals vanish at (3, 0.5); the first is 1.5 - 3 * 0.5.
    add({ "Beale", 2, 3, { 1.0, 1.0 }, [](const double* x, double* f) {
             const double y[] = { 1.5, 2.25, 2.625 };
             for (int i = 0; i < 3; ++i)
                 f[i] = y[i] - x[0] * (1 - std::pow(x[1], i + 1));
         } });
    // The residuals cannot all reach zero: the first needs two exponentials that add up to 4, the
    // second needs their squares to add up to 6, but such squares add up to at least 8. A test
    // must therefore expect a positive minimum.
    add({ "JennrichSampson", 2, 10, { 0.3, 0.4 }, [](const double* x, double* f) {
             for (int i = 1; i <= 10; ++i)
                 f[i - 1] = 2 + 2 * i - (std::exp(i * x[0]) + std::exp(i * x[1]));
         } });
    add({ "HelicalValley", 3, 3, { -1.0, 0.0, 0.0 }, [](const double* x, double* f) {
             double theta = std::atan(x[1] / x[0]) / (2 * std::numbers::pi);
             // atan covers half a turn only, so points with negative x0 need the other half added.
             // At the start (-1, 0, 0) theta becomes 0.5 and the first residual is 10 * (0 - 5) =
             // -50.
             if (x[0] < 0)
                 theta += 0.5;
             f[0] = 10 * (x[2] - 10 * theta);
             f[1] = 10 * (std::sqrt(x[0] * x[0] + x[1] * x[1]) - 1);
             f[2] = x[2];
         } });
    add({ "Bard", 3, 15, { 1.0, 1.0, 1.0 }, [](const double* x, double* f) {
             const double y[] = { 0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39, 0.37, 0.58, 0.73,
                 0.96, 1.34, 2.10, 4.39 };
             for (int i = 1; i <= 15; ++i) {
                 // w rises to 8 in the middle of the data and falls again: i = 1 gives u = 1, v =
                 // 15, w = 1.
                 const double u = i, v = 16 - i, w = std::min(u, v);
                 f[i - 1] = y[i - 1] - (x[0] + u / (v * x[1] + w * x[2]));
             }
         } });
    // Besides (1, 10, 1), all points with x0 = x1 and x2 = 0 give zero residuals, so a low cost
    // does not identify one parameter vector.
    add({ "Box3D", 3, 10, { 0.0, 10.0, 20.0 }, [](const double* x, double* f) {
             for (int i = 1; i <= 10; ++i) {
                 const double t = 0.1 * i;
                 f[i - 1] = std::exp(-t * x[0]) - std::exp(-t * x[1])
                     - x[2] * (std::exp(-t) - std::exp(-10 * t));
             }
         } });
    // The last two residuals are squares that vanish at the solution, the origin, together with
    // their derivatives. The Jacobian loses rank there, which slows Gauss-Newton style steps.
    add({ "PowellSingular", 4, 4, { 3.0, -1.0, 0.0, 1.0 }, [](const double* x, double* f) {
             f[0] = x[0] + 10 * x[1];
             f[1] = std::sqrt(5.0) * (x[2] - x[3]);
             f[2] = (x[1] - 2 * x[2]) * (x[1] - 2 * x[2]);
             f[3] = std::sqrt(10.0) * (x[0] - x[3]) * (x[0] - x[3]);
         } });
    add({ "Wood", 4, 6, { -3.0, -1.0, -3.0, -1.0 }, [](const double* x, double* f) {
             f[0] = 10 * (x[1] - x[0] * x[0]);
             f[1] = 1 - x[0];
             f[2] = std::sqrt(90.0) * (x[3] - x[2] * x[2]);
             f[3] = 1 - x[2];
             f[4] = std::sqrt(10.0) * (x[1] + x[3] - 2);
             f[5] = (x[1] - x[3]) / std::sqrt(10.0);
         } });
    add({ "KowalikOsborne", 4, 11, { 0.25, 0.39, 0.415, 0.39 }, [](const double* x, double* f) {
             const double y[] = { 0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342,
                 0.0323, 0.0235, 0.0246 };
             const double u[] = { 4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625 };
             for (int i = 0; i < 11; ++i)
                 f[i] = y[i]
                     - x[0] * (u[i] * u[i] + u[i] * x[1]) / (u[i] * u[i] + u[i] * x[2] + x[3]);
         } });
    // Here b holds the parameters and x the measured abscissae, unlike in the other entries. The
    // starting parameters differ in scale by a factor of 5 million, which tests relative step
    // sizes.
    add({ "Misra1a", 2, 14, { 500.0, 1e-4 }, [](const double* b, double* f) {
             const double y[] = { 10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76,
                 55.05, 61.01, 66.40, 75.47, 81.78 };
             const double x[] = { 77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8,
                 477.3, 536.8, 593.1, 689.1, 760.0 };
             for (int i = 0; i < 14; ++i)
                 f[i] = y[i] - b[0] * (1 - std::exp(-b[1] * x[i]));
         } });
    return problems;
}

} // namespace

const PublishedProblem& publishedProblem(const std::string& name)
{
    // A function-local static is initialized once, even with concurrent first calls, so returned
    // references stay valid until the program shuts down.
    static const std::map<std::string, PublishedProblem> problems = makeProblems();
    const auto it = problems.find(name);
    if (it == problems.end())
        throw std::out_of_range("no published problem " + name);
    return it->second;
}

} // namespace MIRAVEL::minimizer::test
