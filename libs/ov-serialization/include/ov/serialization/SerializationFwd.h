#pragma once

/// Declarations for headers that only name the archive types, e.g. to
/// declare `operator<<(Archiver&, const T&)` next to a class.
namespace ov::serialization {

class Archiver;
class Unarchiver;
class ArchivingStrategy;
class UnarchivingKey;
struct ArchivingRequest;
class UnarchivingRequest;
class CombinedArchiving;
template <typename Base, typename Classes> class PolymorphicArchiving;
template <typename S> struct DeclaredTypeSize;
template <typename T> struct ValueReader;

} // namespace ov::serialization
