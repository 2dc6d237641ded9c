/*
 * Turns the .exr and .hdr files of a folder into environment descriptors, each with a name, a path
 * and a thumbnail. The listing base hands over one file at a time; the descriptor step then asks
 * for the thumbnail, which is looked up under the user's cache folder with a callback that decodes
 * and renders the picture. Failures are reported at the step where they occur, so a picture that
 * cannot be read still gives an entry, only without a thumbnail.
 */
#include <Viewer/Control/Environments/LoadEnvironmentsController.h>

#include "../ListingController.tpp"

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Scenes/Thumbnails/EnvironmentThumbnail.h>

#include <miravel/mview/EnvironmentPicture.h>

#include <ov/image/Image.h>
#include <ov/imageio/ImageIO.h>

namespace Vistrel::Viewer::Control {
// Emits the template's members for this descriptor type here, where the .tpp with their bodies is
// included.
template class ListingController<Environments::EnvironmentDescriptor>;
}

namespace Vistrel::Viewer::Control::Environments {

using Libraries::Basics::Exceptions::FileFormatException;

namespace {

constexpr int thumbnailWidth = 800;
constexpr int thumbnailHeight = 450;

/// Float and half-float pictures; the readers' other element types are
/// integers (8, 16 and 32 bits).
bool holdsFloatValues(const ov::ImageBase& image)
{
    // Four bytes may also be a 32-bit integer, so the element type decides.
    if (image.getBytesPerValue() == 4)
        return dynamic_cast<const ov::Image<float>*>(&image) != nullptr;
    // Two bytes count as half-float when the image is not the 16-bit integer type; any other size
    // is refused.
    return image.getBytesPerValue() == 2
        && dynamic_cast<const ov::Image<std::uint16_t>*>(&image) == nullptr;
}

} // namespace

// Throws FileFormatException for an unreadable, empty or integer picture and for channel counts
// outside 1 to 4. The result has three channels, or four when the source has four.
std::shared_ptr<MIRAVEL::mview::EnvironmentPicture> loadEnvironmentImage(
    const std::filesystem::path& path)
{
    const std::shared_ptr<ov::ImageBase> image = ov::readImage(path);
    // The null test comes first because the later ones dereference the image.
    if (!image || image->isEmpty() || !holdsFloatValues(*image))
        throw FileFormatException(Libraries::Basics::toWString(path), L"");
    const std::uint64_t channels = image->getChannels();
    if (channels > 4 || channels == 0)
        throw FileFormatException(Libraries::Basics::toWString(path), L"");
    const ov::Image<float> values = image->convertToFloat(ov::ValueCast::keep);
    auto picture = std::make_shared<MIRAVEL::mview::EnvironmentPicture>();
    if (channels >= 3) {
        picture->image = values;
        return picture;
    }
    // Output channel i repeats source channel i modulo the source's count.
    const std::uint64_t width = values.getWidth();
    const std::uint64_t height = values.getHeight();
    picture->image = MIRAVEL::utils::Texture<float>(width, height, 1, 3);
    // With two channels and width 4, the pixel x=1, y=2 fills outputs 27, 28 and 29 from sources
    // 18, 19 and 18; a single channel gives grey.
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x)
            for (std::uint64_t c = 0; c < 3; ++c)
                picture->image.getData()[(y * width + x) * 3 + c]
                    = values.getData()[(y * width + x) * channels + c % channels];
    return picture;
}

LoadEnvironmentsController::LoadEnvironmentsController(std::filesystem::path path,
    std::shared_ptr<Signals> signalsOfControl, std::shared_ptr<BatchClock> clock)
    : ListingController(
        std::move(path), std::move(signalsOfControl), std::move(clock), L".*\\.(exr|hdr)$")
{
}

LoadEnvironmentsController::~LoadEnvironmentsController() = default;

void LoadEnvironmentsController::listFile(const std::filesystem::path& file)
{
    listExistingFile(
        file, [this](const std::filesystem::path& f) { return createEnvironmentDescriptor(f); });
}

// Null when cancelled or when building the entry throws. A cancel that arrives after the first
// check can still give an entry with a null thumbnail.
LoadEnvironmentsController::DescriptorPtr LoadEnvironmentsController::createEnvironmentDescriptor(
    const std::filesystem::path& file)
{
    if (isCanceled())
        return nullptr;
    try {
        auto descriptor = std::make_shared<EnvironmentDescriptor>();
        descriptor->name = Libraries::Basics::toDisplayWString(file.stem());
        descriptor->path = file;
        descriptor->thumbnail = createEnvironmentThumbnail(file);
        return descriptor;
    } catch (...) {
        reportError(std::current_exception());
        return nullptr;
    }
}

// Catches its own exceptions, so the caller's handler does not report them again or drop the
// entry.
BitmapPtr LoadEnvironmentsController::createEnvironmentThumbnail(const std::filesystem::path& file)
{
    if (isCanceled())
        return nullptr;
    try {
        return lookUpThumbnail(
            file, Libraries::Basics::getUserDataPath("Cache/Thumbnails/Environments"), [&file] {
                return Libraries::Scenes::Thumbnails::renderEnvironmentThumbnail(
                    loadEnvironmentImage(file), thumbnailWidth, thumbnailHeight);
            });
    } catch (...) {
        reportError(std::current_exception());
        return nullptr;
    }
}

} // namespace Vistrel::Viewer::Control::Environments
