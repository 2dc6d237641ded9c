#pragma once

#include <cstddef>

namespace ov::serialization {

/// Payloads from this many bytes on are copied past the caches.
inline constexpr std::size_t streamingCopyThreshold = std::size_t { 4 } << 20;

/// memcpy of `byteCount` bytes between blocks that do not overlap. From
/// streamingCopyThreshold bytes on, the parts of the destination that are
/// already in memory are written with non-temporal stores where the
/// processor has them: a payload that large would only push the caches out,
/// and each of its lines would first be read for ownership. The C library
/// decides this by the size of the shared cache, which virtual machines can
/// report so large that payloads of many megabytes go through the caches.
/// Parts not yet in memory are copied plainly (see copyByResidence).
void copyBytes(void* destination, const void* source, std::size_t byteCount);

} // namespace ov::serialization
