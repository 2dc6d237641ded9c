#include "BoundedXmlParser.h"

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include <algorithm>
#include <string>

namespace MIRAVEL::xml {

namespace {

/// The scanner keeps its expansion count and limit to itself; its derived
/// classes may name them, and so may this one.
struct ScannerExpansions : xercesc::XMLScanner {
    static constexpr XMLSize_t xercesc::XMLScanner::*count
        = &ScannerExpansions::fEntityExpansionCount;
    static constexpr XMLSize_t xercesc::XMLScanner::*limit
        = &ScannerExpansions::fEntityExpansionLimit;
};

std::string expandedTooFar()
{
    return "entities expand to more than " + std::to_string(maximumExpandedCharacters)
        + " characters";
}

} // namespace

BoundedXmlParser::BoundedXmlParser()
    : xercesc::XercesDOMParser(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, nullptr)
{
}

void BoundedXmlParser::startDocumentOf(std::size_t bytes)
{
    m_characterLimit = bytes + maximumExpandedCharacters;
    m_characters = 0;
    m_depth = 0;
    m_longestEntityValue = 0;
    m_expansionsLimited = false;
}

std::size_t BoundedXmlParser::entityExpansions() const
{
    return getScanner()->*ScannerExpansions::count;
}

void BoundedXmlParser::addCharacters(std::size_t count)
{
    m_characters += count;
    if (m_characters > m_characterLimit)
        throw XmlLimitExceeded(expandedTooFar());
    limitExpansionsToCharactersLeft();
}

void BoundedXmlParser::limitExpansionsToCharactersLeft()
{
    xercesc::XMLScanner* scanner = getScanner();
    const xercesc::SecurityManager* security = scanner->getSecurityManager();
    // Without entity values there is nothing to expand; without a security
    // manager the scanner counts nothing.
    if (m_longestEntityValue == 0 || !security)
        return;
    // Each expansion reads one entity value; nested references are
    // expansions of their own. At least one, or no entity could be used.
    const std::size_t allowed
        = std::max<std::size_t>(1, (m_characterLimit - m_characters) / m_longestEntityValue);
    const XMLSize_t made = scanner->*ScannerExpansions::count;
    const XMLSize_t ceiling = security->getEntityExpansionLimit();
    m_expansionsLimited = made + allowed < ceiling;
    scanner->*ScannerExpansions::limit = m_expansionsLimited ? made + allowed : ceiling;
}

void BoundedXmlParser::startEntityReference(const xercesc::XMLEntityDecl& entDecl)
{
    // Text gets an event for each expansion and is counted as it comes.
    limitExpansionsToCharactersLeft();
    xercesc::XercesDOMParser::startEntityReference(entDecl);
}

void BoundedXmlParser::entityDecl(
    const xercesc::DTDEntityDecl& entityDecl, bool isPEDecl, bool isIgnored)
{
    if (!isPEDecl)
        m_longestEntityValue
            = std::max<std::size_t>(m_longestEntityValue, entityDecl.getValueLen());
    xercesc::XercesDOMParser::entityDecl(entityDecl, isPEDecl, isIgnored);
}

// The document's entities are all declared once its type declaration ends,
// before the first start tag.
void BoundedXmlParser::endIntSubset()
{
    xercesc::XercesDOMParser::endIntSubset();
    limitExpansionsToCharactersLeft();
}

void BoundedXmlParser::endExtSubset()
{
    xercesc::XercesDOMParser::endExtSubset();
    limitExpansionsToCharactersLeft();
}

void BoundedXmlParser::error(unsigned int errCode, const XMLCh* msgDomain,
    xercesc::XMLErrorReporter::ErrTypes errType, const XMLCh* errorText, const XMLCh* systemId,
    const XMLCh* publicId, XMLFileLoc lineNum, XMLFileLoc colNum)
{
    // The scanner names the count it stopped at, which here stands for
    // characters.
    if (m_expansionsLimited && errCode == xercesc::XMLErrs::EntityExpansionLimitExceeded
        && xercesc::XMLString::equals(msgDomain, xercesc::XMLUni::fgXMLErrDomain))
        throw XmlLimitExceeded(expandedTooFar());
    xercesc::XercesDOMParser::error(
        errCode, msgDomain, errType, errorText, systemId, publicId, lineNum, colNum);
}

void BoundedXmlParser::docCharacters(const XMLCh* chars, XMLSize_t length, bool cdataSection)
{
    addCharacters(length);
    xercesc::XercesDOMParser::docCharacters(chars, length, cdataSection);
}

void BoundedXmlParser::startElement(const xercesc::XMLElementDecl& elemDecl, unsigned int urlId,
    const XMLCh* elemPrefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
    XMLSize_t attrCount, bool isEmpty, bool isRoot)
{
    for (XMLSize_t i = 0; i < attrCount; ++i)
        addCharacters(xercesc::XMLString::stringLen(attrList.elementAt(i)->getValue()));
    // An empty element gets no end event.
    if (!isEmpty && ++m_depth > maximumElementDepth)
        throw XmlLimitExceeded(
            "elements nested more than " + std::to_string(maximumElementDepth) + " deep");
    xercesc::XercesDOMParser::startElement(
        elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
}

void BoundedXmlParser::endElement(const xercesc::XMLElementDecl& elemDecl, unsigned int urlId,
    bool isRoot, const XMLCh* elemPrefix)
{
    --m_depth;
    xercesc::XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
}

std::size_t elementDepth(const xercesc::DOMNode* node)
{
    std::size_t deepest = 0;
    std::size_t depth = 0;
    const xercesc::DOMNode* current = node;
    while (current) {
        if (current->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            deepest = std::max(deepest, depth + 1);
        // Down into the first child, else on to the next sibling of the
        // nearest node that has one, without leaving `node`.
        if (const xercesc::DOMNode* child = current->getFirstChild()) {
            if (current->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
                ++depth;
            current = child;
            continue;
        }
        while (current && current != node && !current->getNextSibling()) {
            current = current->getParentNode();
            if (current && current->getNodeType() == xercesc::DOMNode::ELEMENT_NODE && depth > 0)
                --depth;
        }
        current = current && current != node ? current->getNextSibling() : nullptr;
    }
    return deepest;
}

} // namespace MIRAVEL::xml
