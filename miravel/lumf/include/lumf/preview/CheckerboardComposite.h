#pragma once

#include <ov/color/StridedRange.h>
#include <ov/image/ImageDimensions.h>

namespace lumf {

/// Composites a decoded preview with alpha (and, for transmissive materials,
/// a transmittance per channel) over a shaded checkerboard, so that
/// see-through areas show.
///
/// `in` holds `size.channels` colour values per pixel, followed by an alpha
/// value when `hasAlpha` is set; `out` receives `size.channels` values per
/// pixel and holds the background (drawn into it first when `drawChecker` is
/// set); `transmittance`, when its pointer is not null, holds
/// `size.channels` transmittance values per pixel. Pixels run row by row,
/// `size.width` per row and `size.height` rows (`size.depth` is not used),
/// each range advancing by its own stride.
///
/// Checker cells are width / 4 pixels wide (at least 1); cells of the parity
/// `phase` are black, the others 0.75 shaded by the view direction's z, so
/// they darken towards the corners.
///
/// Thread safety: touches only the given ranges. Throws std::runtime_error
/// "Stride of given range is too small", before any pixel is written, when
/// `out`'s or `transmittance`'s stride is below the channel count or `in`'s
/// below the channel count plus its alpha value.
void compositeOverCheckerboard(ov::StridedOpenRange<const float*> in,
    ov::StridedOpenRange<float*> out, ov::StridedOpenRange<const float*> transmittance,
    const ov::ImageDimensions& size, bool phase, bool hasAlpha, bool drawChecker);

} // namespace lumf
