#include <miravel/decode/SvbrdfModel.h>

#include <miravel/brdf/BrdfModelEvaluation.h>
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>

#include "../ScratchFloats.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::brdf {

namespace {

// Records of ordinary models fit here; larger ones (many Gaussian lobes,
// spectral targets) go to the heap.
constexpr std::size_t stackRecordFloats = 256;
using ScratchRecord = decode::detail::ScratchFloats<stackRecordFloats>;

void checkOutput(const void* pointer)
{
    if (!pointer)
        throw std::runtime_error("Invalid output argument (null pointer)");
}

void checkChannels(int channels, int expected)
{
    if (channels != expected)
        throw std::runtime_error("Number of color channels does not match target color spec");
}

/// The caller's record, or the scratch record filled for the position.
class RecordSource {
public:
    RecordSource(const svbrdf& model, const float* given,
        const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin, int mipLevel,
        bool bilinear, bool withCoat)
        : m_scratch(given ? 0 : std::size_t(model.getEvaluationRecordSize() / sizeof(float)))
        , m_record(given)
    {
        if (!given) {
            model.prepareEvaluationRecord(
                positionMM, origin, m_scratch.data(), mipLevel, bilinear, withCoat, true);
            m_record = m_scratch.data();
        }
    }
    const float* get() const { return m_record; }

private:
    ScratchRecord m_scratch;
    const float* m_record;
};

/// The read-only view of a record; the view type hands out mutable
/// pointers because the fill writes through it.
svbrdf::ParameterRecordView viewOf(const svbrdf& model, const float* record, int channels)
{
    return svbrdf::makeParameterRecordView(const_cast<float*>(record), model.brdfModel.get(),
        model.coatTransmission.get(), model.coatReflection.get(), channels);
}

} // namespace

void svbrdf::evaluate(float* values, float* alpha, int channels, const float* light,
    const float* view, const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin,
    int mipLevel, bool bilinear, bool withCoat, const float* record) const
{
    checkOutput(values);
    checkChannels(channels, getChannelCount());
    if (alpha)
        *alpha = 1.0f;
    if (!brdfModel) {
        std::fill_n(values, channels, 0.0f);
        return;
    }
    const RecordSource source(*this, record, positionMM, origin, mipLevel, bilinear, withCoat);
    const float* r = source.get();
    const ParameterRecordView parts = viewOf(*this, r, channels);
    const float* coatNormal = r + 6;
    const float coatIor = r[9];

    // The coat reflects at the outer directions; the transmission model then
    // bends them for the base below the coat.
    float l[3] = { light[0], light[1], light[2] };
    float v[3] = { view[0], view[1], view[2] };
    float coatReflectionValue = 0.0f;
    float coatTransmissionValue = 1.0f;
    if (withCoat) {
        if (parts.clearcoatLobe)
            coatReflectionValue
                = coatReflection->evaluate(coatNormal, coatIor, *parts.clearcoatLobe, l, v);
        coatTransmissionValue = coatTransmission->evaluate(coatNormal, coatIor, l, v);
    }
    const bool sheen = brdfModel->hasSheen();
    evaluateBrdfModel(*brdfModel, values, channels, r + 1, r[4], parts.diffuseColor,
        parts.specularColor, parts.specularLobe, parts.fresnel, l, v, r[5],
        sheen ? parts.sheenColor : nullptr, sheen ? parts.sheenLobe : nullptr);
    if (withCoat && parts.clearcoatColor) {
        const float internal = 1.0f + r[10];
        for (int c = 0; c < channels; ++c)
            values[c] *= parts.clearcoatColor[c] * parts.clearcoatColor[c] * internal;
    }
    if (withCoat)
        for (int c = 0; c < channels; ++c)
            values[c] = values[c] * coatTransmissionValue + coatReflectionValue;
    if (alpha)
        *alpha = r[0];
}

void svbrdf::evaluateTransmission(float* values, int channels, const float* view,
    const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin, int mipLevel,
    bool bilinear, bool withCoat, const float* record) const
{
    checkOutput(values);
    checkChannels(channels, getChannelCount());
    if (!brdfModel) {
        std::fill_n(values, channels, 0.0f);
        return;
    }
    const RecordSource source(*this, record, positionMM, origin, mipLevel, bilinear, withCoat);
    const float* r = source.get();
    const ParameterRecordView parts = viewOf(*this, r, channels);
    std::copy_n(parts.transmissionColor, channels, values);
    const float coatTransmittance
        = withCoat ? coatTransmission->transmittance(r + 6, r[9], view) : 1.0f;
    attenuateTransmission(
        *brdfModel, values, channels, parts.specularColor, parts.fresnel, r + 1, view, r[5]);
    if (withCoat && parts.clearcoatColor)
        for (int c = 0; c < channels; ++c)
            values[c] *= parts.clearcoatColor[c];
    if (withCoat)
        for (int c = 0; c < channels; ++c)
            values[c] *= coatTransmittance;
}

void svbrdf::evaluateClearcoatReflection(float* values, int channels, const float* incoming,
    float* mirrored, const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin,
    int mipLevel, bool bilinear, const float* record) const
{
    checkOutput(values);
    checkOutput(mirrored);
    checkChannels(channels, getChannelCount());
    float reflectance = 0.0f;
    std::fill_n(mirrored, 3, 0.0f);
    if (brdfModel && hasClearcoatForEvaluation()) {
        const RecordSource source(*this, record, positionMM, origin, mipLevel, bilinear, true);
        const float* nc = source.get() + 6;
        const float eta = source.get()[9];
        const float c = incoming[0] * nc[0] + incoming[1] * nc[1] + incoming[2] * nc[2];
        for (int i = 0; i < 3; ++i)
            mirrored[i] = 2.0f * c * nc[i] - incoming[i];
        if (c < 0.008f) {
            reflectance = 1.0f;
        } else {
            const float q = 1.0f - (1.0f - c * c) / (eta * eta);
            if (q < 0.0f) {
                reflectance = 1.0f;
            } else {
                const float t = std::sqrt(q);
                const float parallel = (t - c * eta) / (t + c * eta);
                const float perpendicular = (c - t * eta) / (c + t * eta);
                reflectance = 0.5f * (parallel * parallel + perpendicular * perpendicular);
            }
        }
    }
    std::fill_n(values, channels, std::clamp(reflectance, 0.0f, 1.0f));
}

} // namespace MIRAVEL::brdf
