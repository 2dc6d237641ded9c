#include <ov/serialization/ArchivingStrategy.h>

#include <ov/serialization/Unarchiver.h>
#include <ov/serialization/WireFormat.h>

namespace ov::serialization {

std::uint64_t ArchivingStrategy::readTypeIndex(Unarchiver& in) const
{
    wire::Count index = 0xFFFFFFFFFFFFFFFF;
    in.readBytes(&index, wire::sizeOf<wire::Count>());
    return index;
}

} // namespace ov::serialization
