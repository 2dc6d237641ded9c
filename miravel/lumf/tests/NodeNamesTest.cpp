#include <lumf/NodeNames.h>

#include <gtest/gtest.h>

TEST(NodeNames, InvalidCharactersAndSequencesAreEscaped)
{
    const struct {
        std::wstring name;
        std::string expected;
    } cases[] = {
        { L"a.b", "a.b" },
        { L"a.", "a<U+002E>" },
        { L"..", ".<U+002E>" },
        { L"$(x)", "<U+0024>(x)" },
        { L"$x(", "$x(" },
        { L"a:b", "a<U+003A>b" },
        { L"a::b", "a<U+003A+003A>b" },
        { L"\"*/:<>?\\|", "<U+0022+002A+002F+003A+003C+003E+003F+005C+007C>" },
        { L"caf\u00e9", "caf<U+00E9>" },
        { L"\U0001F600", "<U+1F600>" },
        { L"plain name", "plain name" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lumf::makeValidNodeName(c.name), c.expected);
}
