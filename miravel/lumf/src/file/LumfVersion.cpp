#include <lumf/LumfVersion.h>

#include <array>
#include <cstdint>

namespace lumf {

std::wstring LumfVersion::toString(bool longForm) const
{
    // std::to_wstring never groups digits, whatever the global locale says.
    std::wstring text = std::to_wstring(major) + L'.' + std::to_wstring(minor);
    if (longForm)
        text += L'.' + std::to_wstring(revision);
    return text;
}

void LumfVersion::raiseToFeature(unsigned int code)
{
    const LumfVersion minimum = getMinimumVersionForFeature(code);
    if (*this < minimum)
        *this = minimum;
}

LumfVersion getCurrentVersion() noexcept
{
    return { 1, 9, 0 };
}

LumfVersion getMinimumVersionForFeature(unsigned int code) noexcept
{
    // Indexed by feature code; a feature's version is fixed once released.
    static constexpr std::array<LumfVersion, 29> minimumVersions { {
        { 1, 1, 0 }, // 0 car paint
        { 1, 1, 0 }, // 1 SVBRDF
        { 1, 1, 0 }, // 2 layered
        { 1, 2, 0 }, // 3 diffuse model
        { 1, 3, 0 }, // 4 specular models
        { 1, 4, 0 }, // 5 transmission models
        { 1, 4, 0 }, // 6 tabulated BRDF
        { 1, 5, 0 }, // 7 flakes BTF
        { 1, 5, 1 }, // 8 clear-coat filter
        { 1, 6, 0 }, // 9 transparency filter
        { 1, 6, 1 }, // 10 displacement filter
        { 1, 7, 0 }, // 11 addition operator
        { 1, 7, 0 }, // 12 multiplication operator
        { 1, 7, 0 }, // 13 subtraction operator
        { 1, 7, 1 }, // 14 division operator
        { 1, 8, 0 }, // 15 layering operator
        { 1, 8, 0 }, // 16 volumetric
        { 1, 8, 0 }, // 17 decorrelated full matrix factorization
        { 1, 8, 0 }, // 18 decorrelated per-view factorization
        { 1, 8, 0 }, // 19 diffuse energy compensation
        { 1, 8, 0 }, // 20 specular energy compensation
        { 1, 8, 0 }, // 21 sheen energy compensation
        { 1, 8, 0 }, // 22 sheen model
        { 1, 9, 0 }, // 23 chunked and sparse data, unresolved lookups
        { 1, 9, 0 }, // 24
        { 1, 100, 0 }, // 25 to 28: not readable by any released version
        { 1, 100, 0 },
        { 1, 100, 0 },
        { 1, 100, 0 },
    } };
    return code < minimumVersions.size() ? minimumVersions[code] : LumfVersion { 1, 0, 0 };
}

} // namespace lumf
