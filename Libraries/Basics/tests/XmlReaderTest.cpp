/*
 * Checks reading XML from strings and files: typed attributes, the search for child elements,
 * error texts, byte order marks and references to outside files. Most tests parse a small
 * document, take the root element and query it, and compare the reason carried by the exception
 * when a query must fail. Input files are written to a scratch folder first, so their exact bytes
 * are known.
 */
#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/XML/XmlReader.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace Libraries::Basics::XML;
using Libraries::Basics::Exceptions::FileFormatException;
using Libraries::Basics::Exceptions::FilesystemException;

namespace {

/// The reason a failing call gives, or "no failure".
template <typename Call> std::wstring failureOf(Call call)
{
    try {
        call();
    } catch (const FileFormatException& error) {
        // Only the reason is returned, without the sentence and path that what() puts around it.
        // Other exception types pass through and fail the test.
        return error.details();
    }
    return L"no failure";
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(XmlReader, TypedAttributesTrimAndRefuseWhatIsNotTheirType)
{
    XmlReader reader;
    reader.parseString(LR"(<a x=" 1.5 " d="2x" p="+2.5" e="1e3" z="" n="++1" t="True" l="true"
        u="TRUE" f="false" y="yes"/>)");
    const XmlElementPtr a = reader.getRootElement();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getTagName(), L"a");
    // Blanks around the value are already removed in the plain text form, not only when it is read
    // as a number.
    EXPECT_EQ(a->getAttribute(L"x"), L"1.5");
    EXPECT_EQ(a->getDoubleAttribute(L"x"), 1.5);
    EXPECT_EQ(a->getDoubleAttribute(L"p"), 2.5);
    EXPECT_EQ(a->getDoubleAttribute(L"e"), 1000.0);
    // Three spellings of true are accepted, differing only in case; "yes" is refused further down.
    for (const wchar_t* name : { L"t", L"l", L"u" })
        EXPECT_TRUE(a->getBoolAttribute(name)) << name;
    EXPECT_FALSE(a->getBoolAttribute(L"f"));

    // The whole text has to be a number: "2x" must not pass as 2, an empty value must not become
    // 0, and one leading plus is allowed but not two.
    const struct {
        const wchar_t* attribute;
        const wchar_t* value;
    } badDoubles[] = { { L"d", L"2x" }, { L"z", L"" }, { L"n", L"++1" } };
    for (const auto& bad : badDoubles) {
        EXPECT_EQ(failureOf([&] { a->getDoubleAttribute(bad.attribute); }),
            std::wstring(L"The attribute \"") + bad.attribute
                + L"\" of element \"a\" has an invalid double value \"" + bad.value + L"\"");
    }
    EXPECT_EQ(failureOf([&] { a->getBoolAttribute(L"y"); }),
        L"The attribute \"y\" of element \"a\" has an invalid boolean value \"yes\"");
    EXPECT_EQ(failureOf([&] { a->getAttribute(L"missing"); }),
        L"Element \"a\" has no attribute \"missing\"");
}

TEST(XmlReader, ChildElementsAreFoundAtAnyDepthInDocumentOrder)
{
    XmlReader reader;
    reader.parseString(L"<r><g><i n=\"1\"/></g><i n=\"2\"/><j/></r>");
    const XmlElementPtr root = reader.getRootElement();
    // The first match lies inside g, so the search goes below direct children and meets it before
    // the i that stands directly under the root.
    const XmlElementPtr first = root->getChildElement(L"i", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getAttribute(L"n"), L"1");
    const auto all = root->getChildElements(L"i");
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[1]->getAttribute(L"n"), L"2");
    // The second argument decides what a missing element means: false gives null, true throws. The
    // list form gives an empty list instead of null.
    EXPECT_EQ(root->getChildElement(L"k", false), nullptr);
    EXPECT_TRUE(root->getChildElements(L"k")->empty());
    EXPECT_EQ(failureOf([&] { root->getChildElement(L"k", true); }),
        L"Element \"r\" has no child element \"k\"");
}

TEST(XmlReader, MalformedDocumentsNameLineAndColumnAndTheFile)
{
    XmlReader reader;
    const std::wstring reason = failureOf([&] { reader.parseString(L"<a><b></a>"); });
    // rfind with position 0 tests for a prefix. The parser's own wording and the exact column are
    // left open, so only the fixed parts around them are compared.
    EXPECT_EQ(reason.rfind(L"XML format error: ", 0), 0u) << reason;
    EXPECT_NE(reason.find(L" at line 1, column "), std::wstring::npos) << reason;

    const MIRAVEL::utils::test::ScratchFolder scratch;
    const auto broken = scratch / "broken.xml";
    writeFile(broken, "<a><b></a>");
    try {
        reader.parseFile(broken);
        FAIL() << "no failure";
    } catch (const FileFormatException& error) {
        // A document parsed from a file has its path put in front of the same reason, both in the
        // text and in path().
        const std::string expected = "The file \"" + broken.generic_string()
            + "\" has an invalid format (XML format error: ";
        EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
        EXPECT_EQ(error.path(), broken.generic_wstring());
    }
    try {
        reader.parseFile(scratch / "missing.xml");
        FAIL() << "no failure";
    } catch (const FilesystemException& error) {
        // The missing file gives a file-system error, not a format error, so callers can tell the
        // two apart.
        EXPECT_EQ(error.code(), Libraries::Basics::Exceptions::FileNotReadable);
    }
}

TEST(XmlReader, FilesReadTheSameWithAndWithoutByteOrderMark)
{
    const MIRAVEL::utils::test::ScratchFolder scratch;
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n=\"\xC3\xA9\"/>";
    writeFile(scratch / "plain.xml", document);
    // These three bytes are the UTF-8 byte order mark. They must not count as content, because an
    // XML declaration has to stand at the very start.
    writeFile(scratch / "marked.xml", "\xEF\xBB\xBF" + document);
    for (const char* name : { "plain.xml", "marked.xml" }) {
        // A new reader for each file keeps the second result from being left over from the first.
        XmlReader reader;
        reader.parseFile(scratch / name);
        EXPECT_EQ(reader.getRootElement()->getAttribute(L"n"), L"\u00e9") << name;
    }
}

TEST(XmlReader, ExternalEntitiesAndDocumentTypesAreNeverFetched)
{
    const MIRAVEL::utils::test::ScratchFolder scratch;
    // The referenced files really exist, so finding nothing below means they were not fetched, not
    // that they were missing.
    writeFile(scratch / "secret.xml", "<b v=\"SECRET\"/>");
    // Read as a DTD, this would give the element a an attribute v by default, even though the
    // document does not write one.
    writeFile(scratch / "secret.dtd", "<!ATTLIST a v CDATA \"SECRET\">");
    const std::wstring folder = scratch.path().generic_wstring();

    XmlReader entityReader;
    entityReader.parseString(
        L"<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + folder + L"/secret.xml\">]><a>&e;</a>");
    // Had the entity been expanded, the b element from the file would now be a child of a. Parsing
    // still succeeds; the reference simply brings in no element.
    EXPECT_EQ(entityReader.getRootElement()->getChildElement(L"b", false), nullptr);

    XmlReader typeReader;
    // The XML library itself leaks a little per document with an external
    // DTD subset, fetched or not; that is not what this test is about.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    typeReader.parseString(L"<!DOCTYPE a SYSTEM \"file://" + folder + L"/secret.dtd\"><a/>");
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    // The missing attribute shows that the default from the external DTD was not applied.
    EXPECT_EQ(failureOf([&] { typeReader.getRootElement()->getAttribute(L"v"); }),
        L"Element \"a\" has no attribute \"v\"");
}
