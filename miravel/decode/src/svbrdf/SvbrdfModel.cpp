/*
 * Sets up an SVBRDF model and clears a used one. Construction and reset both go through resetCoat,
 * which restores the coat variants to their defaults and then rebuilds the two coat model objects
 * from them. Those objects are derived from the variants, so code that changes a coat variant must
 * call rebuildCoatModels afterwards, or they keep describing the old setting.
 */
#include <miravel/decode/SvbrdfModel.h>

#include "SvbrdfColorReads.h"

#include <lumf/resource/LumfRepresentationItem.h>
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/CoatingLayer.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/legacy/common/ShadowModels.h>

namespace MIRAVEL::brdf {

svbrdf::svbrdf()
    : transmissionModel(TransmissionVariantBase::NonRefractiveDirac)
    , parameters(parameterSlotCount)
    , coatParameters(parameterSlotCount)
    , colorSpec(lumf::resource::ColorSpec::sRGB_E())
    , m_colorReads(std::make_unique<ColorReadStore>())
{
    resetCoat();
}

svbrdf::~svbrdf() = default;

void svbrdf::reset()
{
    modelInfo = BrdfModelInfo();
    shadowModelType = 0;
    hasCoating = false;
    resetCoat();
    brdfModel.reset();
    shadowModel.reset();
    representationItem.reset();
    namedResources.clear();
    // The tables keep parameterSlotCount null entries instead of becoming empty, because other
    // methods index them directly by semantic key without a range check.
    parameters.assign(parameterSlotCount, nullptr);
    coatParameters.assign(parameterSlotCount, nullptr);
    diffuseFactor.reset();
    specularFactor.reset();
    normalExaggeration = 0.0f;
    hasShadowModel = false;
    invalidResourcesWarned = false;
    colorSpec = lumf::resource::ColorSpec::sRGB_E();
}

void svbrdf::resetCoat()
{
    coatTransmissionVariant = decode::TransmissionVariant(TransmissionVariantBase::RefractiveDirac);
    coatRefractionVariant = decode::ClearcoatRefractionVariant(
        ClearcoatRefractionVariantBase::NoSolidAngleCompression);
    coatReflectionModel.reset();
    coatReflectionVariant.reset();
    coatFresnelVariant = decode::FresnelVariant(FresnelVariantBase::SimpleFresnel);
    rebuildCoatModels();
}

void svbrdf::rebuildCoatModels()
{
    coatTransmission
        = CoatingLayer::createTransmissionModel(coatTransmissionVariant, coatRefractionVariant);
    coatReflection = CoatingLayer::createReflectionModel(
        coatReflectionModel, coatReflectionVariant, coatFresnelVariant);
}

} // namespace MIRAVEL::brdf
