/*
 * Parses XML from a file or a string into a DOM document and hands out its root element. parseFile
 * decodes the bytes and passes the text to parseString, which keeps the document in m_document and
 * turns parser errors into FileFormatException. parseFile then adds the path to such an error.
 * Each parse drops the previous document, so elements taken from it must no longer be used.
 */
#include <Libraries/Basics/XML/XmlReader.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/TextConversion.h>
#include <Libraries/Basics/XmlString.h>

#include "MessageFormat.h"

#include <miravel/utils/Xml.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <ov/base/PathText.h>

#include <bit>
#include <fstream>
#include <iterator>

namespace Libraries::Basics::XML {

using Exceptions::FileFormatException;

namespace {

// Called inside catch blocks: an exception escaping from here would reach the caller in place of
// the format error, so an unconvertible message becomes "?".
std::wstring messageOf(const XMLCh* message)
{
    try {
        return toWString(message);
    } catch (const std::exception&) {
        return L"?";
    }
}

// The detail brings its own ": " or is empty, so the text also reads well without one.
FileFormatException formatError(const std::wstring& detail)
{
    return FileFormatException({}, L"XML format error" + detail);
}

} // namespace

XmlReader::XmlReader() = default;
XmlReader::~XmlReader() = default;

void XmlReader::parseFile(const std::filesystem::path& path)
{
    std::ifstream file(path.generic_string(), std::ios::binary);
    if (!file)
        throw Exceptions::FilesystemException(Exceptions::FileNotReadable, path);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    // Drops a UTF-8 byte order mark, which would otherwise become a character in the text. compare
    // also copes with files shorter than three bytes.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    try {
        parseString(utf8ToWString(bytes));
    } catch (const FileFormatException& error) {
        throw FileFormatException(ov::path_to_wstring(path.generic_string()), error.details());
    }
}

void XmlReader::parseString(const std::wstring& text)
{
    // Cleared before parsing, so after a failure getRootElement returns null and not the root of
    // an earlier document.
    m_document.reset();
    const XMLString units = toXMLString(text);
    // The buffer holds UTF-16 in the machine's order, whatever the document
    // declares.
    static_assert(std::endian::native == std::endian::little);
    try {
        // The size is in bytes, not units: "<a/>" has 4 units and passes 8.
        m_document = MIRAVEL::xmlParseBufferUntranslated(
            reinterpret_cast<const char*>(units.data()), units.size() * sizeof(XMLCh), "UTF-16LE");
    } catch (const xercesc::XMLException& error) {
        throw formatError(L": " + messageOf(error.getMessage()));
    } catch (const xercesc::DOMException& error) {
        throw formatError(L": " + messageOf(error.getMessage()));
    } catch (const xercesc::SAXParseException& error) {
        throw formatError(formatMessage(L": %s at line %s, column %s",
            { messageOf(error.getMessage()), std::to_wstring(error.getLineNumber()),
                std::to_wstring(error.getColumnNumber()) }));
    } catch (const xercesc::SAXException& error) {
        throw formatError(L": " + messageOf(error.getMessage()));
    } catch (...) {
        throw formatError({});
    }
}

// Returns null before a successful parse, so callers must check the result.
XmlElementPtr XmlReader::getRootElement() const
{
    if (!m_document || !m_document->document())
        return {};
    xercesc::DOMElement* root = m_document->document()->getDocumentElement();
    return root ? std::make_shared<XmlElement>(root) : XmlElementPtr();
}

} // namespace Libraries::Basics::XML
