/*
 * Checks the enumeration wrapper behind StandardIllumination and StandardGeometry. An object is in
 * one of three states: known, with a listed text and number; set but unknown, where it keeps the
 * text it was given; or unset, with an empty text. The last two both report the number just past
 * the known ones, so isSet and isSetButUnknown are needed to tell them apart. Equal texts resolve
 * to one shared enumerand, so identity, ordering and concurrent lookup are tested along with the
 * conversions.
 */
#include <ov/measurement/StandardEnumerations.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <thread>
#include <vector>

namespace {

using ov::measurement::StandardGeometry;
using ov::measurement::StandardIllumination;
using IlluminationBase = ov::measurement::StandardIlluminationBase;

// The known values run from 0 to 7, so 8 is the first number past them and stands for both unknown
// and unset.
constexpr int unknownIllumination = 8;

TEST(SmartEnum, TextGivesKnownUnknownOrUnsetValue)
{
    struct Case {
        std::wstring text;
        bool set;
        bool known;
        int value;
    };
    // Matching is exact: a change of case or a blank at either end makes a text unknown rather
    // than known, and it still counts as set. Only the empty text gives an unset value.
    const Case cases[] = {
        { L"M0_Incandescent", true, true, 0 },
        { L"M1_Daylight", true, true, 1 },
        { L"Custom", true, true, 7 },
        { L"m1_daylight", true, false, unknownIllumination },
        { L" M1_Daylight", true, false, unknownIllumination },
        { L"M1_Daylight ", true, false, unknownIllumination },
        { L"", false, false, unknownIllumination },
    };
    for (const Case& c : cases) {
        // Narrowing each wide character to char loses nothing here because the texts in the table
        // are ASCII.
        SCOPED_TRACE(
            ::testing::Message() << "text \"" << std::string(c.text.begin(), c.text.end()) << '"');
        const StandardIllumination e(c.text);
        EXPECT_EQ(e.isSet(), c.set);
        EXPECT_EQ(e.isKnownValue(), c.known);
        EXPECT_EQ(e.isSetButUnknown(), c.set && !c.known);
        EXPECT_EQ(static_cast<int>(e.value()), c.value);
        // An unknown text must come back unchanged, blanks included, since its number 8 says
        // nothing about it.
        EXPECT_EQ(e.wstring(), c.text);
        EXPECT_EQ(static_cast<const std::wstring&>(e), c.text);
    }
}

TEST(SmartEnum, AssignFromValueGivesKnownValueOrUnset)
{
    struct Case {
        int value;
        std::wstring text; // empty: unset
    };
    // The number 8 gives an unset value, not an unknown one: a number brings no text that could be
    // kept. Negative and extreme numbers must end the same way.
    const Case cases[] = {
        { 0, L"M0_Incandescent" },
        { 3, L"M3_Polarized" },
        { 7, L"Custom" },
        { 8, L"" },
        { 9, L"" },
        { -1, L"" },
        { INT_MIN, L"" },
        { INT_MAX, L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "value " << c.value);
        // Starting from an unknown text shows that assign also clears the old text when the number
        // is out of range.
        StandardIllumination e(L"some unknown text");
        e.assign(static_cast<IlluminationBase::value_type>(c.value));
        EXPECT_EQ(e.isSet(), !c.text.empty());
        EXPECT_FALSE(e.isSetButUnknown());
        EXPECT_EQ(e.wstring(), c.text);
    }
}

TEST(SmartEnum, UnsetValueIsEmptyAndCountsAsN)
{
    for (const StandardIllumination& e : { StandardIllumination(), StandardIllumination(nullptr),
             StandardIllumination(std::wstring()) }) {
        EXPECT_FALSE(e.isSet());
        EXPECT_EQ(static_cast<int>(e.value()), unknownIllumination);
        EXPECT_TRUE(e.wstring().empty());
        EXPECT_TRUE(e.string().empty());
    }
    StandardIllumination e(L"Flash");
    e.reset();
    EXPECT_EQ(e, StandardIllumination());
}

TEST(SmartEnum, SameTextGivesSameEnumerand)
{
    // The text must not occur in another test, so that this lookup is the one that meets it first.
    const StandardIllumination a(L"a text nobody else uses");
    const StandardIllumination b(std::wstring(L"a text nobody else uses"));
    EXPECT_EQ(a, b);
    // Compares addresses, not contents: both objects refer to one stored text.
    EXPECT_EQ(&a.wstring(), &b.wstring());
    EXPECT_NE(a, StandardIllumination(L"A TEXT NOBODY ELSE USES"));
    EXPECT_EQ(StandardIllumination(L"LED"), StandardIllumination(IlluminationBase::LED));
}

TEST(SmartEnum, DictionaryAddsOneEnumerandPerUnknownText)
{
    static constexpr const char* texts[] = { "One", "Two" };
    ov::EnumerandDictionary<int, 2> dictionary(texts);
    ASSERT_EQ(dictionary.size(), 2u);

    const ov::Enumerand* first = dictionary.lookupOrInsert(L"Three");
    EXPECT_EQ(dictionary.lookupOrInsert(L"Three"), first);
    EXPECT_EQ(dictionary.size(), 3u);
    // An unknown text gets the number of known texts, here 2, by the same rule that gives 8 for
    // StandardIllumination.
    EXPECT_EQ(first->value, 2);
    // A known text is found among the entries made at construction, so the size stays 3.
    EXPECT_EQ(dictionary.lookupOrInsert(L"Two"), dictionary.knownEnumerand(1));
    EXPECT_EQ(dictionary.size(), 3u);
}

TEST(SmartEnum, ConcurrentLookupsOfOneTextAgree)
{
    // Each thread writes its own element, so the vector needs no lock; its size must not change
    // while they run.
    std::vector<const std::wstring*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            // The eight threads ask for the same 200 texts, so they compete to be the first to add
            // each one.
            for (int round = 0; round < 200; ++round) {
                const StandardIllumination e(L"raced text " + std::to_wstring(round));
                // The address outlives e and is later compared, not read through.
                if (round == 199)
                    seen[i] = &e.wstring();
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (const std::wstring* text : seen)
        EXPECT_EQ(text, seen.front());
}

TEST(SmartEnum, ComparisonWithValueTypeTreatsUnsetAndUnknownAsN)
{
    const StandardIllumination unset;
    const StandardIllumination unknown(L"Sunlight");
    const auto n = static_cast<IlluminationBase::value_type>(unknownIllumination);
    // Against a plain number, unset and unknown both act as 8, hence above Custom, which is 7.
    EXPECT_TRUE(unset == n);
    EXPECT_TRUE(unknown == n);
    EXPECT_TRUE(unknown > IlluminationBase::Custom);
    EXPECT_TRUE(unknown >= n);
    EXPECT_TRUE(unknown <= n);
    EXPECT_FALSE(unknown < n);
    EXPECT_TRUE(StandardIllumination(L"Flash") < IlluminationBase::LED);
    EXPECT_TRUE(StandardIllumination(L"Flash") != IlluminationBase::LED);

    // Between two objects the state counts too: they differ although both report 8, and unset
    // sorts last.
    EXPECT_NE(unset, unknown);
    EXPECT_TRUE(unknown < unset);
    EXPECT_FALSE(unset < unknown);
    EXPECT_TRUE(unset > unknown);
    EXPECT_TRUE(unset >= unset);
    EXPECT_TRUE(unset <= unset);
    EXPECT_FALSE(unset < unset);
}

TEST(SmartEnum, UnknownTextsOrderByUtf16CodeUnits)
{
    struct Case {
        std::wstring a;
        std::wstring b;
        bool aBeforeB;
    };
    // The first differing unit decides before length does: "ac" is not below "abc" because c is
    // above b. In the last row U+10000 starts with D800 and U+10FFFF with DBFF, so the first comes
    // earlier.
    const Case cases[] = {
        { L"ab", L"abc", true },
        { L"abc", L"ab", false },
        { L"ab", L"ac", true },
        { L"ac", L"abc", false },
        { L"Z", L"a", true },
        { L"ab", L"ab", false },
        // U+1F600 is the pair D83D DE00 and so sorts below U+E000 ...
        { L"x\U0001F600", L"x\uE000", true },
        { L"x\uE000", L"x\U0001F600", false },
        // ... but above U+D7FF.
        { L"x\uD7FF", L"x\U0001F600", true },
        { L"x\U00010000", L"x\U0010FFFF", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(StandardIllumination(c.a) < StandardIllumination(c.b), c.aBeforeB);
    }
}

TEST(SmartEnum, SortsKnownByValueThenUnknownByTextThenUnset)
{
    std::vector<StandardIllumination> values = {
        StandardIllumination(),
        StandardIllumination(L"zeta"),
        StandardIllumination(L"Custom"),
        StandardIllumination(L"alpha"),
        StandardIllumination(L"M0_Incandescent"),
        StandardIllumination(L"LED"),
    };
    std::sort(values.begin(), values.end());
    std::vector<std::wstring> texts;
    for (const auto& v : values)
        texts.push_back(v.wstring());
    // LED precedes Custom by number, although its text would sort after it. The unset value comes
    // last, although an empty text would sort first.
    EXPECT_EQ(texts,
        (std::vector<std::wstring> {
            L"M0_Incandescent", L"LED", L"Custom", L"alpha", L"zeta", L"" }));
}

TEST(SmartEnum, AllKnownValuesAreInOrder)
{
    const auto values = StandardIllumination::allKnownValues();
    ASSERT_EQ(values.size(), 8u);
    // Position and number agree, so the list has no gaps and can be indexed by value.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(values[i]), i);
    EXPECT_EQ(StandardGeometry::allKnownValues(),
        std::vector<ov::measurement::StandardGeometryBase::value_type> {
            ov::measurement::StandardGeometryBase::ASTM_D523_Gloss });
    EXPECT_EQ(StandardGeometry(L"ASTM_D523_Gloss").value(),
        ov::measurement::StandardGeometryBase::ASTM_D523_Gloss);
}

TEST(SmartEnum, StringReplacesEachNonAsciiCharacterByOneQuestionMark)
{
    EXPECT_EQ(StandardIllumination(L"a\u00e9b").string(), "a?b");
    // The character gives one question mark even where wchar_t has 16 bits and it takes two units.
    EXPECT_EQ(StandardIllumination(L"a\U0001F600b").string(), "a?b");
    EXPECT_EQ(StandardIllumination(L"M2_UVExcluded").string(), "M2_UVExcluded");
}

} // namespace
