/*
 * Creates, refills and copies resources whose values are uniform, with the parameter type given as
 * a plain index.
 */
#include <lumf/resource/UniformResources.h>

#include <boost/make_shared.hpp>

namespace lumf::resource {

RepresentationParameterType parameterTypeFromIndex(int index)
{
    // Out-of-range indices give the unset value rather than an unknown one.
    return RepresentationParameterType(
        static_cast<RepresentationParameterTypeBase::value_type>(index));
}

void setUniformValues(Resource& resource, const std::vector<float>& values)
{
    // Cleared before the new values are set, so that no component of the earlier content stays
    // beside them.
    resource.components.clear();
    resource.setValues(values);
}

ResourcePtr makeUniformResource(float value, int parameterTypeIndex)
{
    return boost::make_shared<Resource>(
        Resource::fromUniformValue(value, parameterTypeFromIndex(parameterTypeIndex)));
}

ResourcePtr makeUniformResourceFromValues(const std::vector<float>& values, int parameterTypeIndex)
{
    auto resource = boost::make_shared<Resource>();
    resource->parameterType = parameterTypeFromIndex(parameterTypeIndex);
    setUniformValues(*resource, values);
    return resource;
}

// The result is a new shared object; whether its members are duplicated or shared is up to the
// copy constructor of Resource.
ResourcePtr copyResource(const Resource& resource)
{
    return boost::make_shared<Resource>(resource);
}

} // namespace lumf::resource
