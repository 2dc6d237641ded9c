/*
 * Stores an object's base properties as a versioned block and reads them back. Writing picks the
 * lowest version that can hold the current values, so objects with default settings keep the short
 * form. Each version appends fields to the one before, and the fields carry no tags. Reading must
 * therefore follow the same order and types as writing, and supply defaults for whatever an older
 * version lacks.
 */
#include <miravel/mview/SceneFileBlocks.h>
#include <miravel/mview/SceneObject.h>

#include <miravel/utils/Progress.h>

#include <ov/base/Error.h>

#include <istream>
#include <ostream>
#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

// Reading rejects anything above this. A new version has to be added in getBlockVersion, write and
// read together.
constexpr std::uint32_t kNewestObjectBlockVersion = 4;

}

// Checks from the newest fields down. A scale of 2 alone gives version 2, a texture rotation of
// 0.5 gives 3, and a hidden object gives 4 even if the rest is default.
std::uint32_t SceneObject::getBlockVersion() const
{
    // Written as inequalities so that a NaN asks for the newer version.
    if (!visible)
        return 4;
    const bool textureFields = !(m_textureRotation == 0.0f) || !(m_textureOffset[0] == 0.0f)
        || !(m_textureOffset[1] == 0.0f) || m_useMaterialTextureTransform || !castsShadows
        || !boundsFlag || !(m_displacementOffset == 0.0f);
    if (textureFields)
        return 3;
    return m_scale == 1.0f ? 1 : 2;
}

void SceneObject::write(std::ostream& stream, utils::ProgressListener* progress)
{
    if (progress)
        progress->setActionText(L"Writing object " + getName());
    const std::uint32_t version = getBlockVersion();
    SceneFile::writeValue(stream, version);
    SceneFile::writeString(stream, getName());
    SceneFile::writeValue(stream, m_textureScale);
    SceneFile::writeValue<std::uint8_t>(stream, m_flipTexCoords ? 1 : 0);
    SceneFile::writeValue<std::uint8_t>(stream, m_doubleSided ? 1 : 0);
    SceneFile::writeValue(stream, m_rotation);
    SceneFile::writeValue(stream, m_position);
    // The tests are cumulative: a version 3 block contains the scale as well, even when it is 1.
    if (version >= 2)
        SceneFile::writeValue(stream, m_scale);
    if (version >= 3) {
        SceneFile::writeValue(stream, m_textureRotation);
        SceneFile::writeValue(stream, m_textureOffset);
        SceneFile::writeValue<std::uint8_t>(stream, m_useMaterialTextureTransform ? 1 : 0);
        SceneFile::writeValue<std::uint8_t>(stream, castsShadows ? 1 : 0);
        SceneFile::writeValue<std::uint8_t>(stream, boundsFlag ? 1 : 0);
        SceneFile::writeValue(stream, m_displacementOffset);
    }
    if (version >= 4)
        SceneFile::writeValue<std::uint8_t>(stream, visible ? 1 : 0);
    if (progress)
        progress->setProgress(1.0);
}

void SceneObject::read(std::istream& stream, utils::ProgressListener* progress)
{
    using SceneFile::readValue;
    const auto version = readValue<std::uint32_t>(stream);
    if (version > kNewestObjectBlockVersion)
        throw ov::ErrorOf<std::runtime_error>("Unsupported object version in file");
    // Assigned directly instead of through setName, so listeners are not told.
    m_name = SceneFile::readString(stream);
    if (progress)
        progress->setActionText(L"Reading object " + m_name);
    m_textureScale = readValue<float>(stream);
    m_flipTexCoords = readValue<std::uint8_t>(stream) != 0;
    m_doubleSided = readValue<std::uint8_t>(stream) != 0;
    m_rotation = readValue<Matrix3f>(stream);
    m_position = readValue<std::array<float, 3>>(stream);
    m_scale = version >= 2 ? readValue<float>(stream) : 1.0f;
    // The object may already hold other values, so fields missing from an older block are reset.
    // These defaults must match the ones getBlockVersion treats as not worth writing, or they
    // would change on a round trip.
    m_textureRotation = 0.0f;
    m_textureOffset = { 0.0f, 0.0f };
    m_useMaterialTextureTransform = false;
    castsShadows = true;
    boundsFlag = true;
    m_displacementOffset = 0.0f;
    if (version >= 3) {
        m_textureRotation = readValue<float>(stream);
        m_textureOffset = readValue<std::array<float, 2>>(stream);
        m_useMaterialTextureTransform = readValue<std::uint8_t>(stream) != 0;
        castsShadows = readValue<std::uint8_t>(stream) != 0;
        boundsFlag = readValue<std::uint8_t>(stream) != 0;
        m_displacementOffset = readValue<float>(stream);
    }
    visible = version >= 4 ? readValue<std::uint8_t>(stream) != 0 : true;
    if (progress)
        progress->setProgress(1.0);
}

} // namespace MIRAVEL::mview
