#pragma once

#include <cstdint>

namespace ov::serialization {

class Unarchiver;
struct ArchivingStrategyTestAccess;

/// Maps polymorphic classes to the type indices of the stream and back.
/// Every Archiver and Unarchiver holds one and consults it for each object
/// held through a pointer. Strategies are always owned by shared pointers
/// that destroy them as their concrete class, hence no virtual destructor.
class ArchivingStrategy {
protected:
    ArchivingStrategy() = default;
    ArchivingStrategy(const ArchivingStrategy&) = default;
    ArchivingStrategy& operator=(const ArchivingStrategy&) = default;
    ~ArchivingStrategy() = default;

private:
    /// The u64 type index that starts an object in pointer form. Reads
    /// through the reader's bounded read, so the byte limit applies.
    std::uint64_t readTypeIndex(Unarchiver& in) const;

    friend struct ArchivingStrategyTestAccess;
};

} // namespace ov::serialization
