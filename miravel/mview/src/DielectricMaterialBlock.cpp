/*
 * Stores the material as the base Material block followed by the list of indices; read() has to
 * take them in the order write() puts them.
 */
#include <miravel/mview/DielectricMaterial.h>

#include "FloatListBlock.h"

namespace MIRAVEL::mview {

void DielectricMaterial::write(std::ostream& stream, utils::ProgressListener* progress)
{
    Material::write(stream, progress);
    detail::writeFloatList(stream, ior);
}

void DielectricMaterial::read(
    std::istream& stream, utils::ProgressListener* progress, bool skipData, int options)
{
    Material::read(stream, progress, skipData, options);
    ior = detail::readFloatList(stream);
}

} // namespace MIRAVEL::mview
