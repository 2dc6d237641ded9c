/*
 * Stores and loads the material as the base class's data, then a version number, then the layer's
 * own values. Both directions go through the fields in the same order, so a change to one must be
 * mirrored in the other.
 */
#include <miravel/mview/SceneFileBlocks.h>
#include <miravel/mview/SimpleTransparentBTFMaterial.h>

#include "FloatListBlock.h"

#include <ov/base/Error.h>

#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

constexpr std::uint32_t kLayerBlockVersion = 2;

} // namespace

void SimpleTransparentBTFMaterial::write(std::ostream& stream, utils::ProgressListener* progress)
{
    LegacyMaterial::write(stream, progress);
    SceneFile::writeValue(stream, kLayerBlockVersion);
    detail::writeFloatList(stream, transAttenuation);
    SceneFile::writeValue(stream, transThickness);
    SceneFile::writeValue(stream, transIor);
    SceneFile::writeValue(stream, transBlurSigma);
    SceneFile::writeValue(stream, transReflectionScale);
}

void SimpleTransparentBTFMaterial::read(
    std::istream& stream, utils::ProgressListener* progress, bool skipData, int options)
{
    LegacyMaterial::read(stream, progress, skipData, options);
    const auto version = SceneFile::readValue<std::uint32_t>(stream);
    if (version > kLayerBlockVersion)
        throw ov::ErrorOf<std::runtime_error>("Unsupported SimpleTransparentBTFMaterial version");
    transAttenuation = detail::readFloatList(stream);
    transThickness = SceneFile::readValue<float>(stream);
    transIor = SceneFile::readValue<float>(stream);
    transBlurSigma = SceneFile::readValue<float>(stream);
    // Version 1 data ends after the blur sigma. Reading another float there would eat into
    // whatever follows in the stream, so the scale becomes 1.
    transReflectionScale = version >= 2 ? SceneFile::readValue<float>(stream) : 1.0f;
}

} // namespace MIRAVEL::mview
