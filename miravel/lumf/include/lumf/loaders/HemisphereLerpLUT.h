#pragma once

#include <lumf/ImageOrigin.h>
#include <lumf/loaders/HemisphereLerpLUTData.h>

#include <string>

namespace ov {
class ProgressListener;
}

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace lumf {

class LumfChunkedDataNode;
class LumfRepresentationNode;

namespace resource {
class ColorSpec;
}

/// Fills `data` for decoding `representation` into `target` with images of
/// `origin`. The view and light interpolators come from the representation's
/// cached "ViewHemisphere" and "LightHemisphere" tables; missing ones are
/// built from the "Views" and "Lights" tables (progress 0 to 0.5 and 0.5 to
/// 1 of `progress`, which may be null) and cached, except on a read-only file.
/// False (logged on the global logger) for a target that is not a
/// three-channel non-spectral colour specification, without a chunk lookup
/// operator, or for an image origin other than "TOP_LEFT" and "BOTTOM_LEFT".
/// Throws std::bad_variant_access for "Theta" or "Phi" columns of another
/// type than float, the std::runtime_error of the colour-matrix builders,
/// and what `ScatteredDataInterpolator::build` throws.
bool loadHemisphereLerpLUT(decoding::HemisphereLerpLUTData& data,
    LumfChunkedDataNode& representation, const resource::ColorSpec& target,
    const ImageOrigin& origin, MIRAVEL::utils::ProgressListener* progress);

/// Builds `interpolator` from the directions of the table `tableName` of the
/// representation, else of the table of the lower-cased name, else of
/// `tableName` in its representation info. Without a table, or when its
/// "Theta" or "Phi" column is missing, empty or of another length than the
/// other, the interpolator stays unchanged. Throws as above.
void buildHemisphereInterpolator(const LumfRepresentationNode& representation,
    const std::string& tableName, MIRAVEL::utils::ScatteredDataInterpolator& interpolator,
    ov::ProgressListener* progress);

} // namespace lumf
