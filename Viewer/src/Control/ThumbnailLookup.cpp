/*
 * Finds a thumbnail in three steps: a picture beside the file, then one in the cache folder, then
 * a fresh rendering that is stored in the cache. Whichever step succeeds, the caller gets rows in
 * the order the renderer uses.
 */
#include <Viewer/Control/ThumbnailLookup.h>

#include <Libraries/Basics/Images/Bitmap.h>

#include <system_error>

namespace Vistrel::Viewer::Control {

namespace {

bool anythingExists(const std::filesystem::path& path)
{
    // The error_code overload does not throw, so a path that cannot be examined counts as absent.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && status.type() != std::filesystem::file_type::not_found;
}

// Bitmap files keep their rows in the opposite order to the makers'.
BitmapPtr loadFlipped(const std::filesystem::path& path)
{
    auto bitmap = std::make_shared<Libraries::Basics::Images::Bitmap>();
    bitmap->load(path);
    bitmap->flipVertical();
    return bitmap;
}

// The suffix is added, not exchanged: chair.obj becomes chair.obj.png.
std::filesystem::path withPngAppended(std::filesystem::path path)
{
    path += ".png";
    return path;
}

} // namespace

BitmapPtr lookUpThumbnail(const std::filesystem::path& file,
    const std::filesystem::path& cacheFolder, const std::function<BitmapPtr()>& render)
{
    const std::filesystem::path sideCar = withPngAppended(file);
    if (anythingExists(sideCar))
        return loadFlipped(sideCar);
    const std::filesystem::path cached = cacheFolder / withPngAppended(file.filename());
    if (anythingExists(cached))
        return loadFlipped(cached);
    BitmapPtr bitmap = render();
    if (bitmap) {
        std::filesystem::create_directories(cacheFolder);
        // The bitmap is flipped for the file and flipped back afterwards, also when saving throws,
        // because others may share it.
        bitmap->flipVertical();
        try {
            bitmap->save(cached);
        } catch (...) {
            bitmap->flipVertical();
            throw;
        }
        bitmap->flipVertical();
    }
    return bitmap;
}

} // namespace Vistrel::Viewer::Control
