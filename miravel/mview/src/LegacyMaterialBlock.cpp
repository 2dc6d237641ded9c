/*
 * Embeds a legacy material in a scene file as the bytes of the file at m_sourcePath, and on
 * reading unpacks those bytes into a temporary file before the decoder is opened. In both
 * directions the Material part comes first, then a 64-bit byte count, then the compressed block,
 * so write() and read() must change together. After a read, m_sourcePath names the temporary file,
 * which m_temporaryFile holds, so the material can be written again from there.
 */
#include <miravel/mview/LegacyMaterial.h>
#include <miravel/mview/SceneFileBlocks.h>

#include "PrivateTemporaryFile.h"

#include <miravel/legacy/DecoderHandle.h>
#include <miravel/utils/Progress.h>

#include <ov/base/Error.h>

#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::mview {

namespace {

using Range = std::optional<utils::SubProgressListenerProxy>;

// Without a listener the Range stays empty, and listener() turns that into the null pointer that
// stands for no progress.
Range subRange(utils::ProgressListener* progress, double start, double end)
{
    return progress ? Range(std::in_place, progress, start, end) : Range();
}

utils::ProgressListener* listener(Range& range)
{
    return range ? &*range : nullptr;
}

std::vector<char> fileBytes(const std::filesystem::path& path)
{
    // Fails with the file system's error when the file is gone.
    const std::uintmax_t size = std::filesystem::file_size(path);
    std::vector<char> bytes(size);
    std::ifstream file(path, std::ios::binary);
    if (!file.read(bytes.data(), std::streamsize(size)))
        throw ov::ErrorOf<std::runtime_error>("IO error");
    return bytes;
}

} // namespace

void LegacyMaterial::write(std::ostream& stream, utils::ProgressListener* progress)
{
    Range base = subRange(progress, 0.0, 0.01);
    Material::write(stream, listener(base));
    Range rest = subRange(progress, 0.01, 1.0);
    // Read before the byte count goes out, so a missing file throws with no count written.
    const std::vector<char> bytes = fileBytes(m_sourcePath);
    if (rest)
        rest->setProgress(0.5);
    SceneFile::writeValue(stream, std::uint64_t(bytes.size()));
    SceneFile::writeCompressedBlock(stream, bytes.data(), bytes.size());
    if (rest)
        rest->setProgress(1.0);
}

void LegacyMaterial::read(
    std::istream& stream, utils::ProgressListener* progress, bool skipData, int options)
{
    Range base = subRange(progress, 0.0, 0.01);
    Material::read(stream, listener(base), skipData, options);
    Range rest = subRange(progress, 0.01, 1.0);
    m_decoder.reset();
    m_sourcePath.clear();
    const auto size = SceneFile::readValue<std::uint64_t>(stream);
    // The count comes from the stream, so it is checked before it sizes the buffer.
    SceneFile::checkedByteCount(stream, { size }, true);
    std::vector<char> bytes(size);
    SceneFile::readCompressedBlock(stream, bytes.data(), size);
    if (rest)
        rest->setProgress(0.333);
    m_temporaryFile = std::make_shared<detail::PrivateTemporaryFile>(getName(), bytes.data(), size);
    m_sourcePath = m_temporaryFile->path();
    if (rest)
        rest->setProgress(0.666);
    openDecoder();
    initFromDecoder();
    if (rest)
        rest->setProgress(1.0);
}

} // namespace MIRAVEL::mview
