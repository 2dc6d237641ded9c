/*
 * Loads one environment picture and hands it on with three or four channels. The job reports its
 * start, then checks the file, reads it into a new record, refuses what it cannot use, widens
 * narrow images and emits the record together with the path. The finished status comes last, and a
 * failure travels on as an exception after it.
 */
#include <ViewerLibrary/Control/Controllers/LoadEnvironmentMapController.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/PathText.h>

#include <miravel/mview/EnvironmentPicture.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Libraries::ViewerLibrary::Control::Controllers {

namespace {

using Libraries::Basics::Exceptions::FileFormatException;
using Libraries::Basics::Exceptions::FilesystemException;

constexpr int environmentMapKind = 2;

/// Widens a picture to `channelCount` channels, channel i taken from source
/// channel min(i, n - 1): two channels (a, b) become (a, b, b). The
/// record's own setChannelCount repeats channels cyclically instead, which
/// would make (a, b, a).
template <typename T> void widen(MIRAVEL::utils::Texture<T>& image, std::uint64_t channelCount)
{
    const std::uint64_t channels = image.getChannels();
    // An empty image stays empty. Leaving here also keeps `channels - 1` below from wrapping
    // around when there are no channels.
    if (image.getElementCount() == 0 || channels >= channelCount)
        return;
    MIRAVEL::utils::Texture<T> result(image.getWidth(), image.getHeight(), 1, channelCount);
    for (std::uint64_t y = 0; y < image.getHeight(); ++y)
        for (std::uint64_t x = 0; x < image.getWidth(); ++x)
            for (std::uint64_t c = 0; c < channelCount; ++c)
                result(x, y, 0, c) = image(x, y, 0, std::min(c, channels - 1));
    image.swap(result);
}

std::uint64_t channelsOfPicture(const MIRAVEL::mview::TextureMetaData& picture)
{
    // The first image that holds elements decides, in the order byte, half, float.
    if (picture.byteImage.getElementCount() > 0)
        return picture.byteImage.getChannels();
    if (picture.halfImage.getElementCount() > 0)
        return picture.halfImage.getChannels();
    return picture.floatImage.getChannels();
}

} // namespace

LoadEnvironmentMapController::LoadEnvironmentMapController(const boost::filesystem::path& path,
    std::shared_ptr<LoadedSignal> loaded, std::shared_ptr<StatusSignal> status)
    : m_path(path)
    , m_loaded(std::move(loaded))
    , m_status(std::move(status))
{
}

LoadEnvironmentMapController::~LoadEnvironmentMapController() = default;

void LoadEnvironmentMapController::execute()
{
    try {
        report(Data::SceneStatus::Started, m_path);
        load();
        report(Data::SceneStatus::Finished, {});
    } catch (...) {
        // Receivers learn of the end before the exception leaves the controller.
        report(Data::SceneStatus::Finished, {});
        throw;
    }
}

void LoadEnvironmentMapController::load()
{
    const std::filesystem::path file(m_path.native());
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // Any error while asking for the status, such as denied access to the folder, is reported as a
    // missing file too.
    if (error || status.type() == std::filesystem::file_type::not_found)
        throw FilesystemException(Libraries::Basics::Exceptions::FileNotFound, file);

    auto picture = std::make_shared<MIRAVEL::mview::TextureMetaData>();
    // The reader's answer is not needed: what the record holds decides.
    picture->load(file, true);
    // A record with nothing but byte data is refused as well: an environment map needs float or
    // half values.
    if (picture->floatImage.getElementCount() == 0 && picture->halfImage.getElementCount() == 0)
        throw FileFormatException(Libraries::Basics::toWString(m_path), L"");
    const std::uint64_t channels = channelsOfPicture(*picture);
    if (channels > 4)
        throw FileFormatException(Libraries::Basics::toWString(m_path), L"");
    // One channel (a) becomes (a, a, a), while three or four channels stay as they are. Images the
    // record does not hold pass through `widen` untouched.
    if (channels < 3) {
        widen(picture->floatImage, 3);
        widen(picture->halfImage, 3);
        widen(picture->byteImage, 3);
    }
    (*m_loaded)(picture, m_path);
}

void LoadEnvironmentMapController::report(int state, const boost::filesystem::path& path)
{
    (*m_status)(std::make_shared<Data::SceneStatus>(environmentMapKind, state, path));
}

} // namespace Libraries::ViewerLibrary::Control::Controllers
