/*
 * Builds the constant resources that stand in for layer inputs, and gives access to the texture
 * inside a prepared resource. The default makers all go through one helper that pairs a list of
 * values with a parameter type.
 */
#include <miravel/brdf/LayerResources.h>

#include <miravel/utils/Texture.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <vector>

namespace MIRAVEL::brdf {

using lumf::RepresentationParameterType;
using lumf::resource::Resource;
using lumf::resource::ResourcePtr;

namespace {

ResourcePtr uniformResource(
    const std::vector<float>& values, const RepresentationParameterType& type)
{
    return boost::make_shared<Resource>(values, type);
}

} // namespace

ResourcePtr makeUniformResource(float value, const RepresentationParameterType& type)
{
    return uniformResource({ value }, type);
}

ResourcePtr defaultNormalResource()
{
    // The unperturbed normal, pointing straight along z.
    return uniformResource(
        { 0.0f, 0.0f, 1.0f }, RepresentationParameterType(RepresentationParameterTypeBase::Normal));
}

ResourcePtr defaultIorResource()
{
    return makeUniformResource(
        1.0f, RepresentationParameterType(RepresentationParameterTypeBase::IOR));
}

ResourcePtr defaultLobeResource()
{
    return makeUniformResource(
        0.0f, RepresentationParameterType(RepresentationParameterTypeBase::Lobe));
}

ResourcePtr defaultInternalReflectionResource()
{
    return makeUniformResource(0.0f, RepresentationParameterType());
}

ResourcePtr defaultTransmissionColorResource(const lumf::resource::ColorSpecPtr& colorSpec)
{
    // Without a colour specification, or with one that reports no channels, a single channel is
    // used so that the value list is never empty.
    const std::size_t channels
        = colorSpec ? std::max<std::size_t>(colorSpec->getNumChannels(), 1) : 1;
    auto resource = uniformResource(std::vector<float>(channels, 1.0f),
        RepresentationParameterType(RepresentationParameterTypeBase::Color));
    resource->setColorSpec(colorSpec);
    return resource;
}

std::shared_ptr<const lumf::resource::FloatTexture> preparedTexture(const ResourcePtr& prepared)
{
    // A null or empty resource at any level yields a null pointer rather than an exception.
    if (!prepared || prepared->components.empty() || !prepared->components.front()
        || prepared->components.front()->empty())
        return nullptr;
    // The texture lives as long as the prepared resource that holds it.
    const std::shared_ptr<const Resource> owner(
        prepared.get(), [keep = prepared](const Resource*) {});
    // Aliasing constructor: the pointer addresses the first level of the first component but
    // shares ownership with owner, whose deleter does nothing except hold the prepared resource.
    return { owner, &prepared->components.front()->front() };
}

} // namespace MIRAVEL::brdf
