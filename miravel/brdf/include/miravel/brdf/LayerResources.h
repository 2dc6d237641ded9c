#pragma once

#include <lumf/RepresentationParameterType.h>
#include <lumf/resource/Resource.h>

#include <memory>

// The prepared resources a coating layer falls back on when its item lacks
// a parameter, and the texture view of a prepared resource. Each default is
// a new resource holding one uniform value list.

namespace MIRAVEL::brdf {

/// One uniform value of parameter type `type`.
lumf::resource::ResourcePtr makeUniformResource(
    float value, const lumf::RepresentationParameterType& type);
/// (0, 0, 1), type Normal.
lumf::resource::ResourcePtr defaultNormalResource();
/// 1.0, type IOR.
lumf::resource::ResourcePtr defaultIorResource();
/// 0.0, type Lobe.
lumf::resource::ResourcePtr defaultLobeResource();
/// 0.0 without a parameter type.
lumf::resource::ResourcePtr defaultInternalReflectionResource();
/// 1.0 in every channel of `colorSpec` (one channel without a spec), type
/// Color, with that spec set.
lumf::resource::ResourcePtr defaultTransmissionColorResource(
    const lumf::resource::ColorSpecPtr& colorSpec);

/// Level 0 of the first component of a prepared resource (which has one
/// component of one float texture, or one uniform value list), sharing the
/// resource instead of copying it; null for an empty pointer or a resource
/// without levels.
std::shared_ptr<const lumf::resource::FloatTexture> preparedTexture(
    const lumf::resource::ResourcePtr& prepared);

} // namespace MIRAVEL::brdf
