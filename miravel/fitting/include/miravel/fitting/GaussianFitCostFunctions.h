#pragma once

#include <miravel/fitting/GaussianLobeEvaluator.h>
#include <miravel/minimizer/NonlinearCostFunction.h>

#include <cstdint>
#include <vector>

// The cost functions of the per-angle Gaussian fit: one residual per kept
// sample, |model value - mixture value|. The classes differ in which lobe
// quantities the minimiser moves; their parameter mapping keeps widths and
// scales from growing from one lobe to the next and places each off-centre
// lobe beyond the one before it.

namespace MIRAVEL::fitting::gaussian {

/// The kept samples of one fit angle, owned by the fit.
struct GaussianFitSamples {
    const float* directions = nullptr; ///< three floats each
    const float* values = nullptr;
    std::int64_t count = 0;
    Vector3 view;
};

class GaussianFitCostFn : public minimizer::NonlinearCostFunction<float> {
public:
    void setParameters(const float* parameters) override;
    std::int64_t getNumResiduals() override { return m_samples.count; }
    bool hasJacobian() override { return false; }
    void evaluateJacobian(std::int64_t, float*) override { }
    void evaluateResiduals(float* out, int valuesPerResidual) override;
    void evaluateResidual(std::int64_t i, float* out) override;

    /// Writes the records the parameter vector stands for.
    virtual void applyParameters(const float* parameters, float* records) const = 0;

protected:
    GaussianFitCostFn(GaussianLobeEvaluator evaluator, const float* modelParams, int numModelParams,
        const GaussianFitSamples& samples, int numRecordFloats);
    ~GaussianFitCostFn() = default;

    GaussianLobeEvaluator m_evaluator;
    float m_modelParams[2] = { 0.0f, 0.0f };
    GaussianFitSamples m_samples;
    std::vector<float> m_lobes;
};

/// The off-centre axis and the width bounds of lobe 0.
struct GaussianFitLobeLayout {
    float offsetDirectionX = 1.0f;
    float offsetDirectionY = 0.0f;
    float widthMin = 0.0f;
    float widthMax = 0.0f;
};

/// Inverse width, offset and scale per lobe.
class GaussianFitCostFnAll final : public GaussianFitCostFn {
public:
    GaussianFitCostFnAll(GaussianLobeEvaluator evaluator, const float* modelParams,
        const GaussianFitSamples& samples, const GaussianFitLobeLayout& layout);
    void applyParameters(const float* parameters, float* records) const override;
    /// The start vector of anisotropic records.
    std::vector<float> initParameters(const float* records) const;

private:
    GaussianFitLobeLayout m_layout;
};

/// Inverse width and scale per lobe; the offsets stay where they were.
class GaussianFitCostFnSigmaScale final : public GaussianFitCostFn {
public:
    GaussianFitCostFnSigmaScale(GaussianLobeEvaluator evaluator, const float* modelParams,
        const GaussianFitSamples& samples, const GaussianFitLobeLayout& layout);
    void applyParameters(const float* parameters, float* records) const override;
    /// Takes the offsets of `records` as fixed and returns the start vector.
    std::vector<float> initParameters(const float* records);

private:
    GaussianFitLobeLayout m_layout;
    std::vector<float> m_fixedOffsets;
};

/// Offset and scale per lobe; the widths stay what they were.
class GaussianFitCostFnOffsetScale final : public GaussianFitCostFn {
public:
    GaussianFitCostFnOffsetScale(GaussianLobeEvaluator evaluator, const float* modelParams,
        const GaussianFitSamples& samples, const GaussianFitLobeLayout& layout);
    void applyParameters(const float* parameters, float* records) const override;
    /// Takes the widths of `records` as fixed and returns the start vector.
    std::vector<float> initParameters(const float* records);

private:
    GaussianFitLobeLayout m_layout;
    std::vector<float> m_fixedWidths;
};

/// The scale of one isotropic lobe of width sqrt 2 (relative to the model).
class GaussianFitCostFnIsoScale final : public GaussianFitCostFn {
public:
    GaussianFitCostFnIsoScale(GaussianLobeEvaluator evaluator, const float* modelParams,
        const GaussianFitSamples& samples);
    void applyParameters(const float* parameters, float* records) const override;
};

} // namespace MIRAVEL::fitting::gaussian
