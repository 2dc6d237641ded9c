#pragma once

#include <miravel/minimizer/IterationCallback.h>
#include <miravel/minimizer/NonlinearCostFunction.h>
#include <miravel/minimizer/NonlinearMinimizer.h>

#include <Eigen/Core>

namespace MIRAVEL::minimizer {

/// BFGS quasi-Newton minimizer with a dogleg trust-region step. It keeps a Hessian and an
/// inverse-Hessian approximation through one minimize() call, each updated by its own BFGS
/// formula, and takes gradients from forward differences of the cost or from the cost
/// function's Jacobian (gradient of the sum of squared residuals) when it has one.
///
/// minimize() returns the number of completed iterations; an L2 member reports the square root
/// of its final cost. setTolerance(v) sets the first finite-difference step (default 1e-5);
/// setInitialStepSize(r, rmax) sets the initial (0.05) and maximum (1.0) trust radius.
/// Ownership: borrows the cost function and callback. Thread safety: one thread at a time.
template <typename T, typename Norm>
class TrustRegionQuasiNewtonMinimizer : public NonlinearMinimizer<T> {
public:
    using Vector = Eigen::Matrix<T, Eigen::Dynamic, 1>;
    using Matrix = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic>;

    TrustRegionQuasiNewtonMinimizer(NonlinearCostFunction<T>* costFunction, int numParameters,
        int valuesPerResidual, IterationCallback<T>* callback);

    int minimize(
        T* parameters, T* finalCost, T* residualsOut, T tolerance, int maxIterations) override;
    void setTolerance(T value) override { m_finiteDifferenceStep = value; }
    void setInitialStepSize(T initialRadius, T stepSize) override;
    T evaluateCost(const T* parameters, T* residualsOut) override;
    T evaluateMeanCost(const T* parameters, T* residualsOut) override;

private:
    struct DoglegWorkspace {
        Vector fullStep;
        Vector cauchyStep;
        Vector difference;
    };

    void computeGradient(const Vector& x, T cost, Vector& gradient);
    static void steepestDescentStep(const Vector& gradient, T radius, Vector& step);
    static void doglegStep(const Vector& gradient, T gradientSquared, const Matrix& hessian,
        const Matrix& inverseHessian, T radius, DoglegWorkspace& workspace, Vector& step);
    static T quadraticForm(const Vector& v, const Matrix& m);
    void computeResiduals(const Vector& x, T* residualsOut);

    int m_numParameters;
    int m_valuesPerResidual;
    T m_initialRadius = T(0.05);
    T m_maxRadius = T(1.0);
    IterationCallback<T>* m_callback;
    NonlinearCostFunction<T>* m_costFunction;
    T m_finiteDifferenceStep = T(1e-5);
    Vector m_residualWork;
    Vector m_jacobianWork;
    Vector m_residualBuffer;
};

template <int k> struct NormL;
extern template class TrustRegionQuasiNewtonMinimizer<float, NormL<1>>;
extern template class TrustRegionQuasiNewtonMinimizer<float, NormL<2>>;
extern template class TrustRegionQuasiNewtonMinimizer<double, NormL<1>>;
extern template class TrustRegionQuasiNewtonMinimizer<double, NormL<2>>;

} // namespace MIRAVEL::minimizer
