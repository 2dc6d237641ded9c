#include <lumf/resource/LumfRepresentationItem.h>

// Skeleton: the bodies marked "placeholder" are filled in with the tabulated
// and flakes readers.

namespace lumf::resource {

// placeholder
bool LumfRepresentationItem::readTabulatedBrdfNode(const LumfTabulatedBrdfNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfRepresentationItem::readFlakesBtfNode(const LumfFlakesBtfNode*, ResourceCache&)
{
    return false;
}

} // namespace lumf::resource
