#include "AttributeMessage.h"

namespace lumf::hdf5 {

std::string attributeMessageFault(const StoredFile&, const HeaderMessage&)
{
    return {};
}

} // namespace lumf::hdf5
