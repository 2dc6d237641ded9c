/*
 * Minimises a cost with a quasi-Newton method inside a trust region. minimize() keeps
 * approximations of the Hessian and of its inverse, takes a step from steepestDescentStep() or
 * doglegStep(), evaluates cost and gradient there, and updates both matrices from the change in
 * gradient. The ratio of actual to predicted reduction then decides whether the point moves and
 * how the radius changes. The cost function holds the current parameters as state, so the
 * evaluating methods set them before they ask for residuals.
 */
#include <miravel/minimizer/Norm.h>
#include <miravel/minimizer/TrustRegionQuasiNewtonMinimizer.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace MIRAVEL::minimizer {

// The work buffers hold the values and the Jacobian of a single residual: 9 parameters with 3
// values need 27 entries. The product is formed in 64 bits so that it cannot overflow int, and
// counts that are not positive give empty buffers.
template <typename T, typename Norm>
TrustRegionQuasiNewtonMinimizer<T, Norm>::TrustRegionQuasiNewtonMinimizer(
    NonlinearCostFunction<T>* function, int parameterCount, int valueCount,
    IterationCallback<T>* iterationCallback)
    : m_numParameters(parameterCount)
    , m_valuesPerResidual(valueCount)
    , m_callback(iterationCallback)
    , m_costFunction(function)
{
    m_residualWork.resize(std::max(valueCount, 0));
    const std::int64_t jacobianSize = static_cast<std::int64_t>(parameterCount) * valueCount;
    m_jacobianWork.resize(parameterCount > 0 && valueCount > 0 ? jacobianSize : 0);
}

// The second argument becomes the upper limit for the radius when minimize() doubles it; it is not
// the length of a step. The first is the radius at the start.
template <typename T, typename Norm>
void TrustRegionQuasiNewtonMinimizer<T, Norm>::setInitialStepSize(T trustRadius, T stepSize)
{
    m_initialRadius = trustRadius;
    m_maxRadius = stepSize;
}

// residualsOut, if given, needs room for residuals times values per residual. Without it a member
// buffer is used, whose contents last only until the next such call. For a norm of order 2 the
// result is not what minimize() reports, which takes the square root first.
template <typename T, typename Norm>
T TrustRegionQuasiNewtonMinimizer<T, Norm>::evaluateCost(const T* parameters, T* residualsOut)
{
    const std::int64_t count
        = m_costFunction->getNumResiduals() * static_cast<std::int64_t>(m_valuesPerResidual);
    m_costFunction->setParameters(parameters);
    if (!residualsOut) {
        m_residualBuffer.resize(std::max<std::int64_t>(count, 0));
        residualsOut = m_residualBuffer.data();
    }
    m_costFunction->evaluateResiduals(residualsOut, m_valuesPerResidual);
    return Norm::evaluate(residualsOut, count);
}

template <typename T, typename Norm>
T TrustRegionQuasiNewtonMinimizer<T, Norm>::evaluateMeanCost(const T* parameters, T* residualsOut)
{
    const T count = static_cast<T>(
        m_costFunction->getNumResiduals() * static_cast<std::int64_t>(m_valuesPerResidual));
    return this->evaluateCost(parameters, residualsOut) / Norm::meanDivisor(count);
}

// cost must be the cost at x, since the forward differences subtract it. Without a Jacobian this
// takes one cost evaluation per parameter and leaves the cost function set to the last probe.
template <typename T, typename Norm>
void TrustRegionQuasiNewtonMinimizer<T, Norm>::computeGradient(
    const Vector& x, T cost, Vector& gradient)
{
    gradient.setZero(x.size());
    if (m_costFunction->hasJacobian()) {
        // Gradient of the sum of squared residuals, whichever norm is minimised.
        const std::int64_t residuals = m_costFunction->getNumResiduals();
        m_costFunction->setParameters(x.data());
        for (std::int64_t i = 0; i < residuals; ++i) {
            m_costFunction->evaluateResidual(i, m_residualWork.data());
            m_costFunction->evaluateJacobian(i, m_jacobianWork.data());
            // Adds 2 * residual * derivative. The Jacobian stores the values of one parameter next
            // to each other: with 2 values per residual, parameter 1, value 0 is at index 2.
            for (int j = 0; j < m_numParameters; ++j)
                for (int l = 0; l < m_valuesPerResidual; ++l)
                    gradient[j] += (m_residualWork[l] + m_residualWork[l])
                        * m_jacobianWork[static_cast<Eigen::Index>(j) * m_valuesPerResidual + l];
        }
        return;
    }
    Vector probe = x;
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        // Grow the step until it changes the parameter at all (large values swallow 1e-5).
        T h = m_finiteDifferenceStep;
        if (h == T(0))
            h = std::numeric_limits<T>::min(); // doubling 0 would never end
        T delta;
        // For a float x of 1000, neighbouring numbers are about 6.1e-5 apart: steps of 1e-5 and
        // 2e-5 vanish and 4e-5 rounds up to 6.1e-5. The quotient uses this delta, the change that
        // really took place, because h is rounded away and already doubled again.
        do {
            probe[i] = x[i] + h;
            delta = probe[i] - x[i];
            h += h;
        } while (delta == T(0));
        const T probeCost = this->evaluateCost(probe.data(), nullptr);
        // Puts the coordinate back, so that the next probe differs from x in one parameter only.
        probe[i] = x[i];
        gradient[i] = (probeCost - cost) / delta;
    }
}

// Shortens the step to the radius but does not lengthen it: gradient (3, 4) with radius 1 gives
// (-0.6, -0.8), with radius 10 it gives (-3, -4).
template <typename T, typename Norm>
void TrustRegionQuasiNewtonMinimizer<T, Norm>::steepestDescentStep(
    const Vector& gradient, T radius, Vector& step)
{
    step = -gradient;
    const T length = step.norm();
    if (length > radius)
        step *= radius / length;
}

template <typename T, typename Norm>
T TrustRegionQuasiNewtonMinimizer<T, Norm>::quadraticForm(const Vector& v, const Matrix& m)
{
    // The float members sum the outer terms in double: this form decides whether the
    // Hessian approximation is reset, so its sign must not hinge on float rounding.
    using Accumulator = std::conditional_t<std::is_same_v<T, float>, double, T>;
    Accumulator total = 0;
    for (Eigen::Index j = 0; j < v.size(); ++j) {
        T inner = 0;
        for (Eigen::Index k = 0; k < v.size(); ++k)
            inner += m(j, k) * v[k];
        total += static_cast<Accumulator>(v[j]) * static_cast<Accumulator>(inner);
    }
    return static_cast<T>(total);
}

// Follows a path from the origin to the Cauchy point, the model's minimum along the negative
// gradient, and on to the full quasi-Newton step. The result is the full step if it fits, the
// shortened Cauchy step if even that reaches the radius, or else the point where the second leg
// crosses the radius. gradientSquared must belong to the same gradient.
template <typename T, typename Norm>
void TrustRegionQuasiNewtonMinimizer<T, Norm>::doglegStep(const Vector& gradient, T gradientSquared,
    const Matrix& hessian, const Matrix& inverseHessian, T radius, DoglegWorkspace& workspace,
    Vector& step)
{
    workspace.fullStep.noalias() = -(inverseHessian * gradient);
    if (workspace.fullStep.norm() <= radius) {
        step = workspace.fullStep;
        return;
    }
    workspace.cauchyStep = (-gradientSquared / quadraticForm(gradient, hessian)) * gradient;
    const T cauchyLength = workspace.cauchyStep.norm();
    if (cauchyLength >= radius) {
        step = workspace.cauchyStep * (radius / cauchyLength);
        return;
    }
    workspace.difference = workspace.fullStep - workspace.cauchyStep;
    // Coefficients of |cauchyStep + tau * difference| = radius, squared. For a Cauchy step (3, 0),
    // difference (0, 8) and radius 5 they are 64, 0 and -16, which gives q = -32, roots -0.5 and
    // 0.5, and the step (3, 4).
    const T a = workspace.difference.dot(workspace.difference);
    const T b = 2 * workspace.cauchyStep.dot(workspace.difference);
    const T c = workspace.cauchyStep.dot(workspace.cauchyStep) - radius * radius;
    const T discriminant = b * b - 4 * a * c;
    // A negative discriminant can only come from rounding (c < 0 < a in exact arithmetic):
    // take it as 0, the closest the path comes to the boundary.
    const T root = discriminant > T(0) ? std::sqrt(discriminant) : T(0);
    // Adds two terms of the same sign, which avoids the cancellation of the textbook formula. The
    // roots have opposite signs as c < 0 < a, so the larger one lies ahead on the path.
    const T q = b >= T(0) ? T(-0.5) * (b + root) : T(-0.5) * (b - root);
    T tau = std::max(q / a, c / q);
    if (!std::isfinite(tau))
        tau = T(0);
    step = workspace.cauchyStep + tau * workspace.difference;
}

template <typename T, typename Norm>
void TrustRegionQuasiNewtonMinimizer<T, Norm>::computeResiduals(const Vector& x, T* residualsOut)
{
    m_costFunction->setParameters(x.data());
    m_costFunction->evaluateResiduals(residualsOut, m_valuesPerResidual);
}

// Returns the number of completed passes; a pass that ends in a break is not counted. parameters
// is both start and result, while finalCost and residualsOut may be null.
template <typename T, typename Norm>
int TrustRegionQuasiNewtonMinimizer<T, Norm>::minimize(
    T* parameters, T* finalCost, T* residualsOut, T tolerance, int maxIterations)
{
    const Eigen::Index n = std::max(m_numParameters, 0);
    const T toleranceSquared = tolerance * tolerance;
    Matrix inverseHessian = Matrix::Identity(n, n);
    Matrix hessian = inverseHessian;
    const Matrix identity = hessian;
    T radius = m_initialRadius;
    Vector x = Eigen::Map<const Vector>(parameters, n);
    T cost = this->evaluateCost(x.data(), nullptr);
    Vector gradient;
    computeGradient(x, cost, gradient);

    Vector step(n), trial(n), trialGradient(n), gradientChange(n);
    DoglegWorkspace workspace;
    int iteration = 0;
    // Set in advance, as it holds whenever the loop ends by its own condition, also for a limit of
    // 0. The breaks replace it.
    this->setSummary(MinimizationStatus::IterationLimit, "iteration limit reached");
    while (iteration < maxIterations) {
        const T gradientSquared = gradient.dot(gradient);
        if (m_callback)
            m_callback->onIteration(iteration, cost, x.data());
        // Without parameters there is nothing to step; this also keeps the finiteness test
        // below from reading an element that does not exist.
        if (n == 0) {
            this->setSummary(MinimizationStatus::InvalidInput, "refused: no parameters to move");
            break;
        }
        if (gradientSquared < toleranceSquared) {
            this->setSummary(MinimizationStatus::Converged, "gradient below the tolerance");
            break;
        }
        if (this->costThreshold > cost) {
            this->setSummary(MinimizationStatus::CostBelowThreshold, "cost below the threshold");
            break;
        }
        // The first Hessian is the identity and knows nothing of the cost, so the dogleg path
        // would have nothing to add.
        if (iteration == 0)
            steepestDescentStep(gradient, radius, step);
        else
            doglegStep(gradient, gradientSquared, hessian, inverseHessian, radius, workspace, step);
        if (step.norm() < tolerance) {
            this->setSummary(MinimizationStatus::Converged, "step below the tolerance");
            break;
        }
        T curvature = quadraticForm(step, hessian);
        // Negative curvature means the model has no minimum along the step. Both matrices are
        // reset together, because they have to stay inverses of each other; with the identity the
        // curvature is simply step.dot(step).
        if (curvature < T(0)) {
            inverseHessian = identity;
            hessian = inverseHessian;
            steepestDescentStep(gradient, radius, step);
            if (step.norm() < tolerance) {
                this->setSummary(MinimizationStatus::Converged, "step below the tolerance");
                break;
            }
            curvature = step.dot(step);
        }

        trial = x + step;
        const T trialCost = this->evaluateCost(trial.data(), nullptr);
        // Needed even if the step is refused later, since the matrices learn from the trial point
        // either way.
        computeGradient(trial, trialCost, trialGradient);
        gradientChange = trialGradient - gradient;
        // A product of zero makes rho infinite and hessian(0, 0) not finite, which ends the loop
        // at the test below.
        const T rho = T(1) / gradientChange.dot(step);

        // BFGS update of the inverse, after which it maps gradientChange to step. In one
        // dimension, step 2 and gradientChange 4 give rho = 1/8, left = right = 0 and an inverse
        // of 0.5.
        const Matrix left = identity - rho * step * gradientChange.transpose();
        const Matrix right = identity - rho * gradientChange * step.transpose();
        Matrix product = left * inverseHessian;
        inverseHessian = product * right;
        inverseHessian += rho * step * step.transpose();

        const Vector hessianStep = hessian * step;
        const Matrix t1 = (hessianStep * step.transpose()) * hessian;
        const Matrix t2 = gradientChange * gradientChange.transpose();
        // Matching update of the Hessian; the same numbers with an old value of 1 give 1 - 4/4 +
        // 16/8 = 2. curvature must come from the matrix before this line.
        hessian = hessian - t1 / curvature + rho * t2;

        if ((!std::isfinite(inverseHessian(0, 0)) || !std::isfinite(hessian(0, 0)))) {
            this->setSummary(MinimizationStatus::NoProgress, "Hessian approximation not finite");
            break;
        }

        const T actual = cost - trialCost;
        // Still the model the step was chosen with, because curvature was taken before the update.
        const T predicted = -gradient.dot(step) - T(0.5) * curvature;
        if (predicted < tolerance && actual < tolerance) {
            this->setSummary(MinimizationStatus::Converged,
                "predicted and actual reduction below the tolerance");
            break;
        }
        const T ratio = actual / predicted;
        // A refused step leaves x, cost and gradient alone, so the next pass tries again from the
        // same point with new matrices and a smaller radius.
        if (ratio > T(0.001)) {
            x = trial;
            cost = trialCost;
            gradient = trialGradient;
        }
        const T stepLength = step.norm();
        // Shrinks from the length really stepped: 0.8 with a ratio of 0.1 gives a radius of 0.2.
        // It grows only after a good step that reached the boundary, as a shorter one was not held
        // back by the radius; 0.9999 allows for rounding.
        if (ratio < T(0.25))
            radius = T(0.25) * stepLength;
        else if (ratio > T(0.75) && stepLength >= T(0.9999) * radius)
            radius = std::min(T(2) * radius, m_maxRadius);
        ++iteration;
    }

    std::copy(x.data(), x.data() + n, parameters);
    if (finalCost)
        *finalCost = Norm::order == 2 ? std::sqrt(cost) : cost;
    // Evaluated afresh, because the last evaluation may have been a refused trial or a difference
    // probe.
    if (residualsOut)
        computeResiduals(x, residualsOut);
    return iteration;
}

template class TrustRegionQuasiNewtonMinimizer<float, NormL<1>>;
template class TrustRegionQuasiNewtonMinimizer<float, NormL<2>>;
template class TrustRegionQuasiNewtonMinimizer<double, NormL<1>>;
template class TrustRegionQuasiNewtonMinimizer<double, NormL<2>>;

} // namespace MIRAVEL::minimizer
