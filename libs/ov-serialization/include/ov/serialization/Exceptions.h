#pragma once

#include <ov/base/Error.h>
#include <ov/serialization/Export.h>

#include <new>
#include <stdexcept>
#include <string>

namespace ov::serialization {

/// Base of every error that says an archive's bytes are bad: data that ends
/// too early, sizes beyond the data, indices and types the reader does not
/// know, records of another layout. `catch (const ArchiveError&)` tells a
/// damaged archive from a bug; a reader meets no other exception for a
/// damaged archive, except those its byte source throws itself, which pass
/// through unchanged. The writer's unknown_type and wrong_type (an object no
/// strategy can store) belong to the family as well, so the three archive
/// types share one base.
class OV_SERIALIZATION_EXPORT ArchiveError : public ov::Error {
public:
    ~ArchiveError() override;

protected:
    ArchiveError() = default;
    ArchiveError(const ArchiveError&) = default;
    ArchiveError& operator=(const ArchiveError&) = default;
};

/// An archive error that is also the standard exception the reader
/// documents, e.g. `ArchiveErrorOf<std::underflow_error>` for data that ends
/// before the value being read.
template <class StdException> using ArchiveErrorOf = ov::ErrorOf<StdException, ArchiveError>;

/// A size read from the archive that no memory can hold: a `std::bad_alloc`
/// (so it is handled like any failed allocation) that says which size was
/// refused.
class OV_SERIALIZATION_EXPORT ArchiveSizeOverflow : public std::bad_alloc, public ArchiveError {
public:
    explicit ArchiveSizeOverflow(const std::string& message);
    ~ArchiveSizeOverflow() override;
    const char* what() const noexcept override;

private:
    // Holds the text with a copy that cannot throw.
    std::runtime_error m_message;
};

/// The strategy knows no class for a stored type index, or a class cannot be
/// written because no strategy registers it.
struct OV_SERIALIZATION_EXPORT unknown_type : ArchiveErrorOf<std::runtime_error> {
    explicit unknown_type(const std::string& message);
    ~unknown_type() override;
};

/// A stored object has another type than the one the caller asked for.
struct OV_SERIALIZATION_EXPORT wrong_type : ArchiveErrorOf<std::runtime_error> {
    explicit wrong_type(const std::string& message);
    ~wrong_type() override;
};

/// A record is newer than the reader knows, or its byte count does not match
/// what the reader consumed.
struct OV_SERIALIZATION_EXPORT wrong_version : ArchiveErrorOf<std::runtime_error> {
    explicit wrong_version(const std::string& message);
    ~wrong_version() override;
};

} // namespace ov::serialization
