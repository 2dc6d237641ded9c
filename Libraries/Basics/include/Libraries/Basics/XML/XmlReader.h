#pragma once

#include <Libraries/Basics/XML/XmlElement.h>

#include <filesystem>
#include <memory>
#include <string>

namespace MIRAVEL {
class XmlDocWrapperClass;
}

namespace Libraries::Basics::XML {

/// Reads one XML document (parse, take the root, walk the elements, destroy).
/// The parser never fetches external entities or DTDs and limits entity
/// expansion (MIRAVEL::xmlParseBufferUntranslated). Elements handed out are
/// valid only while the reader lives. One thread at a time.
class XmlReader final {
public:
    XmlReader();
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    /// Parses a UTF-8 file (a leading byte-order mark is skipped). Throws
    /// FilesystemException code 5 when the file cannot be opened, and
    /// FileFormatException with the path and the reason of parseString.
    void parseFile(const std::filesystem::path& path);
    /// Parses a whole document. Throws FileFormatException with an empty path
    /// and "XML format error: <message>", with " at line <l>, column <c>"
    /// for a malformed document.
    void parseString(const std::wstring& text);
    /// The document element; empty before a successful parse.
    XmlElementPtr getRootElement() const;

private:
    std::shared_ptr<MIRAVEL::XmlDocWrapperClass> m_document;
};

} // namespace Libraries::Basics::XML
