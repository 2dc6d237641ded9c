#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/SceneFileBlocks.h>

#include <miravel/utils/ColorMetaData.h>
#include <miravel/utils/Progress.h>
#include <miravel/utils/Texture.h>

#include <ov/base/Error.h>

#include <Imath/half.h>

#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::mview {

namespace {

constexpr std::uint32_t kDiffuseBlockVersion = 3;

using HalfImage = utils::Texture<Imath::half>;

// The albedo of this material as the block's picture: one texel.
HalfImage albedoImageOf(const std::array<float, 3>& albedo)
{
    HalfImage image;
    image.resize(ov::ImageDimensions { 1, 1, 1, 3 });
    for (std::size_t c = 0; c < 3; ++c)
        image.getData()[c] = Imath::half(albedo[c]);
    return image;
}

// The mean of each channel, the first repeated when there are fewer than
// three; grey for an empty picture.
std::array<float, 3> meanAlbedo(const HalfImage& image)
{
    const std::uint64_t channels = image.getChannels();
    if (image.isEmpty() || channels == 0)
        return { 0.5f, 0.5f, 0.5f };
    std::vector<double> sums(channels, 0.0);
    const std::uint64_t texels = image.getElementCount() / channels;
    for (std::uint64_t i = 0; i < texels; ++i)
        for (std::uint64_t c = 0; c < channels; ++c)
            sums[c] += float(image.getData()[i * channels + c]);
    std::array<float, 3> albedo {};
    for (std::size_t c = 0; c < 3; ++c)
        albedo[c] = static_cast<float>(sums[std::min<std::uint64_t>(c, channels - 1)] / texels);
    return albedo;
}

} // namespace

void DiffuseMaterial::write(std::ostream& stream, utils::ProgressListener* progress)
{
    std::optional<utils::SubProgressListenerProxy> base;
    if (progress)
        base.emplace(progress, 0.0, 0.9);
    Material::write(stream, base ? &*base : nullptr);
    SceneFile::writeValue(stream, kDiffuseBlockVersion);
    SceneFile::writeImageBlock(stream, albedoImageOf(m_albedo));
    SceneFile::writeValue(stream, std::array<float, 2> { 0.0f, 0.0f });
    // One texel spans the physical size.
    const std::array<float, 2> size = getPhysicalSize();
    SceneFile::writeValue(stream, std::array<float, 2> { 1.0f / size[0], 1.0f / size[1] });
    SceneFile::writeImageBlock(stream, HalfImage());
    if (progress)
        progress->setProgress(1.0);
}

void DiffuseMaterial::read(
    std::istream& stream, utils::ProgressListener* progress, bool skipData, int options)
{
    std::optional<utils::SubProgressListenerProxy> base;
    if (progress)
        base.emplace(progress, 0.0, 0.9);
    Material::read(stream, base ? &*base : nullptr, skipData, options);
    const auto version = SceneFile::readValue<std::uint32_t>(stream);
    if (version > kDiffuseBlockVersion)
        throw ov::ErrorOf<std::runtime_error>("Unsupported diffuse material version in file");
    if (version == 1) {
        const auto count = SceneFile::readValue<std::uint32_t>(stream);
        SceneFile::checkedByteCount(stream, { count, 4 }, false);
        std::vector<float> values(count);
        SceneFile::readBytes(stream, values.data(), std::uint64_t(count) * 4);
        HalfImage image;
        image.resize(ov::ImageDimensions { 1, 1, 1, count });
        for (std::uint32_t c = 0; c < count; ++c)
            image.getData()[c] = Imath::half(values[c]);
        m_albedo = meanAlbedo(image);
        // Plain albedo values are reflectances in the default space.
        setColorMetaData(utils::ColorMetaData(), Reflectance);
        notifyChanged();
    } else {
        HalfImage albedo;
        SceneFile::readImageBlock(stream, albedo);
        SceneFile::readValue<std::array<float, 2>>(stream);
        // The single albedo value spans the base block's physical size, so
        // the resolution is not needed to derive it again.
        SceneFile::readValue<std::array<float, 2>>(stream);
        HalfImage displacement;
        if (version == 3)
            SceneFile::readImageBlock(stream, displacement);
        m_albedo = meanAlbedo(albedo);
    }
    if (progress)
        progress->setProgress(1.0);
}

} // namespace MIRAVEL::mview
