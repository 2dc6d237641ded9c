/*
 * Stores the common part of a material in a scene file and reads it back. Both directions use the
 * same field order, and a leading version number tells the reader which fields an older block
 * lacks.
 */
#include <miravel/mview/Material.h>
#include <miravel/mview/SceneFileBlocks.h>

#include <miravel/utils/Progress.h>

#include <ov/base/Error.h>

#include <istream>
#include <ostream>
#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

// Written to new blocks and the highest version that read accepts. A change of layout needs a
// higher number and a matching branch in read.
constexpr std::uint32_t kMaterialBlockVersion = 4;

}

void Material::write(std::ostream& stream, utils::ProgressListener* progress)
{
    if (progress)
        progress->setActionText(L"Writing material " + getName());
    SceneFile::writeValue(stream, kMaterialBlockVersion);
    SceneFile::writeString(stream, getName());
    SceneFile::writeValue<std::uint8_t>(stream, isDefault ? 1 : 0);
    SceneFile::writeValue(stream, m_physicalSize);
    SceneFile::writeColorMetaData(stream, m_colorMetaData);
    SceneFile::writeValue(stream, m_textureOffset);
    if (progress)
        progress->setProgress(1.0);
}

void Material::read(std::istream& stream, utils::ProgressListener* progress, bool, int)
{
    const auto version = SceneFile::readValue<std::uint32_t>(stream);
    if (version > kMaterialBlockVersion)
        throw ov::ErrorOf<std::runtime_error>("Unsupported material version in file");
    m_name = SceneFile::readString(stream);
    if (progress)
        progress->setActionText(L"Reading material " + m_name);
    isDefault = SceneFile::readValue<std::uint8_t>(stream) != 0;
    m_physicalSize = SceneFile::readValue<std::array<float, 2>>(stream);
    // Blocks of version 1 end after the size; version 2 added the colour metadata and version 3
    // the texture offset.
    if (version >= 2) {
        utils::ColorMetaData metaData;
        SceneFile::readColorMetaData(stream, metaData);
        // Goes through the setter so that the camera matrix and the caches follow the metadata
        // that was read.
        setColorMetaData(metaData, Reflectance);
    }
    m_textureOffset = version < 3 ? std::array<float, 2> { 0.0f, 0.0f }
                                  : SceneFile::readValue<std::array<float, 2>>(stream);
    if (progress)
        progress->setProgress(1.0);
}

} // namespace MIRAVEL::mview
