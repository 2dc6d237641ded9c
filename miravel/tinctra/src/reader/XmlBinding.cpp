/*
 * Loads an XML file into memory, parses it into a Xerces DOM and hands the root element to a
 * caller's fill function, once the root tag and version have matched. That function walks the tree
 * with the element and attribute helpers and turns their text into numbers, flags, dates and kinds
 * with the converters. Helpers for optional items answer null or nullopt, while required items and
 * malformed values throw BadContent. unmarshalDocument turns that exception into an error code, so
 * fill functions need no error handling of their own.
 */
#include "reader/DomAccess.h"

#include <miravel/utils/Xml.h>

#include <ov/base/StringConversion.h>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <fstream>
#include <limits>

namespace MIRAVEL::tinctra::xmlbind {

c_xml_reader::~c_xml_reader() = default;

// Sets m_open as the last step, after the whole file has been read. Each early return leaves it
// untouched, and unmarshalDocument answers ELMX_NO_INPUT for a reader that is not open.
c_xml_reader_file::c_xml_reader_file(const std::wstring& path)
{
    // Opening at the end lets tellg give the size; binary mode keeps that size equal to the bytes
    // read later.
    std::ifstream in(ov::wstring_to_utf8(path), std::ios::binary | std::ios::ate);
    if (!in)
        return;
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, so the sign is tested before the cast to unsigned, where -1 would
    // become a huge number.
    if (size < 0 || static_cast<std::uint64_t>(size) > largestDocumentBytes)
        return;
    m_content.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    // A short read drops the partial content, so no truncated document stays behind in the reader.
    if (!in.read(m_content.data(), size)) {
        m_content.clear();
        return;
    }
    m_open = true;
}

namespace detail {

namespace {

std::u16string_view view(const XMLCh* text)
{
    // A null pointer becomes an empty view; building a view from null directly would be undefined.
    return text ? std::u16string_view(text) : std::u16string_view();
}

// Joins UTF-16 surrogate pairs into one wchar_t, which must be wide enough for the code point.
// D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner is passed on
// unchanged.
std::wstring widen(std::u16string_view text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] < 0xE000) {
            wide.push_back(
                static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else {
            wide.push_back(static_cast<wchar_t>(unit));
        }
    }
    return wide;
}

// Collects text depth first in document order, so <a>x<b>y</b>z</a> yields "xyz". Comments and
// processing instructions add nothing.
void appendText(const xercesc::DOMNode& node, std::wstring& out)
{
    for (const xercesc::DOMNode* child = node.getFirstChild(); child;
         child = child->getNextSibling()) {
        switch (child->getNodeType()) {
        case xercesc::DOMNode::TEXT_NODE:
        case xercesc::DOMNode::CDATA_SECTION_NODE:
            out += widen(view(child->getNodeValue()));
            break;
        case xercesc::DOMNode::ELEMENT_NODE:
        case xercesc::DOMNode::ENTITY_REFERENCE_NODE:
            appendText(*child, out);
            break;
        default:
            break;
        }
    }
}

/// The text without blanks at either end, as plain ASCII for number parsing.
std::string trimmedAscii(const std::wstring& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::iswspace(static_cast<wint_t>(text[first])))
        ++first;
    while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1])))
        --last;
    // A '?' cannot be part of a number, so text that contains one fails in the parsers instead of
    // being read in part.
    return ov::to_plain_ascii_string(text.substr(first, last - first), '?');
}

template <typename T> T parseWhole(const std::string& text)
{
    T value {};
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over here.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The number must use up the whole text: "12x" stops at the x and throws, as do empty text and
    // values too large for T.
    if (error != std::errc() || stop != end || begin == end)
        throw BadContent {};
    return value;
}

/// The first element from `node` on among its siblings. Walking node types
/// spares the element-sibling calls' type casts, which dominate large files.
const Element* elementFrom(const xercesc::DOMNode* node)
{
    for (; node; node = node->getNextSibling())
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            return static_cast<const Element*>(node);
    return nullptr;
}

const Element* firstElement(const Element& element)
{
    return elementFrom(element.getFirstChild());
}

const Element* nextElement(const Element& element)
{
    return elementFrom(element.getNextSibling());
}

} // namespace

// Reports each failure by its stage: no input, XML that does not parse, wrong root or version, bad
// content. When fill throws, target may already be partly filled, so callers should use it only
// after ELMX_OK.
elmx_error unmarshalDocument(const c_xml_reader& reader, const wchar_t* version,
    void (*fill)(const Element&, void*), void* target)
{
    if (!reader.is_open())
        return ELMX_NO_INPUT;
    // Declared outside the try block so that the DOM outlives parsing and the Element references
    // stay valid while fill runs.
    std::shared_ptr<XmlDocWrapperClass> document;
    try {
        document = xmlParseBuffer(reader.content().data(), reader.content().size(), nullptr);
    } catch (const std::exception&) {
        return ELMX_BAD_XML;
    }
    const Element* root = document ? document->document()->getDocumentElement() : nullptr;
    // A missing Version attribute is nullopt, which differs from any string, so it is refused like
    // a wrong version.
    if (!root || !hasTag(*root, u"Tinctra")
        || attribute(*root, u"Version") != std::wstring(version))
        return ELMX_WRONG_DOCUMENT;
    try {
        fill(*root, target);
    } catch (const BadContent&) {
        return ELMX_BAD_CONTENT;
    } catch (const std::out_of_range&) {
        return ELMX_BAD_CONTENT;
    } catch (const std::invalid_argument&) {
        return ELMX_BAD_CONTENT;
    }
    return ELMX_OK;
}

bool hasTag(const Element& element, std::u16string_view name)
{
    return view(element.getTagName()) == name;
}

// Lists direct children only, in document order. The pointers belong to the DOM and must not
// outlive it.
std::vector<const Element*> childElements(const Element& element)
{
    std::vector<const Element*> found;
    for (const Element* child = firstElement(element); child; child = nextElement(*child))
        found.push_back(child);
    return found;
}

std::vector<const Element*> children(const Element& element, std::u16string_view name)
{
    std::vector<const Element*> found;
    for (const Element* child = firstElement(element); child; child = nextElement(*child))
        if (hasTag(*child, name))
            found.push_back(child);
    return found;
}

const Element* firstChild(const Element& element, std::u16string_view name)
{
    for (const Element* child = firstElement(element); child; child = nextElement(*child))
        if (hasTag(*child, name))
            return child;
    return nullptr;
}

const Element& requiredChild(const Element& element, std::u16string_view name)
{
    const Element* child = firstChild(element, name);
    if (!child)
        throw BadContent {};
    return *child;
}

std::wstring text(const Element& element)
{
    // Gathered from the text nodes directly: the DOM's own text content
    // allocates a copy in the document for every call.
    std::wstring gathered;
    appendText(element, gathered);
    return gathered;
}

// An attribute that is present but empty gives an empty string, not nullopt, so callers can tell
// the two apart.
std::optional<std::wstring> attribute(const Element& element, std::u16string_view name)
{
    // The view need not end in a null character, which Xerces expects, hence the copy.
    const std::u16string key(name);
    const xercesc::DOMAttr* node = element.getAttributeNode(key.c_str());
    if (!node)
        return std::nullopt;
    return widen(view(node->getValue()));
}

std::wstring requiredAttribute(const Element& element, std::u16string_view name)
{
    std::optional<std::wstring> value = attribute(element, name);
    if (!value)
        throw BadContent {};
    return *value;
}

std::optional<std::wstring> childText(const Element& element, std::u16string_view name)
{
    const Element* child = firstChild(element, name);
    if (!child)
        return std::nullopt;
    return text(*child);
}

double toDouble(const std::wstring& text)
{
    const double value = parseWhole<double>(trimmedAscii(text));
    // std::from_chars also accepts "inf" and "nan", which are refused here.
    if (!std::isfinite(value))
        throw BadContent {};
    return value;
}

// Both bounds are inclusive.
long long toInteger(const std::wstring& text, long long lowest, long long highest)
{
    const long long value = parseWhole<long long>(trimmedAscii(text));
    if (value < lowest || value > highest)
        throw BadContent {};
    return value;
}

// The comparison is case-sensitive, so "True" throws.
bool toBoolean(const std::wstring& text)
{
    const std::string plain = trimmedAscii(text);
    if (plain == "true" || plain == "1")
        return true;
    if (plain == "false" || plain == "0")
        return false;
    throw BadContent {};
}

// Reads numbers parted by blanks: "1 +2.5" gives 1 and 2.5. Blank text gives an empty list, and
// one bad entry rejects the whole list.
std::vector<double> toDoubles(const std::wstring& text)
{
    // One conversion of the whole list: value lists are the bulk of a file.
    const std::string plain = ov::to_plain_ascii_string(text, '?');
    std::vector<double> values;
    const char* position = plain.data();
    const char* const end = position + plain.size();
    const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (true) {
        while (position != end && isBlank(*position))
            ++position;
        if (position == end)
            return values;
        const char* stop = position;
        while (stop != end && !isBlank(*stop))
            ++stop;
        if (*position == '+')
            ++position;
        double value = 0.0;
        const auto [parsed, error] = std::from_chars(position, stop, value);
        // A lone "+" leaves position equal to stop and is refused here along with partly read and
        // non-finite entries.
        if (error != std::errc() || parsed != stop || position == stop || !std::isfinite(value))
            throw BadContent {};
        values.push_back(value);
        position = stop;
    }
}

// Reads the fixed part by position, then seconds of any length, then an optional zone. In
// "2020-01-02T03:04:05.5-01:00" the seconds end at position 21 and the offset becomes +60, which
// takes 03:04 to 04:04 UTC.
c_datetime toDateTime(const std::wstring& text)
{
    const std::string plain = trimmedAscii(text);
    // Fixed positions: 0123-56-89T12:45:78
    if (plain.size() < 19 || plain[4] != '-' || plain[7] != '-' || plain[10] != 'T'
        || plain[13] != ':' || plain[16] != ':')
        throw BadContent {};
    const auto field = [&plain](std::size_t at, std::size_t length, int lowest, int highest) {
        return static_cast<std::int32_t>(
            toInteger(ov::latin1_to_wstring(plain.substr(at, length)), lowest, highest));
    };
    c_datetime result;
    result.year = field(0, 4, 0, 9999);
    result.month = field(5, 2, 1, 12);
    result.day = field(8, 2, 1, 31);
    result.hour = field(11, 2, 0, 24);
    result.minute = field(14, 2, 0, 59);
    std::size_t end = 19;
    // The scan also takes in surplus dots; parseWhole then rejects something like "05.5.1".
    while (end < plain.size() && (plain[end] == '.' || (plain[end] >= '0' && plain[end] <= '9')))
        ++end;
    const double seconds = parseWhole<double>(plain.substr(17, end - 17));
    // The limit of 61 leaves room for a leap second.
    if (!(seconds >= 0.0 && seconds < 61.0))
        throw BadContent {};
    result.seconds = static_cast<float>(seconds);
    const std::string zone = plain.substr(end);
    // A time without a zone is treated exactly like one marked Z.
    if (zone.empty() || zone == "Z")
        return result;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':')
        throw BadContent {};
    // These positions count from the start of plain, not of zone: the hours follow the sign and
    // the minutes follow the colon.
    const int minutes = field(end + 1, 2, 0, 14) * 60 + field(end + 4, 2, 0, 59);
    // The stored offset is what takes the stated time to UTC.
    result.tz_offset_minutes = zone[0] == '+' ? -minutes : minutes;
    return result;
}

// Names must match in case once outer blanks are gone. An unlisted name throws; there is no
// fallback kind.
int toKind(const std::wstring& text, KindTable table)
{
    const std::string plain = trimmedAscii(text);
    for (const auto& [name, kind] : table)
        if (ov::latin1_to_wstring(plain) == name)
            return kind;
    throw BadContent {};
}

const KindTable deviceFilterKinds = { { L"None", 0 }, { L"Incandescent", 1 }, { L"UVExcluded", 2 },
    { L"Daylight", 3 }, { L"Polarizing", 4 }, { L"Custom", 5 }, { L"Unknown", 6 } };

} // namespace detail

} // namespace MIRAVEL::tinctra::xmlbind
