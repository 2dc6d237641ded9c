#pragma once

#include <miravel/brdf/CoatingLayer.h>

#include <string>

namespace MIRAVEL::brdf::test {

/// The five description values by name; an empty name is unset.
inline CoatingDescription describe(const std::wstring& transmission, const std::wstring& variant,
    const std::wstring& specular, const std::wstring& specularVariant, const std::wstring& fresnel)
{
    return { decode::TransmissionVariant(transmission), decode::ClearcoatRefractionVariant(variant),
        decode::SpecularVariant(specular), decode::BrdfModelVariant(specularVariant),
        decode::FresnelVariant(fresnel) };
}

} // namespace MIRAVEL::brdf::test
