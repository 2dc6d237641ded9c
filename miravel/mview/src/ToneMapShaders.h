#pragma once

#include <string>

namespace MIRAVEL::mview {

/// What the sources of the tone-mapping pass depend on.
struct ToneMapProgramOptions {
    int mode = 1;
    int samples = 0;
    bool gamutVerification = false;
    bool angleVerification = false;
    /// Mode 1: the gamma is 2, so the square root stands in for the power.
    bool squareRootGamma = false;
    /// Mode 4: selects the profile-connection define.
    unsigned int profileKind = 0;
    /// Mode 6: the defines of the display model, each line ended.
    std::string displayModelDefines;
};

/// The full-screen triangle; it also hands the fragments the uniforms that
/// the fragment source of the same options reads, as flat varyings.
std::string toneMapVertexSource(const ToneMapProgramOptions& options);

/// "#version 330", the sampling and verification defines, the common part
/// and the part of the mode, preceded by the defines that select its
/// variant.
std::string toneMapFragmentSource(const ToneMapProgramOptions& options);

} // namespace MIRAVEL::mview
