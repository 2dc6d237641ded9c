/*
 * Minimises a real-valued cost without derivatives, as a series of one-dimensional searches.
 * minimize() starts with one direction per parameter, runs lineMinimize() along them in turn, and
 * after a sweep may exchange one direction for the overall move of that sweep. A line search first
 * encloses a minimum with bracketMinimum() and then narrows it with brentMinimize(); both probe
 * the cost through costAlong(). The current point and its cost travel together through these calls
 * and have to stay in step, because a search takes the cost it is handed as the value at its
 * starting point.
 */
#include <miravel/minimizer/Norm.h>

#include "ScalarCost.h"
#include <miravel/minimizer/PowellConjugateDirectionsMinimizer.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace MIRAVEL::minimizer {

namespace {

template <typename T> struct PowellConstants {
    static constexpr T gold = T(1.618034);
    static constexpr T magnificationLimit = T(100);
    static constexpr T cgold = T(0.381966);
    static constexpr T brentTolerance = T(1e-8);
    /// Floor of the sweep test and of the parabola divisor.
    static constexpr T tiny = std::is_same_v<T, float> ? T(1e-7) : T(1e-20);
    // Added to the relative tolerance in brentMinimize(), so that the tolerance stays above zero
    // when the minimum lies at s = 0.
    static constexpr T zeps = std::numeric_limits<T>::epsilon() * T(0.001);
};

} // namespace

// The function is dereferenced here, so it must not be null. checkRealValued() throws for more
// than one value; otherwise it returns at least 1, which gives evaluateScalarCost() the front
// element it writes to.
template <typename T, typename Norm>
PowellConjugateDirectionsMinimizer<T, Norm>::PowellConjugateDirectionsMinimizer(
    NonlinearCostFunction<T>* function, int parameterCount, int valueCount,
    IterationCallback<T>* iterationCallback)
    : m_numParameters(parameterCount)
    , m_costFunction(function)
    , m_callback(iterationCallback)
{
    m_scalarValues.resize(detail::checkRealValued(
        *function, valueCount, "Powell minimizer expects real-valued functions"));
}

template <typename T, typename Norm>
T PowellConjugateDirectionsMinimizer<T, Norm>::evaluateCost(const T* parameters, T* residualsOut)
{
    return detail::evaluateScalarCost<T, Norm>(
        *m_costFunction, m_scalarValues, parameters, residualsOut);
}

// Here s counts multiples of direction, not a distance. A probe sets the parameters of the cost
// function, so after a search that object holds the last trial point, which need not be the best
// one.
template <typename T, typename Norm>
T PowellConjugateDirectionsMinimizer<T, Norm>::costAlong(
    const Vector& point, const Vector& direction, T s)
{
    const Vector trial = point + s * direction;
    return this->evaluateCost(trial.data(), nullptr);
}

// Expects ax, bx and fa to be filled in and computes the rest. For comparable costs it ends with
// bx between ax and cx and fb no higher than fa or fc. Example with cost (s - 3)^2, ax = 0, bx =
// 1: cx becomes 2.618, the parabola gives u = 3, one more golden step gives 3.618, and the result
// is the triple 2.618, 3, 3.618.
template <typename T, typename Norm>
void PowellConjugateDirectionsMinimizer<T, Norm>::bracketMinimum(
    const Vector& point, const Vector& direction, Bracket& b)
{
    using C = PowellConstants<T>;
    auto g = [&](T s) { return costAlong(point, direction, s); };
    b.fb = g(b.bx);
    // Makes the way from ax to bx run downhill, so that cx is sought on the falling side. With fa
    // = 3 at 0 and fb = 5 at 1 the ends are exchanged and cx becomes -1.618.
    if (b.fb > b.fa) {
        std::swap(b.ax, b.bx);
        std::swap(b.fa, b.fb);
    }
    b.cx = b.bx + C::gold * (b.bx - b.ax);
    b.fc = g(b.cx);
    while (b.fb > b.fc) {
        const T r = (b.bx - b.ax) * (b.fb - b.fc);
        const T q = (b.bx - b.cx) * (b.fb - b.fa);
        // Three points on a straight line make q - r zero. The floor avoids that division and
        // keeps the sign; on a falling line u then lands far out and is cut back to ulim.
        const T magnitude = std::max(std::abs(q - r), C::tiny);
        const T divisor = q - r < T(0) ? -magnitude : magnitude;
        T u = b.bx - ((b.bx - b.cx) * q - (b.bx - b.ax) * r) / (T(2) * divisor);
        const T ulim = b.bx + C::magnificationLimit * (b.cx - b.bx);
        T fu;
        // The parabola's minimum lies between bx and cx. A value below fc closes the bracket as
        // bx, u, cx; a value above fb closes it as ax, bx, u. Otherwise the fit was no help and a
        // golden step past cx follows.
        if ((b.bx - u) * (u - b.cx) > T(0)) {
            fu = g(u);
            if (fu < b.fc) {
                b.ax = b.bx;
                b.bx = u;
                b.fa = b.fb;
                b.fb = fu;
                return;
            }
            if (fu > b.fb) {
                b.cx = u;
                b.fc = fu;
                return;
            }
            u = b.cx + C::gold * (b.cx - b.bx);
            fu = g(u);
        } else if ((b.cx - u) * (u - ulim) > T(0)) {
            fu = g(u);
            // Still falling beyond cx: move the triple on by one and probe again, so that the
            // common shift below drops the right points.
            if (fu < b.fc) {
                b.bx = b.cx;
                b.cx = u;
                u = b.cx + C::gold * (b.cx - b.bx);
                b.fb = b.fc;
                b.fc = fu;
                fu = g(u);
            }
        } else if ((u - ulim) * (ulim - b.cx) > T(0)) {
            u = ulim;
            fu = g(u);
        } else {
            u = b.cx + C::gold * (b.cx - b.bx);
            fu = g(u);
        }
        b.ax = b.bx;
        b.bx = b.cx;
        b.cx = u;
        b.fa = b.fb;
        b.fb = b.fc;
        b.fc = fu;
    }
}

// Narrows [a, b] around x, the best point so far; w and v are earlier points that feed the
// parabola. The search starts from the bracket's known middle value and replaces x only by a lower
// cost, so running into the limit still returns the best point found.
template <typename T, typename Norm>
T PowellConjugateDirectionsMinimizer<T, Norm>::brentMinimize(
    const Vector& point, const Vector& direction, const Bracket& bracket, int limit, T& xmin)
{
    using C = PowellConstants<T>;
    T a = std::min(bracket.ax, bracket.cx);
    T b = std::max(bracket.ax, bracket.cx);
    T x = bracket.bx, w = bracket.bx, v = bracket.bx;
    T fx = bracket.fb, fw = bracket.fb, fv = bracket.fb;
    // e remembers the step before the last one. Zero makes the first pass a golden section step,
    // as no parabola can be fitted while x, w and v coincide.
    T e = 0, d = 0;
    for (int iteration = 0; iteration < limit; ++iteration) {
        const T xm = T(0.5) * (a + b);
        const T tol1 = C::brentTolerance * std::abs(x) + C::zeps;
        const T tol2 = T(2) * tol1;
        // True once the farther end of [a, b] is within tol2 of x.
        if (std::abs(x - xm) <= tol2 - T(0.5) * (b - a))
            break;
        bool parabolaTaken = false;
        if (std::abs(e) > tol1) {
            const T r = (x - w) * (fx - fv);
            T q = (x - v) * (fx - fw);
            T p = (x - v) * q - (x - w) * r;
            q = T(2) * (q - r);
            if (q > T(0))
                p = -p;
            q = std::abs(q);
            const T previous = e;
            e = d;
            // Takes the parabola only if its step is shorter than half the step before last and
            // lands inside (a, b). With q = 0 the first test holds and rejects it, so p / q below
            // does not divide by zero.
            if (!(std::abs(p) >= std::abs(T(0.5) * q * previous) || p <= q * (a - x)
                    || p >= q * (b - x))) {
                parabolaTaken = true;
                d = p / q;
                const T u = x + d;
                if (u - a < tol2 || b - u < tol2)
                    d = xm - x >= T(0) ? tol1 : -tol1;
            }
        }
        // Golden section of the larger part: a = 0, b = 1, x = 0.2 gives e = 0.8, d = 0.306 and a
        // probe at 0.506.
        if (!parabolaTaken) {
            e = x >= xm ? a - x : b - x;
            d = C::cgold * e;
        }
        // Keeps the probe at least tol1 away from x, where cost differences would drown in
        // rounding.
        const T u = std::abs(d) >= tol1 ? x + d : (d >= T(0) ? x + tol1 : x - tol1);
        const T fu = costAlong(point, direction, u);
        if (fu < fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            w = x;
            x = u;
            fv = fw;
            fw = fx;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                w = u;
                fv = fw;
                fw = fu;
            } else {
                v = u;
                fv = fu;
            }
        }
    }
    xmin = x;
    return fx;
}

// On entry cost must be the cost at point; it serves as the value at s = 0 and saves an
// evaluation. Both are updated together.
template <typename T, typename Norm>
void PowellConjugateDirectionsMinimizer<T, Norm>::lineMinimize(
    Vector& point, const Vector& direction, T& cost, int brentLimit)
{
    Bracket bracket { T(0), T(1), T(0), cost, T(0), T(0) };
    bracketMinimum(point, direction, bracket);
    T step = 0;
    cost = brentMinimize(point, direction, bracket, brentLimit, step);
    point += step * direction;
}

// Returns the number of line searches, not of sweeps, and maxIterations limits the same count:
// with 3 parameters a limit of 6 allows at most two sweeps. parameters is both start and result.
template <typename T, typename Norm>
int PowellConjugateDirectionsMinimizer<T, Norm>::minimize(
    T* parameters, T* finalCost, T* residualsOut, T tolerance, int maxIterations)
{
    using C = PowellConstants<T>;
    const Eigen::Index n = std::max(m_numParameters, 0);
    const int brentLimit = std::max(5, maxIterations / 5);
    std::vector<Vector> directions(n, Vector::Zero(n));
    for (Eigen::Index i = 0; i < n; ++i)
        directions[i][i] = m_stepSize;
    Vector p = Eigen::Map<const Vector>(parameters, n);
    Vector p0 = p;
    T f = this->evaluateCost(p.data(), nullptr);
    int counter = 0;

    auto finish = [&]() {
        std::copy(p.data(), p.data() + n, parameters);
        if (finalCost)
            *finalCost = f;
        if (residualsOut)
            *residualsOut = f;
        return counter;
    };
    auto lineSearch = [&](const Vector& direction) {
        lineMinimize(p, direction, f, brentLimit);
        if (m_callback)
            m_callback->onIteration(counter, f, p.data());
        ++counter;
    };

    auto finishAs = [&](MinimizationStatus status, const char* message) {
        this->setSummary(status, message);
        return finish();
    };
    constexpr auto limitReached = "iteration limit reached";
    if (maxIterations <= 0)
        return finishAs(MinimizationStatus::IterationLimit, limitReached);
    for (;;) {
        const T fp = f;
        T largestDecrease = 0;
        // Stays -1 when no search lowers the cost, and also when there are no parameters, so
        // directions[n - 1] below is not reached with n = 0.
        Eigen::Index largestIndex = -1;
        for (Eigen::Index i = 0; i < n; ++i) {
            const T before = f;
            lineSearch(directions[i]);
            if (counter >= maxIterations)
                return finishAs(MinimizationStatus::IterationLimit, limitReached);
            if (before - f > largestDecrease) {
                largestDecrease = before - f;
                largestIndex = i;
            }
        }
        if (largestIndex < 0)
            return finishAs(MinimizationStatus::NoProgress, "no direction decreases the cost");
        // Relative test on the whole sweep. With tolerance 0.01, fp = 10 and f = 9.95 it compares
        // 0.1995 with 0.1 and stops; f = 9.8 gives 0.198 against 0.4 and goes on.
        if (tolerance * (std::abs(fp) + std::abs(f)) + C::tiny >= T(2) * (fp - f))
            return finishAs(MinimizationStatus::Converged, "sweep decrease below the tolerance");
        if (this->costThreshold > f)
            return finishAs(MinimizationStatus::CostBelowThreshold, "cost below the threshold");

        // A point as far beyond p as the sweep moved. Both vectors need the old p0, so they are
        // formed before it is overwritten.
        const Vector extrapolated = T(2) * p - p0;
        const Vector newDirection = p - p0;
        p0 = p;
        const T fe = this->evaluateCost(extrapolated.data(), nullptr);
        if (fe < fp) {
            const T a = fp - f - largestDecrease;
            const T b = fp - fe;
            // Negative when the sweep's move is worth keeping as a direction. With fp = 10, f = 6,
            // largestDecrease = 3 and fe = 4 it is 4 - 108 = -104; with largestDecrease = 1 and fe
            // = 9 it is 126 - 1 = 125 and the set stays as it is.
            const T t = T(2) * (fp - T(2) * f + fe) * a * a - largestDecrease * b * b;
            if (t < T(0)) {
                lineSearch(newDirection);
                // The direction that gave the largest decrease goes, as it contributes much of the
                // new one and keeping both would push the set towards linear dependence. The last
                // direction fills its place.
                directions[largestIndex] = directions[n - 1];
                directions[n - 1] = newDirection;
                if (counter >= maxIterations)
                    return finishAs(MinimizationStatus::IterationLimit, limitReached);
            }
        }
    }
}

// The members are defined in this source file, so another scalar type or norm needs its own line
// here to link.
template class PowellConjugateDirectionsMinimizer<float, NormL<1>>;
template class PowellConjugateDirectionsMinimizer<float, NormL<2>>;
template class PowellConjugateDirectionsMinimizer<double, NormL<1>>;
template class PowellConjugateDirectionsMinimizer<double, NormL<2>>;

} // namespace MIRAVEL::minimizer
