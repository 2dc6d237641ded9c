#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace Libraries::Basics::Images {
class Bitmap;
}

namespace Vistrel::Viewer::Control {

using BitmapPtr = std::shared_ptr<Libraries::Basics::Images::Bitmap>;

/// The thumbnail of a listed file, in the thumbnail makers' row order:
/// the side-car picture (the file's full path with ".png" appended) when
/// anything exists under that name, never written; else the cache file
/// (`cacheFolder`, the file's name with ".png" appended, shared by files of
/// one name in different folders and never compared by date); else what
/// `render` makes, saved into the cache (folder created) when not null.
/// Every failure is thrown.
BitmapPtr lookUpThumbnail(const std::filesystem::path& file,
    const std::filesystem::path& cacheFolder, const std::function<BitmapPtr()>& render);

} // namespace Vistrel::Viewer::Control
