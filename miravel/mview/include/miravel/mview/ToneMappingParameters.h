#pragma once

#include <miravel/mview/Matrix3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace MIRAVEL::mview {

struct DisplayModel;

/// How the rendered image is mapped to the display: mode, exposure,
/// matrices, gamma, display ICC profile, display model, screen geometry,
/// verification switches and blink period. Copied by value into the
/// tone-mapping pass; the profile bytes are shared, the display model is
/// borrowed and must outlive its use.
struct ToneMappingParameters {
    /// 1 gamma, 2 tone curve, 3 photoreceptor, 4 ICC profile, 5 encoded
    /// output, 6 display model, any other linear.
    int mode = 1;
    float scale = 1.0f;
    /// The colour matrix, multiplied after the frame's colour matrix.
    Matrix3f whiteBalance = identityMatrix3f();
    std::array<float, 3> xyzSubtract {};
    float gamma = 2.0f;
    float curveC = 0.0f;
    float curveM = 0.0f;
    /// Mode 4: the simple HSV tone-map settings, used when none is zero.
    std::array<float, 3> hsvToneMapParameters {};
    /// Mode 4: the bytes of the display's ICC profile.
    std::shared_ptr<const std::vector<std::uint8_t>> displayProfile;
    /// Mode 4: the profile's byte count.
    std::uint64_t displayProfileKey = 0;
    /// Mode 6: the display model (not owned).
    const DisplayModel* displayCharacterization = nullptr;
    int screenWidth = 1;
    int screenHeight = 1;
    /// Mode 6: rows are the top-left, top-right and bottom-left screen
    /// corners.
    Matrix3f reservedMatrix {};
    /// Mode 6: the viewer position.
    std::array<float, 3> reservedVector {};
    /// Mode 6: angular interpolation.
    bool characterizationFlagA = true;
    /// Mode 6: homogeneity interpolation.
    bool characterizationFlagB = true;
    bool gamutVerification = false;
    bool angleVerification = false;
    int warningBlinkPeriod = 300;
};

} // namespace MIRAVEL::mview
