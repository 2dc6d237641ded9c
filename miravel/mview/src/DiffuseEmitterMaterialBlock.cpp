/*
 * Saves and loads the two emitting materials as nested blocks: the base Material data, then a
 * versioned emitter block, then for booth walls a version of their own. Each reader takes the
 * fields in exactly the order its writer puts them, and refuses versions newer than it knows. Both
 * classes share writeEmitterBlock and readEmitterBlock, so a change to the emitter layout affects
 * booth wall files too.
 */
#include <miravel/mview/DiffuseEmitterMaterial.h>
#include <miravel/mview/SceneFileBlocks.h>

#include <miravel/utils/Progress.h>

#include <ov/base/Error.h>

#include "NonFiniteValues.h"

#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

// Version 1 blocks end before emissionGamma. A further field needs a higher number and a matching
// branch in readEmitterBlock, or older files would be read out of step.
constexpr std::uint32_t kEmitterBlockVersion = 2;
constexpr std::uint32_t kBoothWallBlockVersion = 1;

/// The part of `progress` below 0.9, which the block before the class's own
/// fields reports into; none without a listener.
std::optional<utils::SubProgressListenerProxy> leadingRange(utils::ProgressListener* progress)
{
    using Range = std::optional<utils::SubProgressListenerProxy>;
    // Ranges nest: for a booth wall the base Material gets 0.9 of the emitter's 0.9, so it ends at
    // 0.81 of the whole.
    return progress ? Range(std::in_place, progress, 0.0, 0.9) : Range();
}

} // namespace

void DiffuseEmitterMaterial::write(std::ostream& stream, utils::ProgressListener* progress)
{
    writeEmitterBlock(stream, progress);
}

void DiffuseEmitterMaterial::read(
    std::istream& stream, utils::ProgressListener* progress, bool skipData, int options)
{
    readEmitterBlock(stream, progress, skipData, options);
}

void DiffuseEmitterMaterial::writeEmitterBlock(
    std::ostream& stream, utils::ProgressListener* progress)
{
    auto base = leadingRange(progress);
    Material::write(stream, base ? &*base : nullptr);
    SceneFile::writeValue(stream, kEmitterBlockVersion);
    SceneFile::writeImageBlock(stream, m_emissionImage);
    SceneFile::writeValue(stream, emissionOffset);
    SceneFile::writeValue(stream, m_pixelsPerMm);
    SceneFile::writeValue(stream, emissionGamma);
    if (progress)
        progress->setProgress(1.0);
}

void DiffuseEmitterMaterial::readEmitterBlock(
    std::istream& stream, utils::ProgressListener* progress, bool skipData, int options)
{
    auto base = leadingRange(progress);
    Material::read(stream, base ? &*base : nullptr, skipData, options);
    const auto version = SceneFile::readValue<std::uint32_t>(stream);
    if (version > kEmitterBlockVersion)
        throw ov::ErrorOf<std::runtime_error>(
            "Unsupported diffuse emitter material version in file");
    SceneFile::readImageBlock(stream, m_emissionImage);
    // Read as setEmissionImage takes pictures: a NaN or infinite texel of a
    // damaged file would draw over all that its filter reaches.
    detail::zeroNonFiniteTexels(m_emissionImage, "emit_texture", getName());
    emissionOffset = SceneFile::readValue<std::array<float, 2>>(stream);
    m_pixelsPerMm = SceneFile::readValue<std::array<float, 2>>(stream);
    // A gamma of 1 leaves the emission unchanged in the shader.
    emissionGamma = version >= 2 ? SceneFile::readValue<float>(stream) : 1.0f;
    // The scale is not part of the block, so it is reset; otherwise a reused material would keep
    // its earlier one.
    emissionScale = { 1.0f, 1.0f, 1.0f };
    m_hasEmissionImage = true;
    // Has to wait until both the image and m_pixelsPerMm have been read.
    updatePhysicalSize();
    if (progress)
        progress->setProgress(1.0);
}

void BoothWallMaterial::write(std::ostream& stream, utils::ProgressListener* progress)
{
    auto emitter = leadingRange(progress);
    writeEmitterBlock(stream, emitter ? &*emitter : nullptr);
    // The wall's own block is just this number, placed after the whole emitter block.
    SceneFile::writeValue(stream, kBoothWallBlockVersion);
    if (progress)
        progress->setProgress(1.0);
}

void BoothWallMaterial::read(
    std::istream& stream, utils::ProgressListener* progress, bool skipData, int options)
{
    auto emitter = leadingRange(progress);
    readEmitterBlock(stream, emitter ? &*emitter : nullptr, skipData, options);
    const auto version = SceneFile::readValue<std::uint32_t>(stream);
    if (version > kBoothWallBlockVersion)
        throw ov::ErrorOf<std::runtime_error>("Unsupported booth wall material version in file");
    if (progress)
        progress->setProgress(1.0);
}

} // namespace MIRAVEL::mview
