#pragma once

#include <lumf/resource/ColorSpaceNonlinear.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/TargetColorSpace.h>

#include <ov/color/StridedRange.h>

#include <optional>

/// Linear resource channels to display values: the colour transform and the
/// matrix that take a resource's colour specification to CIE XYZ, handed to
/// a non-linear encoding with float output (three values per pixel).
///
/// When the colour specification is missing, invalid or cannot be
/// transformed, the channels are read as linear sRGB with the equal-energy
/// white, the output is still written, and the result is false after the
/// warning "transform to ColorSpaceNonlinear: invalid/unsupported source
/// color spec; falling back to sRGB,E assumption (if applicable)" on the
/// "Lumf" channel. No exception escapes: one raised on the way (for example
/// "Stride of given range is too small" from the encoding) is logged as the
/// error "transform to ColorSpaceNonlinear: <message>", the output may then
/// be partly written, and the result is false.
///
/// Re-entrant: they read only immutable colour specifications and the shared
/// static spaces and projections.
namespace lumf::resource {

/// Into `target`'s primaries and white, encoded by `encoding`;
/// `wavelengthMatching` is the matching mode of the colour specification's
/// transform. True when a transform for `source` was found.
bool transformToColorSpaceNonlinear(const ColorSpaceNonlinear& encoding,
    ov::StridedRange<const float*> input, ov::StridedOpenRange<float*> output,
    const ColorSpecPtr& source, const TargetColorSpace& target, unsigned wavelengthMatching);

/// Through CIE XYZ of the standard observer; `sourceWhite`, when set, is the
/// white point the XYZ values refer to (the encoding's own white otherwise).
bool transformToColorSpaceNonlinearViaXYZ(const ColorSpaceNonlinear& encoding,
    ov::StridedRange<const float*> input, ov::StridedOpenRange<float*> output,
    const ColorSpecPtr& source, const std::optional<ov::Chromaticity>& sourceWhite,
    unsigned wavelengthMatching);

} // namespace lumf::resource
