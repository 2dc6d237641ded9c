/*
 * Checks the round trip and the null case.
 */
#include <Libraries/Basics/XmlString.h>

#include <gtest/gtest.h>

using namespace Libraries::Basics::XML;

TEST(BasicsXmlString, TextRoundTripsThroughUtf16)
{
    const std::wstring text = L"a\u00e4\U0001F600z";
    const XMLString utf16 = toXMLString(text);
    // Three characters take one unit each, U+1F600 takes two.
    EXPECT_EQ(utf16.size(), 5u);
    EXPECT_EQ(toWString(utf16.c_str()), text);
    EXPECT_EQ(toWString(nullptr), L"");
}
