#pragma once

#include <ov/serialization/Export.h>

namespace ov::serialization {

class Unarchiver;
class ArchivingStrategy;
struct UnarchivingKeyForTesting;

/// Pass key of the constructors that build blank objects for the archive
/// reader to fill. Only the unarchiving machinery can make one, so nobody
/// else can create a half-built object by accident.
class UnarchivingKey {
    UnarchivingKey() = default;
    friend class Unarchiver;
    friend class ArchivingStrategy;
    friend struct UnarchivingKeyForTesting;
};

/// Lets tests build blank objects without a stream.
struct UnarchivingKeyForTesting {
    static UnarchivingKey make() { return {}; }
};

} // namespace ov::serialization
