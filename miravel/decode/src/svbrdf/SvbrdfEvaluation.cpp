/*
 * Evaluates the reflection, the transmission and the coat's mirror reflection of an svbrdf at one
 * position. The three methods check their output pointers and the channel count, then take their
 * numbers from one flat float record, which RecordSource either accepts from the caller or fills
 * for the position. In it, index 0 is alpha, 1 to 5 go to the base model, 6 to 8 are the coat
 * normal and 9 is the coat's index of refraction; colours and lobes are found through the layout.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <miravel/brdf/BrdfModelEvaluation.h>
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>

#include "../ScratchFloats.h"
#include "SvbrdfColorReads.h"
#include "SvbrdfRecordLayout.h"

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

/// The caller's record, or the scratch record filled for the position, and
/// its parts. The colour reads and the layout are taken once for both the
/// fill and the evaluation.
class RecordSource {
public:
    // With a given record the position, origin, level and filter arguments have no effect. Such a
    // record must have the layout this model yields for colors.channels, since the parts are
    // located by that layout alone.
    RecordSource(const svbrdf& model, const svbrdf::ColorReads& colors, const float* given,
        const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin, int mipLevel,
        bool bilinear, bool withCoat)
        : m_layout(makeSvbrdfRecordLayout(model.brdfModel.get(), model.coatTransmission.get(),
            model.coatReflection.get(), colors.channels))
        , m_scratch(given ? 0 : m_layout.floats)
        , m_record(given)
    {
        // The view type hands out mutable pointers because the fill writes
        // through it; a given record is only read.
        m_parts = m_layout.at(given ? const_cast<float*>(given) : m_scratch.data());
        if (!given) {
            fillSvbrdfRecord(model, colors, m_parts, m_scratch.data(), positionMM, origin, mipLevel,
                bilinear, withCoat, true);
            m_record = m_scratch.data();
        }
    }
    const float* get() const { return m_record; }
    const svbrdf::ParameterRecordView& parts() const { return m_parts; }

private:
    // Must stay ahead of m_scratch: members are initialised in this order, and the scratch size
    // comes from m_layout.floats.
    SvbrdfRecordLayout m_layout;
    ScratchRecord m_scratch;
    const float* m_record;
    svbrdf::ParameterRecordView m_parts;
};

} // namespace

// The result is base value * coat tint * coat transmission + coat reflection. withCoat requires
// coatTransmission to be set, as it is used without a test; coatReflection is needed only when the
// layout has a clearcoat lobe.
void svbrdf::evaluate(float* values, float* alpha, int channels, const float* light,
    const float* view, const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin,
    int mipLevel, bool bilinear, bool withCoat, const float* record) const
{
    checkOutput(values);
    const ColorReads& colors = colorReads();
    checkChannels(channels, colors.channels);
    // Set before the early return, so a model without a base model gives black with alpha 1.
    if (alpha)
        *alpha = 1.0f;
    if (!brdfModel) {
        std::fill_n(values, channels, 0.0f);
        return;
    }
    const RecordSource source(
        *this, colors, record, positionMM, origin, mipLevel, bilinear, withCoat);
    const float* r = source.get();
    const ParameterRecordView& parts = source.parts();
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
    // Light crosses the tinted coat on the way in and on the way out, hence the square. With a
    // tint of 0.5 and r[10] = 0.2 the base value is scaled by 0.25 * 1.2 = 0.3.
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

// Starts from the record's transmission colour, lets attenuateTransmission() adjust it in place
// for the base model, then applies the coat. The light passes the coat once here, so unlike in
// evaluate() the tint is not squared.
void svbrdf::evaluateTransmission(float* values, int channels, const float* view,
    const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin, int mipLevel,
    bool bilinear, bool withCoat, const float* record) const
{
    checkOutput(values);
    const ColorReads& colors = colorReads();
    checkChannels(channels, colors.channels);
    if (!brdfModel) {
        std::fill_n(values, channels, 0.0f);
        return;
    }
    const RecordSource source(
        *this, colors, record, positionMM, origin, mipLevel, bilinear, withCoat);
    const float* r = source.get();
    const ParameterRecordView& parts = source.parts();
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

// Writes the Fresnel reflectance of the coat's surface, the same in each channel, and the mirrored
// direction. Without a base model or a coat both outputs are 0.
void svbrdf::evaluateClearcoatReflection(float* values, int channels, const float* incoming,
    float* mirrored, const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin,
    int mipLevel, bool bilinear, const float* record) const
{
    checkOutput(values);
    checkOutput(mirrored);
    const ColorReads& colors = colorReads();
    checkChannels(channels, colors.channels);
    float reflectance = 0.0f;
    std::fill_n(mirrored, 3, 0.0f);
    if (brdfModel && hasClearcoatForEvaluation()) {
        const RecordSource source(
            *this, colors, record, positionMM, origin, mipLevel, bilinear, true);
        const float* nc = source.get() + 6;
        const float eta = source.get()[9];
        // Cosine between the incoming direction and the coat normal, which both need unit length.
        // For the normal (0, 0, 1) the direction (0.6, 0, 0.8) gives c = 0.8 and is mirrored to
        // (-0.6, 0, 0.8).
        const float c = incoming[0] * nc[0] + incoming[1] * nc[1] + incoming[2] * nc[2];
        for (int i = 0; i < 3; ++i)
            mirrored[i] = 2.0f * c * nc[i] - incoming[i];
        if (c < 0.008f) {
            reflectance = 1.0f;
        } else {
            // Squared cosine inside the coat by Snell's law. It can drop below 0 only for eta
            // under 1, which means total reflection: c = 0.6 and eta = 0.5 give 1 - 0.64 / 0.25 =
            // -1.56.
            const float q = 1.0f - (1.0f - c * c) / (eta * eta);
            if (q < 0.0f) {
                reflectance = 1.0f;
            } else {
                const float t = std::sqrt(q);
                const float parallel = (t - c * eta) / (t + c * eta);
                const float perpendicular = (c - t * eta) / (c + t * eta);
                // Mean of the two polarisations. At c = 1 and eta = 1.5 both terms are -0.2, so
                // the reflectance is 0.04.
                reflectance = 0.5f * (parallel * parallel + perpendicular * perpendicular);
            }
        }
    }
    std::fill_n(values, channels, std::clamp(reflectance, 0.0f, 1.0f));
}

} // namespace MIRAVEL::brdf
