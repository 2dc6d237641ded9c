/*
 * Fills one of three pictures (float, half or byte) from a file and, for OpenEXR, the colour data
 * and channel names from its header. load() empties all of them first, so a failed load leaves
 * nothing of an earlier picture. setChannelCount() can then run over all three, since empty
 * pictures are passed over.
 */
#include <miravel/mview/EnvironmentPicture.h>

#include <miravel/utils/ImageHeader.h>
#include <miravel/utils/ImageWithHeader.h>
#include <miravel/utils/TextureFiles.h>

#include <algorithm>
#include <cctype>

namespace MIRAVEL::mview {

namespace {

/// True when `extension` is `expected` (lower case, four characters) in any
/// case.
bool isExtension(const std::string& extension, const char* expected)
{
    // The length test comes first because std::equal reads as many characters of `expected` as
    // `extension` has.
    return extension.size() == 4
        && std::equal(extension.begin(), extension.end(), expected,
            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Repeats the source channels in turn when more are wanted and drops the last ones when fewer are:
// from 3 to 4 channels, c = 3 reads channel 3 % 3 = 0, so the fourth is a copy of the first.
template <typename T> void widenOrNarrow(utils::Texture<T>& image, std::uint64_t channelCount)
{
    const std::uint64_t channels = image.getChannels();
    if (image.getElementCount() == 0 || channels == channelCount)
        return;
    utils::Texture<T> result(image.getWidth(), image.getHeight(), 1, channelCount);
    for (std::uint64_t y = 0; y < image.getHeight(); ++y)
        for (std::uint64_t x = 0; x < image.getWidth(); ++x)
            for (std::uint64_t c = 0; c < channelCount; ++c)
                result(x, y, 0, c) = image(x, y, 0, c % channels);
    image.swap(result);
}

} // namespace

void TextureMetaData::reset()
{
    ColorMetaData::reset();
    headerNames.clear();
}

bool TextureMetaData::load(
    const std::filesystem::path& path, bool asFloat, utils::ImageHeader* header)
{
    reset();
    floatImage.clear();
    halfImage.clear();
    byteImage.clear();
    const std::string extension = path.extension().string();
    // An OpenEXR picture under another name is read as one as well: the
    // other loaders refuse it.
    if (isExtension(extension, ".exr") || utils::hasOpenExrSignature(path)) {
        utils::ImageHeader read;
        const bool loaded = asFloat ? utils::readImageWithHeader(path, floatImage, &read)
                                    : utils::readImageWithHeader(path, halfImage, &read);
        reset();
        if (!loaded)
            return false;
        readFromHeader(read);
        headerNames = read.channelNames;
        // The caller's header is written only here; after a failed read or for another format it
        // keeps its old content.
        if (header)
            *header = read;
        return true;
    }
    if (isExtension(extension, ".hdr"))
        return asFloat ? utils::loadTextureWithFreeImage(path, floatImage, false)
                       : utils::loadTextureWithFreeImage(path, halfImage, false);
    // `asFloat` has no effect on these formats: they go to byteImage either way.
    return utils::loadTextureWithFreeImage(path, byteImage);
}

void TextureMetaData::setChannelCount(std::uint64_t channelCount)
{
    widenOrNarrow(floatImage, channelCount);
    widenOrNarrow(halfImage, channelCount);
    widenOrNarrow(byteImage, channelCount);
}

} // namespace MIRAVEL::mview
