#pragma once

#include <Libraries/Materials/Thumbnails/Thumbnail.h>

#include <memory>
#include <vector>

namespace ov::measurement {
class Sample;
}

namespace Libraries::Materials::Thumbnails {

/// Several preview images side by side in vertical stripes (the first one
/// takes what the division leaves over), in sRGB primaries with an
/// equal-energy white. Single texels ("swatches") fill a 256 x 256 picture
/// (n x n for n >= 256 of them). Previews that differ in size or alpha give
/// the thumbnail of the first alone; an empty list gives null.
ThumbnailPtr combinePreviewImages(
    const std::vector<std::shared_ptr<lumf::resource::PreviewImage>>& previews);

/// The previews of the samples (as the resource model makes them), combined.
/// Throws what the preview of a sample throws.
ThumbnailPtr createSamplesThumbnail(
    const std::vector<std::shared_ptr<const ov::measurement::Sample>>& samples);

} // namespace Libraries::Materials::Thumbnails
