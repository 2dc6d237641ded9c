#pragma once

#include <xercesc/parsers/XercesDOMParser.hpp>

#include <cstddef>
#include <stdexcept>

namespace MIRAVEL::xml {

/// Characters that entity expansion may add to a document: its text and
/// attribute values may hold at most this many characters more than the
/// document has bytes. The expansion count limit alone lets a few large
/// entities grow a small document to gigabytes.
inline constexpr std::size_t maximumExpandedCharacters = std::size_t { 1 } << 22;

/// The deepest nesting of elements a document may have. Pretty-printing
/// indents every line by its depth, so output grows with its square.
inline constexpr std::size_t maximumElementDepth = 1000;

/// Thrown out of a parse that went past one of the limits above.
class XmlLimitExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A DOM parser that counts, while it builds the document, the characters
/// of its text and attribute values and the depth of its elements, and
/// stops with XmlLimitExceeded past the limits.
///
/// Attribute values reach the count only once their element starts, after
/// the scanner expanded all their entities. Until then each expansion is
/// reckoned at the length of the document's longest entity value: the
/// scanner may make only as many as the characters left would take.
class BoundedXmlParser final : public xercesc::XercesDOMParser {
public:
    BoundedXmlParser();

    /// Starts the count for a document of `bytes` bytes.
    void startDocumentOf(std::size_t bytes);
    /// Entity expansions the scanner made so far in this document.
    std::size_t entityExpansions() const;

    void docCharacters(const XMLCh* chars, XMLSize_t length, bool cdataSection) override;
    void startElement(const xercesc::XMLElementDecl& elemDecl, unsigned int urlId,
        const XMLCh* elemPrefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
        XMLSize_t attrCount, bool isEmpty, bool isRoot) override;
    void endElement(const xercesc::XMLElementDecl& elemDecl, unsigned int urlId, bool isRoot,
        const XMLCh* elemPrefix) override;
    void startEntityReference(const xercesc::XMLEntityDecl& entDecl) override;
    void entityDecl(
        const xercesc::DTDEntityDecl& entityDecl, bool isPEDecl, bool isIgnored) override;
    void endIntSubset() override;
    void endExtSubset() override;
    void error(unsigned int errCode, const XMLCh* msgDomain,
        xercesc::XMLErrorReporter::ErrTypes errType, const XMLCh* errorText, const XMLCh* systemId,
        const XMLCh* publicId, XMLFileLoc lineNum, XMLFileLoc colNum) override;

private:
    void addCharacters(std::size_t count);
    /// Lets the scanner expand entities only as far as the characters left.
    void limitExpansionsToCharactersLeft();

    std::size_t m_characterLimit = 0;
    std::size_t m_characters = 0;
    std::size_t m_depth = 0;
    std::size_t m_longestEntityValue = 0;
    bool m_expansionsLimited = false;
};

/// The depth of the deepest element below `node` (1 for an element without
/// child elements), counted without recursion.
std::size_t elementDepth(const xercesc::DOMNode* node);

} // namespace MIRAVEL::xml
