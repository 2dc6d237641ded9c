#pragma once

#include <ov/serialization/Archiver.h>
#include <ov/serialization/Export.h>
#include <ov/serialization/Unarchiver.h>

#include <cstdint>
#include <span>
#include <vector>

namespace ov::serialization {

/// A sink that appends every byte to `bytes`, which must outlive the
/// Archiver.
OV_SERIALIZATION_EXPORT Archiver::Sink appendingTo(std::vector<std::uint8_t>& bytes);

/// A source that hands out `bytes` from the start, which must outlive the
/// Unarchiver. Reading past the end throws ArchiveErrorOf<std::underflow_error>
/// and delivers nothing.
OV_SERIALIZATION_EXPORT Unarchiver::Source readingFrom(std::span<const std::uint8_t> bytes);

} // namespace ov::serialization
