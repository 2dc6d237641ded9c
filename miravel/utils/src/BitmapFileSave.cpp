#include <miravel/utils/BitmapFileSave.h>

#include "OwnedBitmap.h"
#include "TextureFileFailure.h"
#include <miravel/utils/TemporaryFile.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace MIRAVEL::utils {

namespace {

/// The file an encoder writes through FreeImage's handle interface, which
/// remembers a failed write: the encoders ignore what their writes return,
/// so a full disk would otherwise pass for a complete file.
struct WrittenFile {
    std::FILE* stream = nullptr;
    bool failed = false;
    long end = 0; ///< the furthest byte written
};

WrittenFile& fileOf(fi_handle handle)
{
    return *static_cast<WrittenFile*>(handle);
}

unsigned DLL_CALLCONV readBytes(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    return static_cast<unsigned>(std::fread(buffer, size, count, fileOf(handle).stream));
}

unsigned DLL_CALLCONV writeBytes(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    WrittenFile& file = fileOf(handle);
    const std::size_t written = std::fwrite(buffer, size, count, file.stream);
    if (written != count)
        file.failed = true;
    file.end = std::max(file.end, std::ftell(file.stream));
    return static_cast<unsigned>(written);
}

int DLL_CALLCONV seekTo(fi_handle handle, long offset, int origin)
{
    return std::fseek(fileOf(handle).stream, offset, origin);
}

long DLL_CALLCONV position(fi_handle handle)
{
    return std::ftell(fileOf(handle).stream);
}

/// Encodes into the open temporary file, then flushes and closes it (the
/// commit syncs it to the disk before the rename).
bool encodeAndClose(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, WrittenFile& file, int flags)
{
    FreeImageIO io { readBytes, writeBytes, seekTo, position };
    const bool encoded = FreeImage_SaveToHandle(format, bitmap, &io, &file, flags) != 0;
    const bool flushed = std::fflush(file.stream) == 0 && !std::ferror(file.stream);
    const bool closed = std::fclose(file.stream) == 0;
    file.stream = nullptr;
    return encoded && !file.failed && flushed && closed;
}

/// The file holds what was written, and its header describes the bitmap.
bool readsBack(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, const std::filesystem::path& path,
    std::uintmax_t writtenBytes)
{
    std::error_code error;
    if (std::filesystem::file_size(path, error) != writtenBytes || error)
        return false;
    // Some formats have no signature to recognise, or no header-only load;
    // their size is all that can be checked.
    if (FreeImage_GetFileType(path.c_str(), 0) != format || !FreeImage_FIFSupportsNoPixels(format))
        return true;
    const OwnedBitmap header { FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS) };
    return header && FreeImage_GetWidth(header.get()) == FreeImage_GetWidth(bitmap)
        && FreeImage_GetHeight(header.get()) == FreeImage_GetHeight(bitmap);
}

} // namespace

bool saveBitmapReplacing(
    FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, const std::filesystem::path& path, int flags)
{
    std::optional<TemporaryFileBeside> temporary;
    try {
        temporary.emplace(path);
    } catch (const std::exception& error) {
        // a folder we cannot write to is a failed save
        detail::setTextureFileFailure(
            std::string("temporary file beside the picture not created: ") + error.what());
        return false;
    }
    WrittenFile file;
    file.stream = std::fopen(temporary->path().c_str(), "w+b");
    if (!file.stream || !encodeAndClose(format, bitmap, file, flags)) {
        detail::setTextureFileFailure("picture could not be encoded and written completely");
        return false;
    }
    if (!readsBack(format, bitmap, temporary->path(), static_cast<std::uintmax_t>(file.end))) {
        detail::setTextureFileFailure("written picture does not read back as written");
        return false;
    }
    if (!temporary->commit()) {
        detail::setTextureFileFailure("written picture could not replace the target");
        return false;
    }
    return true;
}

void initialiseFreeImage()
{
    static const bool initialised = [] {
        FreeImage_Initialise(FALSE);
        return true;
    }();
    (void)initialised;
}

} // namespace MIRAVEL::utils
