#pragma once

#include <string>

namespace MIRAVEL::mview {

/// The tone-mapping pass's vertex source.
std::string toneMapVertexSource();

/// What the fragment source of the tone-mapping pass depends on.
struct ToneMapProgramOptions {
    int mode = 1;
    int samples = 0;
    bool gamutVerification = false;
    bool angleVerification = false;
    /// Mode 4: selects the profile-connection define.
    unsigned int profileKind = 0;
    /// Mode 6: the defines of the display model, each line ended.
    std::string displayModelDefines;
};

/// "#version 330", the sampling and verification defines, the common part
/// and the part of the mode.
std::string toneMapFragmentSource(const ToneMapProgramOptions& options);

} // namespace MIRAVEL::mview
