/*
 * Builds small models, descriptions and uniform resources for the tests, so that each test only
 * changes the part it is about. A BRDF description goes into a model through setModelInfo() and
 * resources go under numbered keys; a coat description is passed on separately. The ready-made GGX
 * model combines these steps and has no coat description set.
 */
#pragma once

#include <miravel/decode/SvbrdfModel.h>

#include <miravel/brdf/CoatingLayer.h>

#include <boost/make_shared.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Small SVBRDF models built in memory for the record and evaluation tests,
// and the text of the error a call on them throws.

namespace MIRAVEL::brdf::test {

// One value per channel: three values make a colour, one value a scalar.
inline lumf::resource::ResourcePtr uniformResource(
    std::vector<float> values, RepresentationParameterTypeBase::value_type type)
{
    return boost::make_shared<lumf::resource::Resource>(
        values, lumf::RepresentationParameterType(type));
}

/// The text of the runtime error `call` throws, or "nothing thrown".
template <typename Call> std::string thrownText(Call call)
{
    // Other exception types pass through and fail the test. The text is copied into the returned
    // string before the exception object goes away.
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "nothing thrown";
}

inline BrdfModelInfo ggxInfo(bool anisotropic = false)
{
    BrdfModelInfo info;
    info.modelKind = decode::SpecularVariant(SpecularVariantBase::GGX);
    info.fresnel = true;
    info.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::Schlick1994);
    info.anisotropic = anisotropic;
    return info;
}

/// GGX with Schlick Fresnel: diffuse (0.2, 0.4, 0.6), specular 1, lobe 0.3,
/// F0 0.04, transmission (0.5, 0.5, 0.5).
inline std::shared_ptr<svbrdf> makeGgxModel()
{
    using Type = RepresentationParameterTypeBase;
    auto model = std::make_shared<svbrdf>();
    // Type 0 means no shadow model. The record size and layout depend on this description, so it
    // is set before the model is used.
    model->setModelInfo(ggxInfo(), 0);
    // The three diffuse channels differ, so a swapped channel is noticed.
    model->parameter(0) = uniformResource({ 0.2f, 0.4f, 0.6f }, Type::Color);
    model->parameter(2) = uniformResource({ 1.0f, 1.0f, 1.0f }, Type::Color);
    model->parameter(5) = uniformResource({ 0.3f }, Type::Lobe);
    model->parameter(6) = uniformResource({ 0.04f }, Type::Fresnel);
    model->parameter(13) = uniformResource({ 0.5f, 0.5f, 0.5f }, Type::Color);
    return model;
}

// Without rough the specular fields stay unset, and that is what gives a smooth coat; there is no
// separate flag for it in the description.
inline CoatingDescription coatDescription(TransmissionVariantBase::value_type transmission,
    const decode::ClearcoatRefractionVariant& refraction, bool rough)
{
    CoatingDescription description;
    description.transmissionModel = decode::TransmissionVariant(transmission);
    description.transmissionVariant = refraction;
    if (rough) {
        description.specularModel = decode::SpecularVariant(SpecularVariantBase::GGX);
        description.specularVariant = decode::BrdfModelVariant(BrdfModelVariantBase::Ross2005);
    }
    description.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::SimpleFresnel);
    return description;
}

} // namespace MIRAVEL::brdf::test
