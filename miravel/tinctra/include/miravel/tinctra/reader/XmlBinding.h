#pragma once

#include <cstdint>
#include <string>

// The runtime shared by our XML bindings of the two colour exchange format
// versions: result codes, the date-time record and the file reader. The
// bindings only read; documents are filled once by `unmarshal` and then
// only read, one thread at a time.

namespace MIRAVEL::tinctra::xmlbind {

/// Result of `unmarshal`; 0 is success.
enum elmx_error : int {
    ELMX_OK = 0,
    /// The reader has no content (the file could not be read).
    ELMX_NO_INPUT = 1,
    /// Not well-formed XML, or past the parser's limits.
    ELMX_BAD_XML = 2,
    /// Well-formed, but not a document of this format version.
    ELMX_WRONG_DOCUMENT = 3,
    /// A value or a required element that the format does not allow.
    ELMX_BAD_CONTENT = 4,
};

/// A date and time as the file states it. `tz_offset_minutes` is what must
/// be added to reach UTC: "+01:00" is stored as -60.
struct c_datetime {
    std::int32_t year = 1970;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    float seconds = 0.0f;
    std::int32_t tz_offset_minutes = 0;
};

/// XML content to unmarshal from.
class c_xml_reader {
public:
    virtual ~c_xml_reader();
    bool is_open() const { return m_open; }
    const std::string& content() const { return m_content; }

protected:
    c_xml_reader() = default;
    std::string m_content;
    bool m_open = false;
};

/// The whole content of a file, read when constructed; not open when the
/// file cannot be read or is larger than any colour exchange file we accept.
class c_xml_reader_file final : public c_xml_reader {
public:
    explicit c_xml_reader_file(const std::wstring& path);
};

/// Largest file the readers take (bytes).
inline constexpr std::uint64_t largestDocumentBytes = std::uint64_t(1) << 30;

} // namespace MIRAVEL::tinctra::xmlbind
