/*
 * Parses small documents built in memory and checks what the XML helpers read from them, how they
 * write them back and which inputs they refuse. Most refusals are compared as strings: parseError
 * returns the exception's message, or "no exception" when the text parses. Two generators make
 * short texts that expand to millions of characters or nest thousands deep. Where a test needs the
 * number of expanded entities, parseBounded drives the parser class directly, since xmlParseString
 * hands back just the document.
 */
#include <miravel/utils/Xml.h>

#include "TestTools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "BoundedXmlParser.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/SecurityManager.hpp>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace MIRAVEL;

namespace {

std::string parseError(const std::string& text)
{
    try {
        xmlParseString(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no exception";
}

} // namespace

TEST(Xml, WalksElementsAttributesAndTexts)
{
    const auto document = xmlParseString(
        "<?xml version=\"1.0\"?>\n<root kind=\"\" name=\"btf\">"
        "<!-- note --><Setting name=\"a\" value=\"1\"/>text<setting name=\"A\" value=\"2\"/>"
        "<physical><setting name=\"Width\" value=\"10\"/><setting name=\"WIDTH\" "
        "value=\"12\"/></physical>"
        "<label>   <![CDATA[cdata]]>  padded  </label></root>");
    const xercesc::DOMElement* root = xmlGetRootElement(document);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(xmlGetTagName(root), L"root");
    EXPECT_TRUE(xmlHasAttribute(root, L"kind"));
    // The attribute is there but empty, and an empty value yields the default just as an absent
    // one does.
    EXPECT_EQ(xmlGetAttribute(root, L"kind", L"default"), L"default");
    EXPECT_EQ(xmlGetAttribute(root, L"name", L"default"), L"btf");
    EXPECT_EQ(xmlGetAttribute(root, L"absent", L"default"), L"default");

    // Names match without regard to case, while the tag name read back below keeps the document's
    // spelling.
    const xercesc::DOMElement* setting = xmlGetFirstChildElement(root, L"setting");
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(xmlGetTagName(setting), L"Setting");
    EXPECT_EQ(xmlGetFirstChildElement(root, L"missing"), nullptr);

    std::vector<xercesc::DOMElement*> all;
    // An empty name matches child elements of any name: two settings, physical and label make
    // four. The comment and the text between them are no elements.
    xmlGetChildElements(root, L"", all);
    EXPECT_EQ(all.size(), 4u);
    std::vector<xercesc::DOMElement*> settings;
    // Direct children alone count, so the two settings inside physical are not among these.
    xmlGetChildElements(root, L"SETTING", settings);
    EXPECT_EQ(settings.size(), 2u);

    // The label holds three spaces, a CDATA section and "  padded  ". With true, the blank text
    // and the CDATA section are passed over and the result is trimmed; with false, the first text
    // comes back as it stands.
    EXPECT_EQ(xmlGetText(xmlGetFirstChildElement(root, L"label"), true), L"padded");
    EXPECT_EQ(xmlGetText(xmlGetFirstChildElement(root, L"label"), false), L"   ");
    EXPECT_EQ(xmlGetText(root, true), L"text");

    const XmlKeyValueMap map = xmlGetKeyValueMap(
        xmlGetFirstChildElement(root, L"physical"), L"setting", L"name", L"value");
    // Keys compare without regard to case, so Width and WIDTH share one entry: the first spelling
    // stays as the key, the last value wins.
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, L"Width");
    EXPECT_EQ(map.begin()->second, L"12");
    EXPECT_EQ(map.at(L"width"), L"12");
}

TEST(Xml, SerialisesPrettyUtf8)
{
    const auto document = xmlParseString("<a><b x=\"\xc3\xa4\"/><c>t</c></a>");
    const std::string text = xmlSerializeDocument(document);
    EXPECT_NE(text.find("UTF-8"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  <b x=\"\xc3\xa4\"/>"), std::string::npos) << text;
}

TEST(Xml, MalformedDocumentsAreReported)
{
    EXPECT_EQ(parseError("<a><b></a>").rfind("Error parsing XML: ", 0), 0u);
    EXPECT_EQ(parseError("").rfind("Error parsing XML: ", 0), 0u);
}

TEST(Xml, ExternalEntitiesAndDtdsAreNeverFetched)
{
    MIRAVEL::utils::test::ScratchFolder scratch;
    const auto secret = scratch / "secret.txt";
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before the parse could fetch it.
    std::ofstream(secret) << "TOPSECRET";
    const auto document
        = xmlParseString("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://"
            + secret.string() + "\">]><r>a&x;b</r>");
    const std::string text = xmlSerializeDocument(document);
    EXPECT_EQ(text.find("TOPSECRET"), std::string::npos) << text;

    const auto dtd = scratch / "doc.dtd";
    // Were this DTD read, its default for the attribute would show up on r in the serialised text,
    // which is what the last check looks for.
    std::ofstream(dtd) << "<!ATTLIST r a CDATA \"FROMDTD\">";
    // The XML library itself leaks a little per document with an external
    // DTD subset, fetched or not; that is not what this test is about.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    const auto withDtd = xmlParseString(
        "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"file://" + dtd.string() + "\"><r>z</r>");
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    EXPECT_EQ(xmlSerializeDocument(withDtd).find("FROMDTD"), std::string::npos);
}

TEST(Xml, EntityExpansionBombsAreRefused)
{
    // Each entity holds ten references to the one before, so e9 stands for 10^9 copies of "lol",
    // three billion characters from a text of under a kilobyte.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        bomb += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            bomb += "&e" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><r>&e9;</r>";
    EXPECT_EQ(parseError(bomb).rfind("Error parsing XML: ", 0), 0u);
}

namespace {

/// A document whose one entity of `entityBytes` characters is referenced
/// `references` times, in the text or in an attribute value.
std::string repeatedEntity(std::size_t entityBytes, int references, bool inAttribute)
{
    std::string document = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \""
        + std::string(entityBytes, 'x') + "\">]>";
    std::string uses;
    for (int i = 0; i < references; ++i)
        uses += "&e;";
    return document + (inAttribute ? "<r a=\"" + uses + "\"/>" : "<r>" + uses + "</r>");
}

std::string nested(int depth)
{
    std::string document;
    for (int i = 0; i < depth; ++i)
        document += "<e>";
    for (int i = 0; i < depth; ++i)
        document += "</e>";
    return document;
}

} // namespace

TEST(Xml, LargeEntitiesAreRefusedByTheCharactersTheyExpandTo)
{
    for (bool inAttribute : { false, true }) {
        SCOPED_TRACE(inAttribute ? "attribute" : "text");
        // 60 KB referenced 900 times: 54 million characters from 60 KB.
        const std::string bomb = repeatedEntity(60000, 900, inAttribute);
        // The text is the 60000 characters of the entity plus 900 references of three characters
        // and a little markup, about 63 KB, so its own length is no ground for the refusal.
        ASSERT_LT(bomb.size(), 70000u);
        const std::string error = parseError(bomb);
        EXPECT_EQ(error.rfind("Error parsing XML: ", 0), 0u) << error;
        // Expanding to a few hundred kilobytes is fine.
        EXPECT_EQ(parseError(repeatedEntity(1000, 300, inAttribute)), "no exception");
    }
}

namespace {

struct BoundedParse {
    std::string error = "no exception";
    std::size_t expansions = 0;
};

/// Parses as xmlParseString does, keeping the parser to ask how far the
/// scanner expanded before it stopped.
BoundedParse parseBounded(const std::string& text)
{
    // The library must be initialised before the parser or another of its objects is constructed.
    xmlInitialize();
    xml::BoundedXmlParser parser;
    xercesc::SecurityManager security;
    security.setEntityExpansionLimit(1000);
    parser.setSecurityManager(&security);
    // HandlerBase throws on a fatal error, which the second catch below receives, and does nothing
    // on warnings and plain errors.
    xercesc::HandlerBase handler;
    parser.setErrorHandler(&handler);
    parser.startDocumentOf(text.size());
    // The last argument leaves the buffer with the caller: the source reads the bytes of text in
    // place, so text must outlive the parse.
    xercesc::MemBufInputSource source(
        reinterpret_cast<const XMLByte*>(text.data()), text.size(), "test", false);
    BoundedParse result;
    try {
        parser.parse(source);
    } catch (const xml::XmlLimitExceeded& error) {
        result.error = error.what();
    } catch (const xercesc::SAXParseException&) {
        // A fixed text keeps a refusal by the library itself apart from one by the character
        // limit, whose message is passed on.
        result.error = "the scanner's own error";
    }
    // Read after the catches, so the count is there for a parse that was stopped as well as for
    // one that finished.
    result.expansions = parser.entityExpansions();
    // Locals are destroyed in reverse order, the handler before the parser, so the parser must let
    // go of it first.
    parser.setErrorHandler(nullptr);
    return result;
}

} // namespace

TEST(Xml, EntitiesStopExpandingOnceTheyWouldPassTheLimitInTextAndAttributes)
{
    // The characters allowed take at most this many values of 60000
    // characters, and one more to pass them.
    const std::size_t allowedValues = (70000 + xml::maximumExpandedCharacters) / 60000 + 1;
    for (bool inAttribute : { false, true }) {
        SCOPED_TRACE(inAttribute ? "attribute" : "text");
        const BoundedParse bomb = parseBounded(repeatedEntity(60000, 900, inAttribute));
        EXPECT_EQ(bomb.error, "entities expand to more than 4194304 characters");
        // With the limit of 4194304 this is 4264304 / 60000 + 1 = 72, so at most 72 of the 900
        // references may have been expanded when the scanner stops.
        EXPECT_LE(bomb.expansions, allowedValues);

        // Close to the limit, and with as many references as the scanner
        // allows, a document still reads.
        const BoundedParse large = parseBounded(repeatedEntity(4000, 1000, inAttribute));
        // 4000 characters times 1000 references make 4000000, just under the 4194304 allowed.
        EXPECT_EQ(large.error, "no exception");
        EXPECT_EQ(large.expansions, 1000u);
    }
}

TEST(Xml, NestingIsBoundedWhenParsingAndPrettyPrinting)
{
    EXPECT_EQ(parseError(nested(1000)), "no exception");
    const std::string error = parseError(nested(14000));
    EXPECT_EQ(error.rfind("Error parsing XML: ", 0), 0u) << error;

    // A document built in memory may nest deeper; it is then written without
    // indentation, which would otherwise grow with the square of the depth.
    const auto document = xmlParseString("<r/>");
    xercesc::DOMDocument* dom = xmlGetRootElement(document)->getOwnerDocument();
    xercesc::DOMElement* parent = xmlGetRootElement(document);
    static const XMLCh name[] = { u'e', 0 };
    // appendChild returns the node it added, so each new element becomes the parent of the next,
    // giving one chain 14000 deep.
    for (int i = 0; i < 14000; ++i)
        parent = static_cast<xercesc::DOMElement*>(parent->appendChild(dom->createElement(name)));
    const std::string text = xmlSerializeDocument(document);
    // Unindented, the chain takes about seven characters per element, some 98000 in all. Indented
    // by two spaces a level it would run to hundreds of millions.
    EXPECT_LT(text.size(), 200000u);
    EXPECT_EQ(text.find("<e>\n"), std::string::npos);
    // Shallow documents stay pretty.
    EXPECT_NE(
        xmlSerializeDocument(xmlParseString(nested(3))).find("\n    <e/>"), std::string::npos);
}
