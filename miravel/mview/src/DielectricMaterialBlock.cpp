#include <miravel/mview/DielectricMaterial.h>
#include <miravel/mview/SceneFileBlocks.h>

#include <istream>
#include <ostream>

namespace MIRAVEL::mview {

namespace {

/// Lists of more bytes than this are stored compressed.
constexpr std::uint64_t kLargestRawBytes = 1024;

} // namespace

void DielectricMaterial::write(std::ostream& stream, utils::ProgressListener* progress)
{
    Material::write(stream, progress);
    const std::uint64_t count = ior.size();
    SceneFile::writeValue(stream, count);
    const std::uint64_t bytes = count * sizeof(float);
    if (bytes > kLargestRawBytes)
        SceneFile::writeCompressedBlock(stream, ior.data(), bytes);
    else
        SceneFile::writeBytes(stream, ior.data(), bytes);
}

void DielectricMaterial::read(
    std::istream& stream, utils::ProgressListener* progress, bool skipData, int options)
{
    Material::read(stream, progress, skipData, options);
    const auto count = SceneFile::readValue<std::uint64_t>(stream);
    const bool compressed = count > kLargestRawBytes / sizeof(float);
    const std::uint64_t bytes
        = SceneFile::checkedByteCount(stream, { count, sizeof(float) }, compressed);
    std::vector<float> values(count);
    if (compressed)
        SceneFile::readCompressedBlock(stream, values.data(), bytes);
    else
        SceneFile::readBytes(stream, values.data(), bytes);
    ior = std::move(values);
}

} // namespace MIRAVEL::mview
