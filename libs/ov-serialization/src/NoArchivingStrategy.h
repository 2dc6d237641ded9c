#pragma once

namespace ov::serialization {

class ArchivingStrategy;

/// The strategy of streams made without one: it knows no class, so only
/// objects in the declared-type form can be written and read.
const ArchivingStrategy& noArchivingStrategy() noexcept;

} // namespace ov::serialization
