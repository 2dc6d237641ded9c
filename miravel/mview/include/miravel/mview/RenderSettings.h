#pragma once

#include <miravel/mview/Matrix3.h>

namespace MIRAVEL::mview {

/// What the renderer computes: lights, environment, shadows, tessellation,
/// the render colour space and debugging switches. A plain record copied
/// by value; program builds keep a copy and compare it with operator==.
/// Flags are one byte each, 0 or 1.
struct RenderSettings {
    int numAmbientPointLights = 0;
    int numEnvironmentLights = 16;
    int numShadowEnvironmentLights = 3;
    int shLevels = 0;
    int reserved0 = 0;
    bool hasAmbient = false;
    bool shadowsEnabled = false;
    bool onlyMarkedShadowCasters = true;
    bool viewerNormalCorrection = true;
    bool geometricNormalTest = false;
    bool environmentLighting = false;
    bool showEnvironmentBackground = true;
    bool diffuseIgnoresEnvironment = false;
    /// Not compared.
    int ambientOcclusionResolution = 0;
    /// Render space to XYZ (row vector times matrix); sRGB primaries with
    /// the equal-energy white by default.
    Matrix3f colorMatrix;
    bool spectralCalc = false;
    float tessGranularity = 15.0f;
    float tessContourFactor = 10.0f;
    int tessFixedMax = 0;
    bool displacementEnabled = true;
    int shadowMapSize = 1024;
    bool alphaMainFunction = false;
    bool noPointLightAttenuation = true;
    float lightSizeScale = 1.0f;
    bool silhouetteSelection = true;
    bool parallaxCorrectedEnvMaps = false;
    bool noFullEnvEnergyConservation = false;
    bool specularAntialiasing = false;
    bool wireframe = false;
    bool debugShaderFiles = false;
    bool reserved4 = false;
    /// Not compared.
    float sceneDepthUnitScale = 1.0f;
    /// The resolve's "OIT_RESOLVE_CORRECT_TRANSPARENCY_OVER_PLANE".
    bool correctTransparencyOverPlane = false;

    RenderSettings();

    /// All fields but ambientOcclusionResolution and sceneDepthUnitScale;
    /// floats compare as floats (NaN never equal, 0.0 equal to -0.0).
    bool operator==(const RenderSettings& other) const;
    bool operator!=(const RenderSettings& other) const { return !(*this == other); }
};

} // namespace MIRAVEL::mview
