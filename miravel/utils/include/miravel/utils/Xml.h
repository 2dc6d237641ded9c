#pragma once

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/framework/XMLFormatter.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL {

/// A parsed XML document: owns the parser and, when adopted, a document of
/// its own. Elements and texts taken from it live as long as the wrapper.
/// One thread at a time per wrapper.
class XmlDocWrapperClass {
public:
    XmlDocWrapperClass();
    ~XmlDocWrapperClass();
    XmlDocWrapperClass(const XmlDocWrapperClass&) = delete;
    XmlDocWrapperClass& operator=(const XmlDocWrapperClass&) = delete;

    /// The adopted document when there is one, else the parser's.
    xercesc::DOMDocument* document() const;

    struct Record;
    Record& record() { return *m_record; }

private:
    std::unique_ptr<Record> m_record;
};

/// Orders wide texts by their upper-cased characters (classic locale).
struct CaseInsensitiveWLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};
using XmlKeyValueMap = std::map<std::wstring, std::wstring, CaseInsensitiveWLess>;

/// Initialises the XML library once per process. Throws std::runtime_error
/// "Error during Xerces initialization: <message>".
void xmlInitialize();

/// Parses a document held in memory. External entities and DTDs are never
/// fetched (they read as empty) and entity expansion is limited (to 1000
/// expansions, and to 2^22 characters beyond the document's size); elements
/// may nest 1000 deep. Throws std::runtime_error "Error parsing XML:
/// <message>" for malformed documents and documents past those limits, and
/// "Uncaught exception in parse" for anything else.
std::shared_ptr<XmlDocWrapperClass> xmlParseString(const std::string& text);
/// `encoding` (may be null) overrides the document's own declaration.
std::shared_ptr<XmlDocWrapperClass> xmlParseBuffer(
    const char* data, std::size_t length, const char* encoding);

/// The parse of xmlParseBuffer, with its limits, but the XML library's own
/// exceptions (xercesc::XMLException, DOMException, SAXParseException with
/// its line and column, SAXException) pass unchanged, for callers with
/// error texts of their own; a document past the limits throws
/// std::runtime_error.
std::shared_ptr<XmlDocWrapperClass> xmlParseBufferUntranslated(
    const char* data, std::size_t length, const char* encoding);

xercesc::DOMElement* xmlGetRootElement(const std::shared_ptr<XmlDocWrapperClass>& document);
std::wstring xmlGetTagName(const xercesc::DOMElement* element);
bool xmlHasAttribute(const xercesc::DOMElement* element, const std::wstring& name);
/// The attribute's value; `defaultValue` when it is absent or empty.
std::wstring xmlGetAttribute(
    const xercesc::DOMElement* element, const std::wstring& name, const std::wstring& defaultValue);
/// The first direct child element whose tag equals `name` ignoring case; null if none.
xercesc::DOMElement* xmlGetFirstChildElement(
    const xercesc::DOMElement* element, const std::wstring& name);
/// Appends the direct child elements with the tag `name` (ignoring case;
/// all child elements for an empty name), in document order.
void xmlGetChildElements(const xercesc::DOMElement* element, const std::wstring& name,
    std::vector<xercesc::DOMElement*>& children);
/// The first text child that is not empty (after trimming with `trim`).
std::wstring xmlGetText(const xercesc::DOMElement* element, bool trim);
/// keyAttribute -> valueAttribute of the children with tag `childTag`; keys
/// compare ignoring case, later children overwrite earlier values.
XmlKeyValueMap xmlGetKeyValueMap(const xercesc::DOMElement* element, const std::wstring& childTag,
    const std::wstring& keyAttribute, const std::wstring& valueAttribute);

/// Writes `node` to `target` in `encoding`; pretty-printed only when its
/// elements nest at most 1000 deep. Throws std::runtime_error
/// "Unknown error in xmlSerializeNode" or "Error in xmlSerializeNode: <message>".
void xmlSerializeNode(const xercesc::DOMNode* node, xercesc::XMLFormatTarget* target,
    const std::string& encoding, bool prettyPrint);
/// The whole document as pretty-printed UTF-8 text.
std::string xmlSerializeDocument(const std::shared_ptr<XmlDocWrapperClass>& document);

} // namespace MIRAVEL
