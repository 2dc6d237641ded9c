#pragma once

#include <lumf/RepresentationParameterType.h>
#include <lumf/resource/Resource.h>

#include <vector>

// Resources that hold fixed values (uniform resources) and shared copies of
// resources. A uniform resource has exactly one component of exactly one
// 1 x 1 x 1 level with one float channel per value; nothing else is set.
// Nothing here throws but for allocation.

namespace lumf::resource {

/// The parameter kind of `index` ("Color" 0 ... "SpecularAmount" 9); unset
/// for any other index.
RepresentationParameterType parameterTypeFromIndex(int index);

/// Turns `resource` into a uniform resource of `values`: its components are
/// released and replaced by one component of one level holding the values,
/// and its per-component lists hold one empty element each.
void setUniformValues(Resource& resource, const std::vector<float>& values);

/// A new uniform resource of one value.
ResourcePtr makeUniformResource(float value, int parameterTypeIndex);

/// A new uniform resource of one channel per value.
ResourcePtr makeUniformResourceFromValues(const std::vector<float>& values, int parameterTypeIndex);

/// A new shared deep copy of `resource`.
ResourcePtr copyResource(const Resource& resource);

} // namespace lumf::resource
