/*
 * Maps optimizer parameters to Gaussian lobe records and measures how far the resulting mixture
 * lies from the samples. setParameters has the derived class's applyParameters write constrained
 * records into m_lobes, and the residual methods then evaluate those, so it must come before them.
 * The variants differ in what they leave free: width, offset and scale together, two of the three,
 * or a single scale. Where a quantity is held fixed, initParameters stores it and must run before
 * parameters are applied.
 */
#include <miravel/fitting/GaussianFitCostFunctions.h>
#include <miravel/fitting/LobeHelpers.h>

#include <miravel/brdf/LambertBasedBrdfModel.h>

#include "GaussianLobeConstants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace MIRAVEL::fitting::gaussian {

namespace {

// The buffer must hold whole records of four floats, matching the 4 * numLobes floats that the
// multi-lobe constructors request.
GaussianLobeRecord* recordsOf(float* floats)
{
    return reinterpret_cast<GaussianLobeRecord*>(floats);
}

// The optimizer works on 0.1 / width, so a parameter of 0.5 means a width of 0.2. The clamp avoids
// division by zero and limits widths to the range 0.0001 to 10000.
float widthFromInverse(float inverse)
{
    return 0.1f / std::clamp(inverse, 1e-5f, 1000.0f);
}

// Widths never grow from one lobe to the next; lobe 0 keeps the model's bounds.
float boundedWidth(
    const GaussianLobeRecord* records, int i, float width, const GaussianFitLobeLayout& layout)
{
    // Reads the width just written for the previous lobe, so lobes must be processed in ascending
    // order.
    const float upper = i == 0 ? layout.widthMax : records[i - 1].width;
    if (width > upper)
        return upper;
    if (width < layout.widthMin)
        return layout.widthMin;
    return width;
}

// Places lobe i (its width already set) beyond lobe i - 1 along the offset
// direction, with a scale no larger than that lobe's.
void placeLobe(GaussianLobeRecord* records, int i, float width, float offset, float scale,
    const GaussianFitLobeLayout& layout)
{
    // Lobe 0 keeps offset 0 whatever its offset parameter says, and its scale has no practical
    // upper limit.
    float e = 0.0f;
    float upperScale = FLT_MAX;
    if (i > 0) {
        const GaussianLobeRecord& previous = records[i - 1];
        const float ep = previous.offsetX * layout.offsetDirectionX
            + previous.offsetY * layout.offsetDirectionY;
        // The allowed offset window depends on both widths and on the previous lobe's offset. For
        // a previous width of 0.2, a new width of 0.1 and a previous offset of 0.1, it runs from
        // 0.15 to 0.55, so a requested 0.6 becomes 0.55.
        const float hi = 1.5f * (width + previous.width) + ep;
        const float lo = 0.5f * (previous.width - width) + ep;
        e = offset > hi ? hi : (offset < lo ? lo : offset);
        // Applied after the window, so this limit wins when the window reaches past 0.99.
        e = std::clamp(e, 0.0f, 0.99f);
        upperScale = previous.scale;
    }
    GaussianLobeRecord& record = records[i];
    record.offsetX = e * layout.offsetDirectionX;
    record.offsetY = e * layout.offsetDirectionY;
    record.width = width;
    // Negative scales become 0, and scales can't rise from one lobe to the next.
    record.scale = scale > upperScale ? upperScale : std::max(scale, 0.0f);
}

} // namespace

// The records start as zeros and get their values from setParameters. The model is asked through
// m_evaluator because the evaluator argument has already been moved from.
GaussianFitCostFn::GaussianFitCostFn(GaussianLobeEvaluator evaluator, const float* modelParams,
    int numModelParams, const GaussianFitSamples& samples, int numRecordFloats)
    : m_evaluator(std::move(evaluator))
    , m_samples(samples)
    , m_lobes(std::size_t(numRecordFloats), 0.0f)
{
    // A one-parameter model has no second width to copy.
    const int count = std::min(numModelParams, m_evaluator.model->getNumSpecularLobeParameters());
    std::copy(modelParams, modelParams + count, m_modelParams);
}

void GaussianFitCostFn::setParameters(const float* parameters)
{
    applyParameters(parameters, m_lobes.data());
}

// The number of residuals comes from the samples, not from the ignored argument, so out needs room
// for m_samples.count floats.
void GaussianFitCostFn::evaluateResiduals(float* out, int)
{
    for (std::int64_t i = 0; i < m_samples.count; ++i)
        evaluateResidual(i, out + i);
}

// Writes the absolute difference: a sample of 0.3 against a mixture of 0.5 gives 0.2. Directions
// are stored as three floats per sample.
void GaussianFitCostFn::evaluateResidual(std::int64_t i, float* out)
{
    const float* d = m_samples.directions + 3 * i;
    const float mixture = m_evaluator.evaluate({ 0.0f, 0.0f, 1.0f }, 0.0f, m_modelParams,
        m_lobes.data(), { d[0], d[1], d[2] }, m_samples.view);
    *out = std::abs(m_samples.values[i] - mixture);
}

// The evaluator is copied to the base, not moved, because numLobes is read from it in the same
// argument list, whose evaluation order isn't fixed.
GaussianFitCostFnAll::GaussianFitCostFnAll(GaussianLobeEvaluator evaluator,
    const float* modelParams, const GaussianFitSamples& samples,
    const GaussianFitLobeLayout& layout)
    : GaussianFitCostFn(evaluator, modelParams, 2, samples, 4 * evaluator.numLobes)
    , m_layout(layout)
{
}

// Takes three parameters per lobe: inverse width, offset and scale. The width is bounded first
// because the offset window in placeLobe depends on it.
void GaussianFitCostFnAll::applyParameters(const float* parameters, float* records) const
{
    GaussianLobeRecord* lobes = recordsOf(records);
    for (int i = 0; i < m_evaluator.numLobes; ++i) {
        const float* q = parameters + 3 * i;
        const float width = boundedWidth(lobes, i, widthFromInverse(q[0]), m_layout);
        placeLobe(lobes, i, width, q[1], q[2], m_layout);
    }
}

// Reverses applyParameters, so a width of 0.2 becomes the parameter 0.5. Records outside the
// constraints don't survive the round trip: a width below 0.0001 comes back as 0.0001.
std::vector<float> GaussianFitCostFnAll::initParameters(const float* records) const
{
    const auto* lobes = reinterpret_cast<const GaussianLobeRecord*>(records);
    std::vector<float> parameters;
    for (int i = 0; i < m_evaluator.numLobes; ++i) {
        parameters.push_back(0.1f / std::clamp(lobes[i].width, 1e-5f, 1000.0f));
        parameters.push_back(
            lobeOffsetAlong(m_layout.offsetDirectionX, m_layout.offsetDirectionY, lobes[i]));
        parameters.push_back(lobes[i].scale);
    }
    return parameters;
}

GaussianFitCostFnSigmaScale::GaussianFitCostFnSigmaScale(GaussianLobeEvaluator evaluator,
    const float* modelParams, const GaussianFitSamples& samples,
    const GaussianFitLobeLayout& layout)
    : GaussianFitCostFn(evaluator, modelParams, 2, samples, 4 * evaluator.numLobes)
    , m_layout(layout)
    , m_fixedOffsets(std::size_t(evaluator.numLobes), 0.0f)
{
}

// Takes inverse width and scale per lobe. The stored offset still passes through placeLobe, so a
// changed width can shift the lobe when its offset falls outside the new window.
void GaussianFitCostFnSigmaScale::applyParameters(const float* parameters, float* records) const
{
    GaussianLobeRecord* lobes = recordsOf(records);
    for (int i = 0; i < m_evaluator.numLobes; ++i) {
        const float* q = parameters + 2 * i;
        const float width = boundedWidth(lobes, i, widthFromInverse(q[0]), m_layout);
        placeLobe(lobes, i, width, m_fixedOffsets[std::size_t(i)], q[1], m_layout);
    }
}

// Not const, unlike the version with all three quantities free, since it also records the offsets
// to hold. Without this call they stay 0.
std::vector<float> GaussianFitCostFnSigmaScale::initParameters(const float* records)
{
    const auto* lobes = reinterpret_cast<const GaussianLobeRecord*>(records);
    m_fixedOffsets.assign(std::size_t(m_evaluator.numLobes), 0.0f);
    std::vector<float> parameters;
    for (int i = 0; i < m_evaluator.numLobes; ++i) {
        parameters.push_back(0.1f / std::clamp(lobes[i].width, 1e-5f, 1000.0f));
        parameters.push_back(lobes[i].scale);
        m_fixedOffsets[std::size_t(i)]
            = lobeOffsetAlong(m_layout.offsetDirectionX, m_layout.offsetDirectionY, lobes[i]);
    }
    return parameters;
}

GaussianFitCostFnOffsetScale::GaussianFitCostFnOffsetScale(GaussianLobeEvaluator evaluator,
    const float* modelParams, const GaussianFitSamples& samples,
    const GaussianFitLobeLayout& layout)
    : GaussianFitCostFn(evaluator, modelParams, 2, samples, 4 * evaluator.numLobes)
    , m_layout(layout)
    , m_fixedWidths(std::size_t(evaluator.numLobes), 0.0f)
{
}

// Takes offset and scale per lobe. The stored widths bypass boundedWidth and are used exactly as
// they were in the starting records.
void GaussianFitCostFnOffsetScale::applyParameters(const float* parameters, float* records) const
{
    GaussianLobeRecord* lobes = recordsOf(records);
    for (int i = 0; i < m_evaluator.numLobes; ++i) {
        const float* q = parameters + 2 * i;
        placeLobe(lobes, i, m_fixedWidths[std::size_t(i)], q[0], q[1], m_layout);
    }
}

// Captures the widths that applyParameters will reuse; until then they are 0.
std::vector<float> GaussianFitCostFnOffsetScale::initParameters(const float* records)
{
    const auto* lobes = reinterpret_cast<const GaussianLobeRecord*>(records);
    m_fixedWidths.assign(std::size_t(m_evaluator.numLobes), 0.0f);
    std::vector<float> parameters;
    for (int i = 0; i < m_evaluator.numLobes; ++i) {
        m_fixedWidths[std::size_t(i)] = lobes[i].width;
        parameters.push_back(
            lobeOffsetAlong(m_layout.offsetDirectionX, m_layout.offsetDirectionY, lobes[i]));
        parameters.push_back(lobes[i].scale);
    }
    return parameters;
}

GaussianFitCostFnIsoScale::GaussianFitCostFnIsoScale(
    GaussianLobeEvaluator evaluator, const float* modelParams, const GaussianFitSamples& samples)
    : GaussianFitCostFn(std::move(evaluator), modelParams, 1, samples, 2)
{
}

// Writes two plain floats instead of lobe records, which is why the constructor asks for a buffer
// of 2. The width is constant, and the one free parameter is a scale kept at or above 0.
void GaussianFitCostFnIsoScale::applyParameters(const float* parameters, float* records) const
{
    records[0] = sqrt2;
    records[1] = std::max(parameters[0], 0.0f);
}

} // namespace MIRAVEL::fitting::gaussian
