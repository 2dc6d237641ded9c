#pragma once

#include <Viewer/Control/Environments/EnvironmentDescriptor.h>
#include <Viewer/Control/ListingController.h>
#include <Viewer/Control/ThumbnailLookup.h>

namespace MIRAVEL::mview {
struct EnvironmentPicture;
}

namespace Vistrel::Viewer::Control::Environments {

/// Lists a folder's environment maps (".exr" or ".hdr" in any case), each
/// with an 800 x 450 thumbnail from its side-car picture, the cache
/// "Cache/Thumbnails/Environments" of the user's application data, or
/// rendered (and then cached). A map that is no float or half-float picture
/// of 1 to 4 channels gives one message and is listed without thumbnail.
class LoadEnvironmentsController final : public ListingController<EnvironmentDescriptor> {
public:
    LoadEnvironmentsController(std::filesystem::path path,
        std::shared_ptr<Signals> signalsOfControl, std::shared_ptr<BatchClock> clock);
    ~LoadEnvironmentsController() override;

private:
    void listFile(const std::filesystem::path& file) override;

    DescriptorPtr createEnvironmentDescriptor(const std::filesystem::path& file);
    BitmapPtr createEnvironmentThumbnail(const std::filesystem::path& file);
};

/// The map as a float picture of at least 3 channels (a grey one repeats
/// its channel). Throws FileFormatException (empty detail) for a file that
/// holds no float or half-float picture, or one of more than 4 channels.
std::shared_ptr<MIRAVEL::mview::EnvironmentPicture> loadEnvironmentImage(
    const std::filesystem::path& path);

} // namespace Vistrel::Viewer::Control::Environments
