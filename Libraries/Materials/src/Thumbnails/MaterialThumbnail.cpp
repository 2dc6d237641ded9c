/*
 * Has a material compute its own preview, 256 pixels and 50 mm along each side, and wraps it as a
 * thumbnail of default type; a null material or preview gives a null thumbnail.
 */
#include <Libraries/Materials/Thumbnails/MaterialThumbnail.h>

#include <miravel/mview/Material.h>

namespace Libraries::Materials::Thumbnails {

namespace {

constexpr int previewPixels = 256;
constexpr double previewMillimetres = 50.0;

} // namespace

ThumbnailPtr createThumbnail(const std::shared_ptr<MIRAVEL::mview::Material>& material)
{
    if (!material)
        return nullptr;
    auto preview = material->computePreviewImage(
        previewPixels, previewPixels, previewMillimetres, previewMillimetres);
    if (!preview)
        return nullptr;
    auto thumbnail = std::make_shared<Thumbnail>(std::move(preview));
    thumbnail->type = EThumbnailType(EThumbnailType::Default);
    return thumbnail;
}

} // namespace Libraries::Materials::Thumbnails
