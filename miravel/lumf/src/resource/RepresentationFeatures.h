#pragma once

#include <lumf/LumfVersion.h>

// The feature codes of the version table that the representation version
// rules raise to, named by what they gate there, and the two steps every rule
// is made of. Private to the rules.

namespace lumf::detail {

enum RepresentationFeature : unsigned int {
    arithmeticOperatorsFeature = 0,
    refractingCoatFeature = 1,
    schlickFresnelFeature = 2,
    flakeBtfFeature = 3,
    thetaFiTableFeature = 3,
    nonRefractingCoatFeature = 4,
    displacementFilterFeature = 5,
    transparencyFilterFeature = 6,
    ggxSpecularFeature = 7,
    volumetricFeature = 9,
    spectralDataFeature = spectralResourceFeature,
    compensationModelsFeature = 11,
    coloredSchlickFresnelFeature = 12,
    ross2005VariantFeature = 13,
    dspbrCoatFeature = 14,
    simpleFresnelFeature = 19,
    layeringFeature = 19,
    volumeIorFeature = 19,
    transmissionModelsFeature = 20,
    spectralCarPaint2DataFeature = 22,
    charlieSheenFeature = 23,
    normalizedSchlickFresnelFeature = 26,
    multipleGgxLobesFeature = 27,
    unsupportedFeature = 28,
};

inline constexpr LumfVersion plainVersion { 1, 0, 0 };
inline constexpr LumfVersion lowestValidVersion { 0, 1, 0 };

inline LumfVersion featureVersion(unsigned int feature)
{
    return getMinimumVersionForFeature(feature);
}

inline void raiseTo(LumfVersion& version, const LumfVersion& other)
{
    if (version < other)
        version = other;
}

} // namespace lumf::detail
