/*
 * Fills a flat float record with the parameter values of a model at one position. The record is
 * first cut into blocks, then given defaults, and then overwritten by the resources that exist, so
 * an absent parameter keeps its default. The order matters: Fresnel is read before the specular
 * colour that may be divided by it, factors are multiplied in after the colours, and the normal is
 * normalised before it is exaggerated. Failed reads do not stop the fill; the reader collects them
 * and they lead to a warning near the end.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <lumf/node/ResourceSemantics.h>
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/utils/Logger.h>

#include "../ScratchFloats.h"
#include "SvbrdfColorReads.h"
#include "SvbrdfRecordLayout.h"

#include <algorithm>
#include <cmath>

namespace MIRAVEL::brdf {

namespace {

/// Reads of one fill: the position, the sampling choices and the collected
/// success of every read.
class RecordReader {
public:
    // A negative level is treated as level 0, since the member is unsigned and would otherwise
    // wrap to a huge value.
    RecordReader(const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin,
        int level, bool bilinear)
        : m_position { positionMM.first, positionMM.second }
        , m_origin(origin)
        , m_level(level < 0 ? 0 : std::uint64_t(level))
        , m_bilinear(bilinear)
    {
    }

    /// Stored values; nothing for an empty resource.
    void read(const lumf::resource::ResourcePtr& resource, float* out, int count)
    {
        // An absent resource is not an error: the output keeps the default written earlier and the
        // success flag is unchanged.
        if (resource && count > 0 && !readStored(*resource, out, std::size_t(count)))
            m_ok = false;
    }
    /// Values converted by the read's transform, as the resource's own
    /// transformed read converts them.
    void readColor(const ColorRead& color, float* out, int count)
    {
        if (!color.resource || count <= 0)
            return;
        // A constant of matching length is copied without reading the resource, so the position,
        // level and filtering play no part in it.
        if (color.constant.size() == std::size_t(count)) {
            std::copy_n(color.constant.data(), count, out);
            return;
        }
        if (!color.transform) {
            read(color.resource, out, count);
            return;
        }
        // The transform writes color.outputs values, so a different count would overrun the block
        // or leave part of it unset. The output keeps its default and the fill is marked as
        // failed.
        if (std::size_t(count) != color.outputs) {
            m_ok = false;
            return;
        }
        // In place only when both strides agree.
        const bool inPlace = color.inputs == color.outputs;
        // With 1 input and 3 outputs, the stored value goes to a scratch buffer of one float and
        // the transform writes three floats to out. With 3 of each, the values are read straight
        // into out and converted there.
        decode::detail::ScratchFloats<32> scratch(inPlace ? 0 : color.inputs);
        float* values = inPlace ? out : scratch.data();
        if (!readStored(*color.resource, values, color.inputs)) {
            m_ok = false;
            return;
        }
        color.transform->apply(
            ov::StridedRange<const float*> { values, color.inputs, values + color.inputs },
            ov::StridedOpenRange<float*> { out, color.outputs });
    }
    void fail() { m_ok = false; }
    bool ok() const { return m_ok; }

private:
    bool readStored(const lumf::resource::Resource& resource, float* out, std::size_t count) const
    {
        return resource.getValuesAtMM(
            out, count, m_position, m_origin, m_level, m_bilinear, nullptr, true, 0);
    }

    lumf::resource::Vector2d m_position;
    lumf::ImageOrigin m_origin;
    std::uint64_t m_level;
    bool m_bilinear;
    bool m_ok = true;
};

void multiplyByFactor(RecordReader& reader, const ColorRead& factor, float* color, int channels)
{
    if (!factor.resource)
        return;
    decode::detail::ScratchFloats<32> values { static_cast<std::size_t>(channels) };
    // Starting at 1 means that a factor read that stops before writing anything leaves the colour
    // as it was.
    std::fill_n(values.data(), channels, 1.0f);
    reader.readColor(factor, values.data(), channels);
    for (int c = 0; c < channels; ++c)
        color[c] *= values.data()[c];
}

// Only the first level of the first component is looked at. The result is 0 if there is none,
// which the caller has to catch before dividing by it.
int channelsPerComponent(const lumf::resource::Resource& resource)
{
    if (resource.components.empty() || !resource.components.front()
        || resource.components.front()->empty())
        return 0;
    return int(resource.components.front()->front().getChannels());
}

// Returns one of its arguments by reference. When an argument is a temporary, such as the nullptr
// passed for the surface normal, the result is valid only within the same full expression.
const lumf::resource::ResourcePtr& firstPresentResource(const lumf::resource::ResourcePtr& a,
    const lumf::resource::ResourcePtr& b, const lumf::resource::ResourcePtr& c)
{
    return a ? a : (b ? b : c);
}

void exaggerate(float* normal, float exaggeration)
{
    constexpr float halfPi = 1.5707964f;
    constexpr float twoPi = 6.2831855f;
    // Rounding can push z slightly beyond 1, for which acos would return NaN.
    const float theta = std::acos(std::clamp(normal[2], -1.0f, 1.0f));
    float phi = std::atan2(normal[1], normal[0]);
    if (phi < 0.0f)
        phi += twoPi;
    const float exaggerated = std::pow(theta / halfPi, 1.0f - exaggeration) * halfPi;
    normal[0] = std::sin(exaggerated) * std::cos(phi);
    normal[1] = std::sin(exaggerated) * std::sin(phi);
    normal[2] = std::cos(exaggerated);
}

} // namespace

int svbrdf::getChannelCount() const
{
    return colorReads().channels;
}

// The size is in bytes, at 4 per float, so a layout of 23 floats gives 92. Without a BRDF model it
// is 0, which fits prepareEvaluationRecord, as that returns without writing in this case.
std::uint64_t svbrdf::getEvaluationRecordSize() const
{
    if (!brdfModel)
        return 0;
    return 4
        * makeSvbrdfRecordLayout(
            brdfModel.get(), coatTransmission.get(), coatReflection.get(), getChannelCount())
              .floats;
}

void svbrdf::prepareEvaluationRecord(const std::pair<double, double>& positionMM,
    const lumf::ImageOrigin& origin, float* record, int mipLevel, bool bilinear, bool withCoat,
    bool initializeOnlyUsed) const
{
    if (!brdfModel)
        return;
    // The channel count must be the one that getEvaluationRecordSize used, because it shifts the
    // offsets of the blocks behind the diffuse colour.
    const ColorReads& colors = colorReads();
    const ParameterRecordView view = makeParameterRecordView(
        record, brdfModel.get(), coatTransmission.get(), coatReflection.get(), colors.channels);
    fillSvbrdfRecord(*this, colors, view, record, positionMM, origin, mipLevel, bilinear, withCoat,
        initializeOnlyUsed);
}

void fillSvbrdfRecord(const svbrdf& svbrdfModel, const svbrdf::ColorReads& colors,
    const svbrdf::ParameterRecordView& view, float* record,
    const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin, int mipLevel,
    bool bilinear, bool withCoat, bool initializeOnlyUsed)
{
    // The BRDF model is dereferenced without a check, so a caller that comes here directly must
    // make sure it is set and that view was laid out over the same record.
    const LambertBasedBrdfModel<float>& model = *svbrdfModel.brdfModel;
    const auto& parameters = svbrdfModel.parameters;
    const auto& coatParameters = svbrdfModel.coatParameters;
    const int g = colors.channels;
    const int y = view.specularLobeCount;
    const int z = view.gaussianLobeCount;
    const int f = view.fresnelCount;
    const int s = view.sheenLobeCount;
    const bool sheen = model.hasSheen();
    // With initializeOnlyUsed set and no coat requested, the coat floats are not written at all
    // and keep whatever the buffer held before.
    const bool coatBlocks = withCoat || !initializeOnlyUsed;
    // The head of the record has fixed places: alpha at 0, normal at 1 to 3, rotation at 4,
    // specular amount at 5, coat normal at 6 to 8, coat IOR at 9 and internal reflection at 10.
    float* const normal = record + 1;
    float* const coatNormal = record + 6;

    // 1. Defaults of every block that exists.
    record[0] = 1.0f;
    std::fill_n(normal, 3, 0.0f);
    normal[2] = 1.0f;
    record[4] = 0.0f;
    record[5] = 1.0f;
    // One fill covers both kinds of lobe, since the Gaussian values directly follow the y analytic
    // ones.
    std::fill_n(view.specularLobe, y + z, 0.5f);
    std::fill_n(view.fresnel, f, 1.0f);
    std::fill_n(view.diffuseColor, g, 0.0f);
    std::fill_n(view.specularColor, g, 1.0f);
    std::fill_n(view.transmissionColor, g, 0.0f);
    if (coatBlocks) {
        std::fill_n(coatNormal, 3, 0.0f);
        coatNormal[2] = 1.0f;
        record[9] = 1.0f;
        record[10] = 0.0f;
        if (view.clearcoatColor)
            std::fill_n(view.clearcoatColor, g, 1.0f);
        if (view.clearcoatLobe)
            *view.clearcoatLobe = 0.0f;
    }
    if (sheen || !initializeOnlyUsed) {
        if (view.sheenLobe)
            std::fill_n(view.sheenLobe, s, 0.5f);
        if (view.sheenColor)
            std::fill_n(view.sheenColor, g, 0.0f);
    }

    RecordReader reader(positionMM, origin, mipLevel, bilinear);
    // 2. - 7. Fresnel and colours.
    const bool storedFresnel = f > 0 && svbrdfModel.modelInfo.hasFresnelParameter();
    // Read ahead of the specular colour, because the division below needs the stored values and
    // not the default of 1.
    if (storedFresnel)
        reader.read(parameters[lumf::SpecularFresnel], view.fresnel, f);
    reader.readColor(colors[ColorSlot::Diffuse], view.diffuseColor, g);
    reader.readColor(colors[ColorSlot::Transmission], view.transmissionColor, g);
    // With neither a specular colour nor a factor, a Fresnel term that is not normalised is
    // divided out of the default colour: a value of 0.04 gives 1 / 0.04 = 25, so that colour times
    // Fresnel is 1 again. A single Fresnel value serves all channels; other mismatched counts skip
    // the division.
    if (parameters[lumf::SpecularColor]) {
        reader.readColor(colors[ColorSlot::Specular], view.specularColor, g);
    } else if (!svbrdfModel.specularFactor && f > 0 && !model.isFresnelNormalized()
        && (f == g || f == 1)) {
        // A zero Fresnel value must not turn the colour into infinity.
        for (int c = 0; c < g; ++c)
            view.specularColor[c] /= std::max(view.fresnel[f == 1 ? 0 : c], 1e-8f);
    }
    multiplyByFactor(reader, colors[ColorSlot::DiffuseFactor], view.diffuseColor, g);
    // Without a specular colour resource the block still holds its default of 1 here, so the
    // result is the factor itself.
    multiplyByFactor(reader, colors[ColorSlot::SpecularFactor], view.specularColor, g);

    // 8. Normal.
    const bool normalStored = parameters[lumf::DiffuseNormal] || parameters[lumf::SpecularNormal];
    reader.read(firstPresentResource(
                    parameters[lumf::DiffuseNormal], parameters[lumf::SpecularNormal], nullptr),
        normal, 3);

    // 9. Lobe parameters.
    const svbrdf::ResourcePtr& lobe = parameters[lumf::SpecularLobes];
    const svbrdf::ResourcePtr& gaussian = parameters[lumf::SpecularGaussianLobes];
    bool gaussianInvalid = false;
    // If the model has Gaussian lobes but no resource for them, neither branch runs and the lobe
    // values stay at 0.5.
    if (z > 0 && gaussian) {
        if (y > 0 && lobe) {
            // A resource with fewer channels than the model needs is padded with its last value:
            // for y = 4 and stored values a, b the block becomes a, b, b, b.
            const int read = std::min<int>(y, int(lobe->getNumChannels()));
            if (read > 0) {
                reader.read(lobe, view.specularLobe, read);
                std::fill(
                    view.specularLobe + read, view.specularLobe + y, view.specularLobe[read - 1]);
            }
        }
        // For z = 6 and 2 channels per component, 3 lobes are needed, so the resource must have at
        // least 3 components, and 6 floats are read. Fewer components count as invalid and the
        // defaults stay.
        const int k = channelsPerComponent(*gaussian);
        const int lobes = k > 0 ? z / k : 0;
        if (k <= 0 || int(gaussian->components.size()) < lobes) {
            gaussianInvalid = true;
            reader.fail();
        } else if (lobes > 0) {
            reader.read(gaussian, view.specularLobe + y, lobes * k);
        }
    } else if (z == 0 && y > 0 && lobe) {
        reader.read(lobe, view.specularLobe, y);
    }

    // 10. - 12.
    reader.read(parameters[lumf::TransparencyAlpha], record, 1);
    record[0] = std::clamp(record[0], 0.0f, 1.0f);
    reader.read(parameters[lumf::SpecularAnisoRotation], record + 4, 1);
    // For a model that does not preserve energy the amount stays at 1, even if a resource for it
    // exists.
    if (svbrdfModel.modelInfo.energyPreserving)
        reader.read(parameters[lumf::SpecularAmount], record + 5, 1);

    // 13. Clear coat.
    if (withCoat) {
        reader.read(
            firstPresentResource(parameters[lumf::ClearCoatNormal],
                coatParameters[lumf::TransmissionNormal], coatParameters[lumf::SpecularNormal]),
            coatNormal, 3);
        reader.read(firstPresentResource(parameters[lumf::ClearCoatIOR],
                        coatParameters[lumf::TransmissionIOR], coatParameters[lumf::SpecularIOR]),
            record + 9, 1);
        if (view.clearcoatColor)
            reader.readColor(colors[ColorSlot::CoatTransmission], view.clearcoatColor, g);
        // The pointer is null unless the coat reflection model is rough, so a smooth coat ignores
        // its lobe resource.
        if (view.clearcoatLobe)
            reader.read(coatParameters[lumf::SpecularLobes], view.clearcoatLobe, 1);
        if (svbrdfModel.usesCoatInternalReflection())
            reader.read(coatParameters[lumf::TransmissionInternalReflectionAmount], record + 10, 1);
    }

    // 14. Sheen.
    if (sheen) {
        reader.readColor(colors[ColorSlot::Sheen], view.sheenColor, g);
        if (s > 0)
            reader.read(parameters[lumf::SheenLobes], view.sheenLobe, s);
    }

    // 15. One warning per model, also under concurrent fills.
    if (!reader.ok() && !svbrdfModel.invalidResourcesWarned.exchange(true)) {
        // The flag set by the exchange stays set until reset, so later failures on this model are
        // not logged.
        if (gaussianInvalid) {
            MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::warning)
                << L"Invalid GaussianLobe resource";
        }
        MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::warning)
            << L"Invalid resources for given SVBRDF representation (e.g. wrong number of "
               L"channels)! Ignoring respective resources.";
    }

    // 16. - 17. Normal. The default (0, 0, 1) is a unit vector already.
    const float length = normalStored
        ? std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2])
        : 1.0f;
    // A stored normal of length zero is left as it is, since dividing by its length would produce
    // NaN.
    if (length > 0.0f && length != 1.0f)
        for (int i = 0; i < 3; ++i)
            normal[i] /= length;
    // Has to follow the normalisation, because exaggerate takes the z component as the cosine of
    // the tilt angle.
    if (svbrdfModel.normalExaggeration != 0.0f)
        exaggerate(normal, svbrdfModel.normalExaggeration);
}

} // namespace MIRAVEL::brdf
