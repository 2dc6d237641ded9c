/*
 * Parses XML held in memory into Xerces DOM trees, reads tags, attributes, text and children from
 * them, and serializes nodes back to bytes. A parse starts Xerces once, then builds a wrapper
 * whose record keeps the parser together with the helpers it points to, and returns that wrapper
 * as a shared pointer. The elements reached from it are raw pointers into its tree, so a caller
 * must hold the wrapper while using them. Xerces exceptions during parsing or serializing are
 * turned into UtilsErrorOf<std::runtime_error>, except in xmlParseBufferUntranslated, which lets
 * them through.
 */
#include <miravel/utils/Xml.h>

#include "BoundedXmlParser.h"

#include <miravel/utils/UtilsError.h>

#include <Libraries/Basics/XmlString.h>

#include <ov/base/StringConversion.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLGrammarPool.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <locale>
#include <stdexcept>

using Libraries::Basics::XML::toWString;
using Libraries::Basics::XML::toXMLString;

namespace MIRAVEL {

namespace {

/// Answers every external entity and DTD with a blank document, so parsing
/// never reads files or the network.
class EmptyEntityResolver final : public xercesc::XMLEntityResolver {
public:
    xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier*) override
    {
        // One blank rather than no bytes at all: the library does not clean
        // up after an external DTD subset of no bytes.
        static const XMLByte blank[1] = { ' ' };
        // The parser takes ownership of the returned source and deletes it; the static byte is
        // only referred to, so it must outlive every parse.
        return new xercesc::MemBufInputSource(blank, 1, "empty");
    }
};

/// Entity expansions one document may make; far above what real
/// documents use, far below what an expansion bomb needs.
constexpr XMLSize_t maximumEntityExpansions = 1000;

// Runs while another error is being reported, so a failed conversion is swallowed here: letting it
// escape would replace the error the caller is describing.
std::string narrowMessage(const XMLCh* message)
{
    try {
        if (message)
            return ov::wstring_to_utf8(toWString(message));
    } catch (...) {
    }
    return "no error message";
}

bool equalIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    const std::locale locale;
    // The size check comes first because std::equal reads as many characters of `b` as `a` has.
    // Characters are compared one to one under the global locale, so spellings of different length
    // never match.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&locale](wchar_t x, wchar_t y) {
               return std::toupper(x, locale) == std::toupper(y, locale);
           });
}

std::wstring trimmed(const std::wstring& text)
{
    const std::locale locale;
    auto isBlank = [&locale](wchar_t c) { return std::isspace(c, locale); };
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    // base() turns the reverse position into one past the last character kept: for "  ab " first
    // is 2 and last is 4, giving "ab". In a text of blanks only, first is the end and last the
    // beginning, so the test below yields an empty string.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    return first < last ? std::wstring(first, last) : std::wstring();
}

} // namespace

struct XmlDocWrapperClass::Record {
    // A document the record itself must release; while it is null, the tree in use is the parser's
    // own.
    xercesc::DOMDocument* document = nullptr;
    EmptyEntityResolver resolver;
    xercesc::SecurityManager securityManager;
    // Declared last so that it is destroyed first: it holds plain pointers to the resolver and the
    // security manager above.
    xml::BoundedXmlParser parser;

    ~Record()
    {
        if (document)
            document->release();
    }
};

XmlDocWrapperClass::XmlDocWrapperClass()
    : m_record((xmlInitialize(), std::make_unique<Record>()))
{
}

XmlDocWrapperClass::~XmlDocWrapperClass() = default;

xercesc::DOMDocument* XmlDocWrapperClass::document() const
{
    // Either way ownership stays with the record, so the pointer is good only as long as this
    // wrapper lives.
    return m_record->document ? m_record->document : m_record->parser.getDocument();
}

bool CaseInsensitiveWLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    // The classic locale keeps the order independent of the global one; a container sorted by this
    // would break if its order changed midway. "Key" and "KEY" are equivalent, neither being less.
    const std::locale& classic = std::locale::classic();
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [&classic](wchar_t x, wchar_t y) {
            return std::toupper(x, classic) < std::toupper(y, classic);
        });
}

void xmlInitialize()
{
    // The static's initializer runs once even with several threads calling. If it throws, the
    // static stays uninitialized and the next call tries again.
    static const bool initialised = [] {
        try {
            xercesc::XMLPlatformUtils::Initialize();
        } catch (const xercesc::XMLException& error) {
            throw utils::UtilsErrorOf<std::runtime_error>(
                "Error during Xerces initialization: " + narrowMessage(error.getMessage()));
        }
        return true;
    }();
    (void)initialised;
}

std::shared_ptr<XmlDocWrapperClass> xmlParseString(const std::string& text)
{
    // Without an encoding given, Xerces works it out from the byte order mark or the XML
    // declaration.
    return xmlParseBuffer(text.data(), text.size(), nullptr);
}

std::shared_ptr<XmlDocWrapperClass> xmlParseBufferUntranslated(
    const char* data, std::size_t length, const char* encoding)
{
    xmlInitialize();
    auto wrapper = std::make_shared<XmlDocWrapperClass>();
    XmlDocWrapperClass::Record& record = wrapper->record();
    xml::BoundedXmlParser& parser = record.parser;
    parser.startDocumentOf(length);
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Always);
    parser.setDoNamespaces(true);
    parser.setXMLEntityResolver(&record.resolver);
    // Keeps Xerces from falling back to opening the system identifier itself should a resolver
    // return null.
    parser.setDisableDefaultEntityResolution(true);
    record.securityManager.setEntityExpansionLimit(maximumEntityExpansions);
    parser.setSecurityManager(&record.securityManager);
    // The handler lives on this frame only: the parser must not keep it.
    struct InstalledHandler {
        xml::BoundedXmlParser& parser;
        // HandlerBase throws only on fatal errors and ignores warnings and plain errors. So
        // malformed XML ends the parse with an exception, while validity errors, which Val_Always
        // reports even for a document without a DTD, do not.
        xercesc::HandlerBase handler;
        explicit InstalledHandler(xml::BoundedXmlParser& p)
            : parser(p)
        {
            parser.setErrorHandler(&handler);
        }
        // Also runs when parse throws, so the handler is uninstalled on both ways out.
        ~InstalledHandler() { parser.setErrorHandler(nullptr); }
    } installed(parser);
    // The final false leaves the caller's bytes with the caller: they are read in place and must
    // stay valid until parse returns.
    xercesc::MemBufInputSource source(
        reinterpret_cast<const XMLByte*>(data), length, "bufid", false);
    // An encoding set here overrides what the document declares. The source copies the name, so
    // the temporary string may die with the statement.
    if (encoding)
        source.setEncoding(toXMLString(ov::utf8_to_wstring(encoding)).c_str());
    parser.parse(source);
    return wrapper;
}

std::shared_ptr<XmlDocWrapperClass> xmlParseBuffer(
    const char* data, std::size_t length, const char* encoding)
{
    // Each library has its own exception family without a common base, hence the separate
    // handlers. What none of them matches, such as Xerces's OutOfMemoryException, reaches the last
    // one and loses its own text.
    try {
        return xmlParseBufferUntranslated(data, length, encoding);
    } catch (const xml::XmlLimitExceeded& error) {
        throw utils::UtilsErrorOf<std::runtime_error>(
            std::string("Error parsing XML: ") + error.what());
    } catch (const xercesc::XMLException& error) {
        throw utils::UtilsErrorOf<std::runtime_error>(
            "Error parsing XML: " + narrowMessage(error.getMessage()));
    } catch (const xercesc::DOMException& error) {
        throw utils::UtilsErrorOf<std::runtime_error>(
            "Error parsing XML: " + narrowMessage(error.getMessage()));
    } catch (const xercesc::SAXException& error) {
        throw utils::UtilsErrorOf<std::runtime_error>(
            "Error parsing XML: " + narrowMessage(error.getMessage()));
    } catch (const utils::UtilsError&) {
        // Passed on unchanged; otherwise the handler below would replace its message with the
        // general one.
        throw;
    } catch (...) {
        throw utils::UtilsErrorOf<std::runtime_error>("Uncaught exception in parse");
    }
}

xercesc::DOMElement* xmlGetRootElement(const std::shared_ptr<XmlDocWrapperClass>& document)
{
    // A null wrapper and a wrapper without a document both give null rather than an error.
    xercesc::DOMDocument* dom = document ? document->document() : nullptr;
    return dom ? dom->getDocumentElement() : nullptr;
}

std::wstring xmlGetTagName(const xercesc::DOMElement* element)
{
    // This is the qualified name, so a namespace prefix is part of it: "a:b" stays "a:b".
    return toWString(element->getTagName());
}

bool xmlHasAttribute(const xercesc::DOMElement* element, const std::wstring& name)
{
    // True for an attribute that is present but empty, which xmlGetAttribute cannot tell from a
    // missing one.
    return element->hasAttribute(toXMLString(name).c_str());
}

std::wstring xmlGetAttribute(
    const xercesc::DOMElement* element, const std::wstring& name, const std::wstring& defaultValue)
{
    // Xerces returns an empty string for a missing attribute, so both a missing one and name=""
    // give the default.
    const std::wstring value = toWString(element->getAttribute(toXMLString(name).c_str()));
    return value.empty() ? defaultValue : value;
}

void xmlGetChildElements(const xercesc::DOMElement* element, const std::wstring& name,
    std::vector<xercesc::DOMElement*>& children)
{
    // Looks at direct children only, in document order, and appends to `children` without clearing
    // what it already holds. An empty `name` takes every child element.
    for (xercesc::DOMNode* child = element->getFirstChild(); child;
         child = child->getNextSibling()) {
        if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
            continue;
        auto* childElement = static_cast<xercesc::DOMElement*>(child);
        if (name.empty() || equalIgnoringCase(xmlGetTagName(childElement), name))
            children.push_back(childElement);
    }
}

xercesc::DOMElement* xmlGetFirstChildElement(
    const xercesc::DOMElement* element, const std::wstring& name)
{
    for (xercesc::DOMNode* child = element->getFirstChild(); child;
         child = child->getNextSibling()) {
        if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
            continue;
        auto* childElement = static_cast<xercesc::DOMElement*>(child);
        // Unlike in xmlGetChildElements, an empty `name` matches nothing here, as no tag name is
        // empty.
        if (equalIgnoringCase(xmlGetTagName(childElement), name))
            return childElement;
    }
    return nullptr;
}

std::wstring xmlGetText(const xercesc::DOMElement* element, bool trim)
{
    // Returns the first non-empty text node, not all text joined: <a>x<b/>y</a> gives "x". CDATA
    // sections are a different node type and are passed over.
    for (xercesc::DOMNode* child = element->getFirstChild(); child;
         child = child->getNextSibling()) {
        if (child->getNodeType() != xercesc::DOMNode::TEXT_NODE)
            continue;
        std::wstring text = toWString(child->getNodeValue());
        // Trimming before the emptiness test skips the blanks between child elements: for <a>
        // <b/>y</a> the result is "y" with `trim` and a single blank without.
        if (trim)
            text = trimmed(text);
        if (!text.empty())
            return text;
    }
    return {};
}

XmlKeyValueMap xmlGetKeyValueMap(const xercesc::DOMElement* element, const std::wstring& childTag,
    const std::wstring& keyAttribute, const std::wstring& valueAttribute)
{
    std::vector<xercesc::DOMElement*> children;
    xmlGetChildElements(element, childTag, children);
    XmlKeyValueMap map;
    // A later child with the same key replaces the earlier value. Children lacking the key
    // attribute share the empty key.
    for (const xercesc::DOMElement* child : children)
        map.insert_or_assign(
            xmlGetAttribute(child, keyAttribute, L""), xmlGetAttribute(child, valueAttribute, L""));
    return map;
}

void xmlSerializeNode(const xercesc::DOMNode* node, xercesc::XMLFormatTarget* target,
    const std::string& encoding, bool prettyPrint)
{
    // Spelled out by character because XMLCh is a 16-bit type, unlike wchar_t on Linux. "LS" asks
    // the registry for an implementation with load and save support.
    static const XMLCh ls[] = { u'L', u'S', 0 };
    xercesc::DOMImplementation* implementation
        = xercesc::DOMImplementationRegistry::getDOMImplementation(ls);
    xercesc::DOMLSSerializer* serializer = implementation->createLSSerializer();
    xercesc::DOMLSOutput* output = implementation->createLSOutput();
    // Releases both objects on every way out of the block below, exceptions included; Xerces
    // objects of this kind are freed by release(), not delete.
    struct Release {
        xercesc::DOMLSSerializer* serializer;
        xercesc::DOMLSOutput* output;
        ~Release()
        {
            output->release();
            serializer->release();
        }
    } release { serializer, output };
    try {
        xercesc::DOMConfiguration* configuration = serializer->getDomConfig();
        // Past that depth the indentation alone would outgrow the document.
        if (prettyPrint && xml::elementDepth(node) <= xml::maximumElementDepth
            && configuration->canSetParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true))
            configuration->setParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true);
        // Held in a local so that the characters outlive the write below.
        const auto encodingName = toXMLString(ov::utf8_to_wstring(encoding));
        output->setEncoding(encodingName.c_str());
        output->setByteStream(target);
        // write can also report failure by returning false. The error thrown for that is no Xerces
        // type, so it passes the handlers below untouched.
        if (!serializer->write(node, output))
            throw utils::UtilsErrorOf<std::runtime_error>("Unknown error in xmlSerializeNode");
    } catch (const xercesc::XMLException& error) {
        throw utils::UtilsErrorOf<std::runtime_error>(
            "Error in xmlSerializeNode: " + narrowMessage(error.getMessage()));
    } catch (const xercesc::DOMException& error) {
        throw utils::UtilsErrorOf<std::runtime_error>(
            "Error in xmlSerializeNode: " + narrowMessage(error.getMessage()));
    }
}

std::string xmlSerializeDocument(const std::shared_ptr<XmlDocWrapperClass>& document)
{
    // The number is only the starting capacity; the target grows as the serializer writes.
    xercesc::MemBufFormatTarget target(1023);
    // `document` must not be null here, unlike in xmlGetRootElement.
    xmlSerializeNode(document->document(), &target, "UTF-8", true);
    return { reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen() };
}

} // namespace MIRAVEL
