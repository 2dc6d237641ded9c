/*
 * Clones a material by default-constructing a new one and having copyLegacyTo fill it.
 */
#include <miravel/mview/BTFMaterial.h>

namespace MIRAVEL::mview {

BTFMaterial::~BTFMaterial() = default;

std::shared_ptr<Material> BTFMaterial::clone() const
{
    auto copy = std::make_shared<BTFMaterial>();
    copyLegacyTo(*copy);
    return copy;
}

} // namespace MIRAVEL::mview
