/*
 * Writes an image to a file and reports Started and Finished around it. execute() leaves the work
 * to write(), which refuses a read-only target, picks the writer by pixel type and turns a failed
 * write into an exception. There is no result signal, so a failure shows only in the exception
 * that execute() passes on.
 */
#include <ViewerLibrary/Control/Controllers/SaveScreenshotController.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>

#include <miravel/utils/TextureFiles.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Libraries::ViewerLibrary::Control::Controllers {

namespace {

using namespace Libraries::Basics::Exceptions;

constexpr int screenshotKind = 7;

/// The writers replace the target by renaming a temporary file over it,
/// which a read-only file does not stop; only this check keeps it.
bool isWriteProtected(const std::filesystem::path& file)
{
    // With an error code the query does not throw. A missing file or an unreadable status counts
    // as not protected, and the writer then finds out for itself.
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    return !error && std::filesystem::exists(status)
        && (status.permissions() & std::filesystem::perms::owner_write)
        == std::filesystem::perms::none;
}

} // namespace

SaveScreenshotController::SaveScreenshotController(std::shared_ptr<const ov::ImageBase> image,
    const boost::filesystem::path& path, std::shared_ptr<StatusSignal> status)
    : m_image(std::move(image))
    , m_path(path)
    , m_status(std::move(status))
{
}

SaveScreenshotController::~SaveScreenshotController() = default;

void SaveScreenshotController::execute()
{
    report(Data::SceneStatus::Started, m_path);
    try {
        write();
        report(Data::SceneStatus::Finished, {});
    } catch (...) {
        report(Data::SceneStatus::Finished, {});
        throw;
    }
}

void SaveScreenshotController::write() const
{
    const std::filesystem::path file(m_path.native());
    if (isWriteProtected(file))
        throw FilesystemException(FileWriteProtected, file);
    // Cleared so that an EACCES left by some earlier call is not taken for the cause of this
    // failure.
    errno = 0;
    bool written = false;
    // The casts accept float and byte textures. A null image fails both and ends in the same
    // exception as an unknown pixel type.
    if (const auto* floats = dynamic_cast<const MIRAVEL::utils::Texture<float>*>(m_image.get()))
        written = MIRAVEL::utils::saveFloatTextureWithFreeImage(file, *floats);
    else if (const auto* bytes
        = dynamic_cast<const MIRAVEL::utils::Texture<unsigned char>*>(m_image.get()))
        written = MIRAVEL::utils::saveTextureWithFreeImage(file, *bytes);
    else
        throw InternalException(L"Invalid screenshot format");
    if (!written)
        throw FilesystemException(errno == EACCES ? FileWriteProtected : FileNotWritable, file);
}

void SaveScreenshotController::report(int state, const boost::filesystem::path& path)
{
    (*m_status)(std::make_shared<Data::SceneStatus>(screenshotKind, state, path));
}

} // namespace Libraries::ViewerLibrary::Control::Controllers
