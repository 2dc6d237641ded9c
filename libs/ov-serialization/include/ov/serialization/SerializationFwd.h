#pragma once

/// Declarations for headers that only name the archive types, e.g. to
/// declare `operator<<(Archiver&, const T&)` next to a class.
namespace ov::serialization {

class Archiver;
class Unarchiver;
class ArchivingStrategy;
class UnarchivingKey;

} // namespace ov::serialization
