#include <ov/serialization/Exceptions.h>

namespace ov::serialization {

// The destructors are defined here, so that the type information of the
// archive errors lives in this library alone.

ArchiveError::~ArchiveError() = default;

ArchiveSizeOverflow::ArchiveSizeOverflow(const std::string& message)
    : m_message(message)
{
}

ArchiveSizeOverflow::~ArchiveSizeOverflow() = default;

const char* ArchiveSizeOverflow::what() const noexcept
{
    return m_message.what();
}

unknown_type::unknown_type(const std::string& message)
    : ErrorOf(message)
{
}

unknown_type::~unknown_type() = default;

wrong_type::wrong_type(const std::string& message)
    : ErrorOf(message)
{
}

wrong_type::~wrong_type() = default;

wrong_version::wrong_version(const std::string& message)
    : ErrorOf(message)
{
}

wrong_version::~wrong_version() = default;

} // namespace ov::serialization
