#include "SharedMessage.h"

namespace lumf::hdf5 {

std::optional<std::vector<unsigned char>> sharedMessageData(
    const StoredFile&, const HeaderMessage&, std::string& fault)
{
    fault = "a shared message that is not followed";
    return std::nullopt;
}

} // namespace lumf::hdf5
