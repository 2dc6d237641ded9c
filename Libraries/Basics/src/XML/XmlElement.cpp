/*
 * Reads names, attributes and nested elements from a Xerces DOM element and converts between its
 * strings and std::wstring. The typed attribute getters build on getAttribute, which trims the
 * value and throws if the attribute is absent; a value that does not convert also ends in a
 * FileFormatException. These exceptions carry an empty path, as an element does not know its file.
 * The DOM nodes belong to their Xerces document, so an element must not be used after that
 * document is gone.
 */
#include <Libraries/Basics/XML/XmlElement.h>

#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/XmlString.h>

#include "MessageFormat.h"

#include <ov/base/StringConversion.h>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <algorithm>
#include <charconv>
#include <locale>
#include <optional>

namespace Libraries::Basics::XML {

using Exceptions::FileFormatException;

namespace {

std::wstring trimmed(const std::wstring& text)
{
    const std::locale locale;
    auto isBlank = [&locale](wchar_t c) { return std::isspace(c, locale); };
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    // base() of the reverse iterator points just behind the last non-blank character. For a text
    // of blanks only, first is the end and last the beginning, so the check below yields an empty
    // string.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    return first < last ? std::wstring(first, last) : std::wstring();
}

bool equalIgnoringCase(const std::wstring& a, const wchar_t* b)
{
    const std::locale locale;
    const std::wstring other(b);
    // The sizes must be compared first, because this form of std::equal reads as many characters
    // from other as a has.
    return a.size() == other.size()
        && std::equal(a.begin(), a.end(), other.begin(), [&locale](wchar_t x, wchar_t y) {
               return std::toupper(x, locale) == std::toupper(y, locale);
           });
}

// Accepts a number only if it spans the whole text: "+1.5e3" gives 1500, while "1,5", "1.5 mm", an
// empty text and values out of range give nothing.
std::optional<double> parseDouble(const std::wstring& value)
{
    const std::string text = ov::to_plain_ascii_string(value, '?');
    const char* begin = text.data();
    const char* const end = text.data() + text.size();
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand. In
    // return it ignores the locale, and the decimal separator is always a point.
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    double number = 0;
    const auto [stop, error] = std::from_chars(begin, end, number, std::chars_format::general);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

} // namespace

std::wstring XmlElement::getTagName() const
{
    return toWString(m_element->getTagName());
}

std::wstring XmlElement::getAttribute(const std::wstring& name) const
{
    const XMLString xmlName = toXMLString(name);
    // Xerces returns an empty string for a missing attribute too, so only this test tells it apart
    // from one that is present but empty.
    if (!m_element->hasAttribute(xmlName.c_str())) {
        throw FileFormatException(
            {}, formatMessage(L"Element \"%s\" has no attribute \"%s\"", { getTagName(), name }));
    }
    return trimmed(toWString(m_element->getAttribute(xmlName.c_str())));
}

bool XmlElement::getBoolAttribute(const std::wstring& name) const
{
    const std::wstring value = getAttribute(name);
    if (equalIgnoringCase(value, L"True"))
        return true;
    if (equalIgnoringCase(value, L"False"))
        return false;
    throw FileFormatException({},
        formatMessage(L"The attribute \"%s\" of element \"%s\" has an invalid boolean value \"%s\"",
            { name, getTagName(), value }));
}

double XmlElement::getDoubleAttribute(const std::wstring& name) const
{
    const std::wstring value = getAttribute(name);
    if (const std::optional<double> number = parseDouble(value))
        return *number;
    throw FileFormatException({},
        formatMessage(L"The attribute \"%s\" of element \"%s\" has an invalid double value \"%s\"",
            { name, getTagName(), value }));
}

XmlElementPtr XmlElement::getChildElement(const std::wstring& name, bool required) const
{
    // getElementsByTagName searches all levels below this element in document order, so the first
    // match may lie deeper than a direct child.
    const xercesc::DOMNodeList* nodes = m_element->getElementsByTagName(toXMLString(name).c_str());
    if (nodes && nodes->getLength() > 0
        && nodes->item(0)->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
        return std::make_shared<XmlElement>(static_cast<xercesc::DOMElement*>(nodes->item(0)));
    if (required) {
        throw FileFormatException({},
            formatMessage(L"Element \"%s\" has no child element \"%s\"", { getTagName(), name }));
    }
    // For an optional element, a null pointer reports its absence, and callers must test for it.
    return {};
}

// Collects matches from all levels below, in document order. The list itself is never null, and it
// is empty if nothing matches.
std::shared_ptr<XmlElementList> XmlElement::getChildElements(const std::wstring& name) const
{
    auto children = std::make_shared<XmlElementList>();
    const xercesc::DOMNodeList* nodes = m_element->getElementsByTagName(toXMLString(name).c_str());
    for (XMLSize_t i = 0; nodes && i < nodes->getLength(); ++i) {
        xercesc::DOMNode* node = nodes->item(i);
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            children->push_back(
                std::make_shared<XmlElement>(static_cast<xercesc::DOMElement*>(node)));
    }
    return children;
}

} // namespace Libraries::Basics::XML
