#include <miravel/mview/Material.h>

#include <miravel/utils/Logger.h>

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/PreviewImage.h>

#include <ov/base/StringConversion.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace MIRAVEL::mview {

namespace {

/// A lamp at height 1 over the middle of the patch: the direction from the
/// surface point at (u, v) of the unit square towards it.
std::array<float, 3> lampDirection(float u, float v)
{
    std::array<float, 3> direction { 1.0f - 2.0f * u, 1.0f - 2.0f * v, 1.0f };
    const float length = std::sqrt(
        direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (length != 0.0f)
        for (float& component : direction)
            component /= length;
    return direction;
}

} // namespace

std::shared_ptr<lumf::resource::PreviewImage> Material::computePreviewImage(
    int widthPixel, int heightPixel, double widthMm, double heightMm)
{
    const boost::shared_ptr<const lumf::resource::ColorSpec> space = getColorSpace();
    // Without a colour specification there is no channel count to evaluate
    // into.
    if (!space)
        return nullptr;
    MIRAVEL_LOG(utils::getGlobalLogger(), ::base::logging::Severity::info)
        << L"Compute " << ov::utf8_to_wstring(space->name) << L"preview image of size "
        << widthPixel << L"x" << heightPixel << L" pixels at " << widthMm << L"x" << heightMm
        << L"mm (using the thumbnail renderer)";

    using Texture = lumf::resource::PreviewImage::Texture;
    const auto width = static_cast<std::uint64_t>(std::max(widthPixel, 0));
    const auto height = static_cast<std::uint64_t>(std::max(heightPixel, 0));
    Texture colour(width, height, 1, space->getNumChannels());
    Texture alpha(width, height, 1, 1);

    const std::array<float, 2> size = getPhysicalSize();
    const float scaleX = static_cast<float>(widthMm) / size[0];
    const float scaleY = static_cast<float>(heightMm) / size[1];
    const std::array<float, 3> view { 0.0f, 0.0f, 1.0f };
    // A material may write more values than its colour specification has
    // channels (an albedo picture with alpha): it evaluates into room of its
    // own, and the preview keeps the specification's channels.
    const std::uint64_t channels = space->getNumChannels();
    std::vector<float> values(std::max(channels, getEvaluatedChannelCount()));
    for (std::uint64_t i = 0; i < height; ++i) {
        const float v = (static_cast<float>(i) + 0.5f) / static_cast<float>(height);
        for (std::uint64_t j = 0; j < width; ++j) {
            const float u = (static_cast<float>(j) + 0.5f) / static_cast<float>(width);
            std::fill(values.begin(), values.end(), 0.0f);
            evaluate(values.data(), &alpha(j, i, 0, 0), view, lampDirection(u, v),
                { u * scaleX, v * scaleY }, 0);
            std::copy_n(values.begin(), channels, &colour(j, i, 0, 0));
        }
    }

    const lumf::ImageOrigin origin(
        isPreviewBottomUp() ? lumf::ImageOrigin::BOTTOM_LEFT : lumf::ImageOrigin::TOP_LEFT);
    return std::make_shared<lumf::resource::PreviewImage>(colour, alpha,
        lumf::resource::PreviewImage::SizeMM {
            static_cast<float>(widthMm), static_cast<float>(heightMm) },
        origin, space);
}

} // namespace MIRAVEL::mview
