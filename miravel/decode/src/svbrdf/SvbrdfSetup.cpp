/*
 * Sets up the state a model evaluates and writes from: BRDF and shadow models, coating settings
 * and target colour space. A coating arrives either as a layer, whose textures go into
 * coatParameters, or as a filter item; both end in setCoatingDescription, which rebuilds the coat
 * models and, unless told to keep it, the representation item. Resolving a colour spec searches
 * the resources already in parameters and coatParameters, so these have to be filled first.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/CoatingLayer.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/legacy/common/ShadowModels.h>

#include <lumf/node/ResourceSemantics.h>

#include <ov/base/ProgressListener.h>

#include <boost/make_shared.hpp>

#include <stdexcept>

namespace MIRAVEL::brdf {

namespace {

namespace shadow = legacy::btfdecode;

// Types outside 1 to 4 give null, and setModelInfo tests that same range for hasShadowModel, so a
// new case has to be added in both places.
std::shared_ptr<shadow::SVBRDFShadowModel> makeShadowModel(int type)
{
    // Resolution and lobe counts are those the legacy parameter files hold.
    switch (type) {
    case 1:
        return std::make_shared<shadow::PTMShadowModel>();
    case 2:
        return std::make_shared<shadow::CosLobesShadowModel>(2);
    case 3:
        return std::make_shared<shadow::ExplicitShadowModelDiffuse>(5);
    case 4:
        return std::make_shared<shadow::ExplicitShadowModelColor>(5, 3);
    default:
        return nullptr;
    }
}

bool holdsReconstruction(const lumf::resource::NonSpectralColorSpec& spec)
{
    return spec.reconstruction
        && spec.reconstruction != lumf::resource::SpectralReconstructionSpec::getEmpty();
}

} // namespace

void svbrdf::setModelInfo(const BrdfModelInfo& info, int shadowType)
{
    // The test for an existing brdfModel lets a first call through even when its info equals the
    // initial modelInfo; otherwise no model would be created.
    if (brdfModel && info == modelInfo && shadowType == shadowModelType)
        return;
    modelInfo = info;
    shadowModelType = shadowType;
    brdfModel = modelInfo.createModel();
    shadowModel = makeShadowModel(shadowType);
    hasShadowModel = shadowType >= 1 && shadowType <= 4;
}

void svbrdf::setCoatingDescription(const CoatingDescription& description, bool keepItem)
{
    hasCoating = true;
    coatTransmissionVariant = description.transmissionModel;
    coatRefractionVariant = description.transmissionVariant;
    coatReflectionModel = description.specularModel;
    coatReflectionVariant = description.specularVariant;
    coatFresnelVariant = description.fresnelVariant;
    // Runs after the five settings above are stored, and before the item is rebuilt from them.
    rebuildCoatModels();
    if (!keepItem)
        rebuildRepresentationItem();
}

void svbrdf::readCoatingDescription(
    const lumf::resource::LumfRepresentationItem& filter, bool keepItem)
{
    // Checked before anything is stored, so a wrong item leaves the model's coating as it was.
    if (filter.getItemType() != lumf::resource::RepresentationItemType::ClearCoatFilter)
        throw std::runtime_error("Invalid RepresentationItemType - expected FILTER_CLEARCOAT");
    CoatingDescription description;
    // An empty or absent text leaves the value unset; a foreign name stays
    // as an unknown value that matches no model.
    description.transmissionModel
        = decode::TransmissionVariant(filter.getStringParameter("TransmissionModel"));
    description.transmissionVariant
        = decode::ClearcoatRefractionVariant(filter.getStringParameter("TransmissionVariant"));
    // The Fresnel variant is fixed here rather than read from the filter, and the two specular
    // fields keep their initial values.
    description.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::SimpleFresnel);
    setCoatingDescription(description, keepItem);
}

void svbrdf::setTargetColorSpec(const ColorSpecPtr& spec, bool resolve)
{
    colorSpec = spec;
    using lumf::resource::NonSpectralColorSpec;
    const auto* target = dynamic_cast<const NonSpectralColorSpec*>(spec.get());
    // Without resolve, or for a target that is not a non-spectral spec or is canonical already,
    // the given spec stands as set above.
    if (!resolve || !target || target->isCanonical(false))
        return;

    ColorSpecPtr chosen;
    lumf::resource::SpectralReconstructionSpecPtr candidate;
    bool canonicalFound = false;
    // The break below leaves only the inner loop, so the coat's resources are still searched after
    // a match among the base ones. Only colour resources with the target's projection count.
    for (const auto* table : { &parameters, &coatParameters }) {
        for (const ResourcePtr& resource : *table) {
            if (!resource || resource->parameterType != RepresentationParameterTypeBase::Color)
                continue;
            const ColorSpecPtr& own = resource->getColorSpec();
            const auto* nonSpectral = dynamic_cast<const NonSpectralColorSpec*>(own.get());
            if (!nonSpectral || !nonSpectral->projection || !target->projection
                || !nonSpectral->projection->isIdentical(*target->projection))
                continue;
            const bool equal = nonSpectral->isIdentical(*target);
            if (nonSpectral->isCanonical(false)) {
                // The first canonical spec overrides whatever non-canonical ones offered before
                // it: its reconstruction becomes the candidate and an earlier match is dropped.
                // From then on non-canonical specs are ignored.
                if (!canonicalFound) {
                    canonicalFound = true;
                    candidate = nonSpectral->reconstruction;
                    chosen.reset();
                }
                if (equal) {
                    chosen = own;
                    break;
                }
            } else if (!canonicalFound) {
                // The first usable reconstruction wins, and only while no resource has matched the
                // target exactly.
                if (holdsReconstruction(*nonSpectral) && !chosen && !candidate)
                    candidate = nonSpectral->reconstruction;
                if (equal)
                    chosen = own;
            }
        }
    }
    // A full match adopts the resource's own spec object. Failing that, the target keeps its name
    // and projection but borrows the reconstruction found; with neither, the spec set at the start
    // remains.
    if (chosen)
        colorSpec = chosen;
    else if (candidate)
        colorSpec
            = boost::make_shared<NonSpectralColorSpec>(target->name, target->projection, candidate);
}

void svbrdf::setCoatingLayer(const CoatingLayer& layer, ov::ProgressListener* progress)
{
    const auto report = [progress](double fraction) {
        if (progress)
            progress->setProgress(fraction);
    };
    const ResourcePtr normal = layer.getNormalTexture(false);
    // One normal resource serves both refraction and reflection, as does the IOR below;
    // buildCoatingLayer looks both keys up again when the coat is written.
    coatParameters[lumf::TransmissionNormal] = normal;
    coatParameters[lumf::SpecularNormal] = normal;
    report(0.2);
    const ResourcePtr ior = layer.getIorTexture(false);
    coatParameters[lumf::TransmissionIOR] = ior;
    coatParameters[lumf::SpecularIOR] = ior;
    report(0.4);
    coatParameters[lumf::SpecularLobes] = layer.getSpecularLobeTexture(false);
    report(0.6);
    coatParameters[lumf::TransmissionColor] = layer.getTransmissionColorTexture(false);
    report(0.8);
    coatParameters[lumf::TransmissionInternalReflectionAmount]
        = layer.getInternalReflectionTexture(false);
    report(1.0);
    // Comes last because an item rebuild started from here reads coatParameters through
    // buildCoatingLayer.
    setCoatingDescription(layer.getDescription());
}

} // namespace MIRAVEL::brdf
