#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace Libraries::Basics::XML {

class XmlElement;
using XmlElementPtr = std::shared_ptr<XmlElement>;
using XmlElementList = std::vector<XmlElementPtr>;

/// A handle on one element of a document read by an XmlReader, with typed
/// attribute access and lookup of descendants. Valid only while that reader
/// lives. Every failure is a FileFormatException with an empty path; its
/// reason is the text given below.
class XmlElement final {
public:
    explicit XmlElement(xercesc::DOMElement* element)
        : m_element(element)
    {
    }

    std::wstring getTagName() const;
    /// The value without surrounding white space. Throws "Element "<tag>"
    /// has no attribute "<name>"".
    std::wstring getAttribute(const std::wstring& name) const;
    /// "True" or "False" in any letter case. Throws "The attribute "<name>"
    /// of element "<tag>" has an invalid boolean value "<value>"".
    bool getBoolAttribute(const std::wstring& name) const;
    /// A number in fixed or scientific notation, one leading "+" allowed,
    /// nothing after it. Throws "The attribute "<name>" of element "<tag>"
    /// has an invalid double value "<value>"".
    double getDoubleAttribute(const std::wstring& name) const;
    /// The first descendant (any depth, document order) with that tag; empty
    /// when there is none and it is not `required`, else throws "Element
    /// "<tag>" has no child element "<name>"".
    XmlElementPtr getChildElement(const std::wstring& name, bool required) const;
    /// Every descendant with that tag, in document order.
    std::shared_ptr<XmlElementList> getChildElements(const std::wstring& name) const;

private:
    xercesc::DOMElement* m_element;
};

} // namespace Libraries::Basics::XML
