/*
 * Minimizes a cost by moving a simplex of n + 1 points with Nelder-Mead steps, using cost values
 * alone and no derivatives. minimize() builds the simplex around the caller's start; each pass
 * then ranks the vertices, tests for an end and tries to replace the worst vertex by reflection,
 * expansion or contraction, or else shrinks the simplex towards its best vertex. An accepted move
 * updates vertex, cost and running sum together, because the next trial point is computed from
 * that sum.
 */
#include <miravel/minimizer/DownhillSimplexMinimizer.h>
#include <miravel/minimizer/Norm.h>

#include "ScalarCost.h"

#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::minimizer {

namespace {

// std::vector storage: the default unbounded_array uses allocator members C++20 removed.
template <typename T> using Point = boost::numeric::ublas::vector<T, std::vector<T>>;

/// The working simplex of one minimize() call: n + 1 vertices, their costs and their sum.
template <typename T> struct Simplex {
    std::vector<Point<T>> vertices;
    std::vector<T> costs;
    Point<T> sum;

    void sumVertices()
    {
        std::fill(sum.begin(), sum.end(), T(0));
        for (const Point<T>& vertex : vertices)
            sum += vertex;
    }
};

/// The relative spread of the stop test, formed in double in both precisions.
template <typename T> T relativeSpread(T worst, T best)
{
    const T absWorst = std::abs(worst);
    const T absBest = std::abs(best);
    const T sum = absWorst + absBest;
    const T difference = std::abs(worst - best);
    // The 1e-10 keeps two zero costs from dividing 0 by 0. Costs of 3 and 1 give 2 * 2 / 4, a
    // spread of about 1.
    return static_cast<T>(
        2.0 * static_cast<double>(difference) / (static_cast<double>(sum) + 1e-10));
}

} // namespace

template <typename T, typename Norm>
CDownhillSimplexT<T, Norm>::CDownhillSimplexT(NonlinearCostFunction<T>* function,
    int parameterCount, int valueCount, IterationCallback<T>* iterationCallback)
    : m_numParameters(parameterCount)
    , m_costFunction(function)
    , m_callback(iterationCallback)
{
    m_scalarValues.resize(detail::checkRealValued(
        *function, valueCount, "Downhill-simplex expects real-valued functions"));
    // The ranking needs two vertices: one parameter at least.
    if (parameterCount < 1)
        throw numerics::NumericsErrorOf<std::invalid_argument>(
            "Downhill-simplex needs at least one parameter");
    m_initialSteps.assign(static_cast<std::size_t>(parameterCount), T(0.1));
}

// Only the second argument is used: it becomes the offset of the start simplex along every axis.
// An offset of 0 would put all vertices on one point.
template <typename T, typename Norm>
void CDownhillSimplexT<T, Norm>::setInitialStepSize(T, T stepSize)
{
    std::fill(m_initialSteps.begin(), m_initialSteps.end(), stepSize);
}

template <typename T, typename Norm>
T CDownhillSimplexT<T, Norm>::evaluateCost(const T* parameters, T* residualsOut)
{
    return detail::evaluateScalarCost<T, Norm>(
        *m_costFunction, m_scalarValues, parameters, residualsOut);
}

template <typename T, typename Norm>
int CDownhillSimplexT<T, Norm>::minimize(
    T* parameters, T* finalCost, T* residualsOut, T tolerance, int maxIterations)
{
    const int n = m_numParameters;
    Simplex<T> simplex;
    simplex.vertices.assign(n + 1, Point<T>(n));
    std::copy(parameters, parameters + n, simplex.vertices[0].begin());
    // Vertex j differs from the start in coordinate j - 1 only, so nonzero steps span all n
    // directions. With steps of 0.1, a start of (1, 2) gives (1, 2), (1.1, 2) and (1, 2.1).
    for (int j = 1; j <= n; ++j) {
        simplex.vertices[j] = simplex.vertices[0];
        simplex.vertices[j][j - 1] += m_initialSteps[j - 1];
    }
    simplex.costs.resize(n + 1);
    for (int j = 0; j <= n; ++j)
        simplex.costs[j] = this->evaluateCost(&simplex.vertices[j][0], nullptr);
    simplex.sum.resize(n);
    simplex.sumVertices();

    std::vector<T>& y = simplex.costs;
    Point<T> trial(n);
    // Moves the worst vertex to centroid + factor (worst - centroid) when that is better.
    auto trialStep = [&](int hi, T factor) {
        // The sum still includes the worst vertex, and f2 takes it out again. For n = 2 and factor
        // = -1, f1 = 1 and f2 = 2, so the trial is sum - 2 * worst: the mirror image of the worst
        // vertex through the midpoint of the other two.
        const T f1 = static_cast<T>((1.0 - static_cast<double>(factor)) / n);
        const T f2 = f1 - factor;
        trial = simplex.sum * f1 - simplex.vertices[hi] * f2;
        const T trialCost = this->evaluateCost(&trial[0], nullptr);
        if (trialCost < y[hi]) {
            y[hi] = trialCost;
            simplex.sum += trial - simplex.vertices[hi];
            simplex.vertices[hi] = trial;
        }
        return trialCost;
    };

    int iteration = 0;
    for (;;) {
        int lo = 0;
        int hi = y[0] > y[1] ? 0 : 1;
        int nh = y[0] > y[1] ? 1 : 0;
        for (int i = 0; i <= n; ++i) {
            if (y[i] <= y[lo])
                lo = i;
            if (y[i] > y[hi]) {
                nh = hi;
                hi = i;
            } else if (y[i] > y[nh] && i != hi) {
                nh = i;
            }
        }
        if (m_callback)
            m_callback->onIteration(iteration, y[lo], &simplex.vertices[lo][0]);
        // The comparison is strict, so a tolerance of 0 never reports convergence.
        const bool converged = tolerance > relativeSpread(y[hi], y[lo]);
        const bool belowThreshold = this->costThreshold > y[lo];
        if (converged || belowThreshold || iteration >= maxIterations) {
            if (converged)
                this->setSummary(MinimizationStatus::Converged, "cost spread below the tolerance");
            else if (belowThreshold)
                this->setSummary(
                    MinimizationStatus::CostBelowThreshold, "cost below the threshold");
            else
                this->setSummary(MinimizationStatus::IterationLimit, "iteration limit reached");
            // The caller's parameters are written only here, so they keep their start values if
            // the cost function throws during the search.
            std::copy(simplex.vertices[lo].begin(), simplex.vertices[lo].end(), parameters);
            if (finalCost)
                *finalCost = y[lo];
            if (residualsOut)
                *residualsOut = y[lo];
            return iteration;
        }

        T trialCost = trialStep(hi, -m_reflection);
        if (trialCost <= y[lo]) {
            trialStep(hi, m_expansion);
        } else if (trialCost >= y[nh]) {
            // Taken after the reflection, which may already have lowered y[hi]; the contraction
            // has to beat that newer cost.
            const T saved = y[hi];
            trialCost = trialStep(hi, m_contraction);
            if (trialCost >= saved) {
                const Point<T> halfBest = simplex.vertices[lo] * T(0.5);
                for (int k = 0; k <= n; ++k) {
                    if (k == lo)
                        continue;
                    simplex.vertices[k] = simplex.vertices[k] * T(0.5) + halfBest;
                    y[k] = this->evaluateCost(&simplex.vertices[k][0], nullptr);
                }
                // The shrink writes vertices without trialStep(), so the sum has to be rebuilt
                // before the next trial uses it.
                simplex.sumVertices();
            }
        }
        // One pass counts as one iteration, whether it took one evaluation, two, or n + 2 with a
        // shrink.
        ++iteration;
    }
}

template class CDownhillSimplexT<float, NormL<1>>;
template class CDownhillSimplexT<float, NormL<2>>;
template class CDownhillSimplexT<double, NormL<1>>;
template class CDownhillSimplexT<double, NormL<2>>;

} // namespace MIRAVEL::minimizer
