#include "BoundedXmlParser.h"

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <string>

namespace MIRAVEL::xml {

BoundedXmlParser::BoundedXmlParser()
    : xercesc::XercesDOMParser(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, nullptr)
{
}

void BoundedXmlParser::startDocumentOf(std::size_t bytes)
{
    m_characterLimit = bytes + maximumExpandedCharacters;
    m_characters = 0;
    m_depth = 0;
}

void BoundedXmlParser::addCharacters(std::size_t count)
{
    m_characters += count;
    if (m_characters > m_characterLimit)
        throw XmlLimitExceeded("entities expand to more than "
            + std::to_string(maximumExpandedCharacters) + " characters");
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
