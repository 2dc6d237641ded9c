#include "DenseStorage.h"

namespace lumf::hdf5 {

std::string denseLinksFault(const StoredFile&, const HeaderMessage&)
{
    return {};
}

std::string denseAttributesFault(const StoredFile&, const HeaderMessage&)
{
    return {};
}

} // namespace lumf::hdf5
