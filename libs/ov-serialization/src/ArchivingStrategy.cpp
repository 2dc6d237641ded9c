/*
 * Supplies the default reading of a type index, a plain 64-bit count, and one shared strategy that
 * declines every object without touching the stream.
 */
#include <ov/serialization/ArchivingStrategy.h>

#include <ov/serialization/Unarchiver.h>
#include <ov/serialization/WireFormat.h>

#include "NoArchivingStrategy.h"

namespace ov::serialization {

std::uint64_t ArchivingStrategy::readTypeIndex(Unarchiver& in) const
{
    wire::Count index = 0;
    in >> index;
    return index;
}

namespace {

class NoClasses final : public ArchivingStrategy {
public:
    bool tryArchive(Archiver&, const ArchivingRequest&, std::size_t) const override
    {
        return false;
    }
    bool tryUnarchive(Unarchiver&, UnarchivingRequest&, std::size_t) const override
    {
        return false;
    }
    std::size_t getTypeCount() const override { return 0; }
};

} // namespace

const ArchivingStrategy& noArchivingStrategy() noexcept
{
    // Built on the first call, thread-safely, and shared by all callers; it holds no state they
    // could disturb.
    static const NoClasses strategy;
    return strategy;
}

} // namespace ov::serialization
