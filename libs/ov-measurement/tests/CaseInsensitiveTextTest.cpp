/*
 * Runs the case-insensitive equality, prefix and suffix checks over one table of text pairs, in
 * which the second text is the whole, the prefix or the suffix looked for in the first.
 */
#include "CaseInsensitiveText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ov::measurement::detail;

struct Comparison {
    std::wstring text;
    std::wstring other;
    bool equal;
    bool startsWith;
    bool endsWith;
};

TEST(CaseInsensitiveText, ComparesWholeTextsPrefixesAndSuffixes)
{
    // An empty second text counts as prefix and suffix of a non-empty one. '[' and '{' differ by
    // 0x20, exactly like 'A' and 'a', so folding that bit without a letter check would make them
    // equal.
    const Comparison cases[] = {
        { L"d/8/SPEX", L"D/8/spex", true, true, true },
        { L"45as15", L"45AS15", true, true, true },
        { L"d/8/spex", L"d/8", false, true, false },
        { L"d/8/spex", L"/SpEx", false, false, true },
        { L"d/8", L"d/8/spex", false, false, false },
        { L"", L"", true, true, true },
        { L"abc", L"", false, true, true },
        { L"a[c", L"A{C", false, false, false }, // neighbours of the letter range stay apart
        { L"\u00e4x", L"\u00e4X", true, true, true },
    };
    for (const auto& c : cases) {
        // Narrowing each wchar_t to char loses non-ASCII characters, which is acceptable because
        // the result is just a failure label.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + " vs "
            + std::string(c.other.begin(), c.other.end()));
        EXPECT_EQ(equalsIgnoringCase(c.text, c.other), c.equal);
        EXPECT_EQ(startsWithIgnoringCase(c.text, c.other), c.startsWith);
        EXPECT_EQ(endsWithIgnoringCase(c.text, c.other), c.endsWith);
    }
}

} // namespace
