/*
 * Stores the material as the DiffuseMaterial data followed by maxShadow and borderRatio; read has
 * to take them in the order in which write puts them out, or the values after them shift too.
 */
#include <miravel/mview/QuadDropShadowMaterial.h>
#include <miravel/mview/SceneFileBlocks.h>

namespace MIRAVEL::mview {

void QuadDropShadowMaterial::write(std::ostream& stream, utils::ProgressListener* progress)
{
    DiffuseMaterial::write(stream, progress);
    SceneFile::writeValue(stream, maxShadow);
    SceneFile::writeValue(stream, borderRatio);
}

void QuadDropShadowMaterial::read(
    std::istream& stream, utils::ProgressListener* progress, bool skipData, int options)
{
    DiffuseMaterial::read(stream, progress, skipData, options);
    maxShadow = SceneFile::readValue<float>(stream);
    borderRatio = SceneFile::readValue<float>(stream);
}

} // namespace MIRAVEL::mview
