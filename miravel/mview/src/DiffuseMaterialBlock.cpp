/*
 * Stores a diffuse material as a versioned block that follows the base Material's data, and reads
 * that block back in its current and older layouts. The values go out in write in the order read
 * takes them, so a change to one needs the matching change in the other and a new version number.
 * Version 1 carries a plain list of floats for setAlbedo; later layouts carry images and a pixel
 * density, and version 3 adds the displacement image.
 */
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/SceneFileBlocks.h>

#include <miravel/utils/Progress.h>
#include <miravel/utils/Texture.h>

#include <ov/base/Error.h>

#include "NonFiniteValues.h"

#include <ov/image/Half.h>

#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::mview {

namespace {

constexpr std::uint32_t kDiffuseBlockVersion = 3;

} // namespace

void DiffuseMaterial::write(std::ostream& stream, utils::ProgressListener* progress)
{
    std::optional<utils::SubProgressListenerProxy> base;
    if (progress)
        base.emplace(progress, 0.0, 0.9);
    Material::write(stream, base ? &*base : nullptr);
    SceneFile::writeValue(stream, kDiffuseBlockVersion);
    SceneFile::writeImageBlock(stream, m_albedoImage);
    // Fills the place of a pair that read takes and drops; without it the density and displacement
    // image after it would be read from the wrong offset.
    SceneFile::writeValue(stream, std::array<float, 2> { 0.0f, 0.0f });
    SceneFile::writeValue(stream, m_pixelsPerMm);
    SceneFile::writeImageBlock(stream, m_displacementImage);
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
    // The base part has been read by now, so a throw here leaves the material partly changed.
    if (version > kDiffuseBlockVersion)
        throw ov::ErrorOf<std::runtime_error>("Unsupported diffuse material version in file");
    if (version == 1) {
        const auto count = SceneFile::readValue<std::uint32_t>(stream);
        // The count comes from the file, so it is checked together with the 4-byte element size
        // before it sizes the vector.
        SceneFile::checkedByteCount(stream, { count, 4 }, false);
        std::vector<float> values(count);
        SceneFile::readBytes(stream, values.data(), std::uint64_t(count) * 4);
        m_displacementImage = utils::Texture<Imath::half>();
        m_hasDisplacementImage = false;
        setAlbedo(values);
    } else {
        SceneFile::readImageBlock(stream, m_albedoImage);
        SceneFile::readValue<std::array<float, 2>>(stream);
        m_pixelsPerMm = SceneFile::readValue<std::array<float, 2>>(stream);
        // Cleared first because a version 2 block has no displacement image: the picture then
        // stays empty and the flag below becomes false.
        m_displacementImage = utils::Texture<Imath::half>();
        if (version == 3)
            SceneFile::readImageBlock(stream, m_displacementImage);
        // Read as the setters take pictures: a NaN or infinite texel of a
        // damaged file would draw over all that its filter reaches.
        detail::zeroNonFiniteTexels(m_albedoImage, "albedo_texture", getName());
        detail::zeroNonFiniteTexels(m_displacementImage, "displacementTex", getName());
        m_hasAlbedoImage = true;
        m_hasDisplacementImage = m_displacementImage.getElementCount() != 0;
        updatePhysicalSize();
    }
    if (progress)
        progress->setProgress(1.0);
}

} // namespace MIRAVEL::mview
