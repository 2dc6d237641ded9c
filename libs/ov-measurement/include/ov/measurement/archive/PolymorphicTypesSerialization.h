#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/archive/DeclaredTypes.h>
#include <ov/serialization/NotNullPointers.h>
#include <ov/serialization/PolymorphicPointers.h>

#include <memory>

namespace ov::serialization {
class ArchivingStrategy;
}

namespace ov::measurement {

/// The archiving strategy of the measurement library: it numbers every
/// archived class of ov-measurement, samples (1-3), geometries (4-10),
/// apertures (11-12), sample sources (13-15), device descriptions (16-36)
/// and the measurement (37), and reads and writes their records.
///
/// Hand it to an Archiver or Unarchiver and write or read pointers to those
/// classes; this header brings the pointer forms along.
class OV_MEASUREMENT_EXPORT PolymorphicTypesSerialization {
public:
    /// A new strategy on every call; it shares nothing with earlier ones and
    /// may be used by any number of streams on any threads.
    static std::shared_ptr<const ov::serialization::ArchivingStrategy> getStrategy();
};

} // namespace ov::measurement
