/*
 * Tests the options of the Quorvel group: their identifiers, their text forms and the rules by
 * which they accept values. Most of the cases concern the expiration date, which joins an optional
 * date and an expired flag in one value. The tests move that pair through text, display string,
 * option assignment and comparison, and check that a refused assignment leaves the option as it
 * was.
 */
#include <ov/measurement/metadata/QuorvelOptions.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace ov::measurement::metadata;
using ov::options::DateTime;
using ov::options::OptionNameValue;

const std::wstring expirationId = L"Quorvel/Expiration Date";

DateTime january31()
{
    using namespace std::chrono;
    // sys_days is midnight UTC, which is why the texts expected below end in T00:00:00 and Z. The
    // cast adapts the day count to the finer duration of DateTime.
    return time_point_cast<DateTime::duration>(sys_days { year { 2020 } / January / 31 });
}

TEST(QuorvelOptions, NamedInTheQuorvelGroup)
{
    const std::pair<std::shared_ptr<ov::options::Option>, std::wstring> cases[] = {
        { std::make_shared<QuorvelActive>(), L"Quorvel/Quorvel Active" },
        { std::make_shared<QuorvelCreationDate>(january31()), L"Quorvel/Creation Date" },
        { std::make_shared<QuorvelExpirationDate>(january31(), true), expirationId },
        { std::make_shared<QuorvelSignature>(L"sig"), L"Quorvel/Signature" },
        { std::make_shared<QuorvelVersion>(L"1.2"), L"Quorvel/Version" },
    };
    for (const auto& [option, identifier] : cases) {
        EXPECT_EQ(option->getNameValue().name, identifier);
        EXPECT_EQ(option->getGroup().untranslated(), L"Quorvel");
        const auto copy = option->clone();
        // Dereferencing gives the dynamic type, so this fails if a class inherits clone from a
        // base that would return the base type.
        EXPECT_EQ(typeid(*copy), typeid(*option));
        EXPECT_TRUE(copy->isSameValue(*option))
            << std::string(identifier.begin(), identifier.end());
    }
}

TEST(QuorvelOptions, ActiveAndSignature)
{
    QuorvelActive active;
    EXPECT_FALSE(active.isTrue());
    EXPECT_TRUE(active.tryAssign(OptionNameValue { L"Quorvel/Quorvel Active", L"true" }));
    // The value is read as "true" but displayed as "Yes"; the two forms are not interchangeable.
    EXPECT_EQ(active.getValue().untranslated(), L"Yes");

    EXPECT_TRUE(QuorvelSignature(L"abc").hasValidValue());
    EXPECT_FALSE(QuorvelSignature(L"").hasValidValue());
}

// The whole text has to match, with at least one digit on both sides of a single dot. Leading or
// trailing extras such as "v1.2" or "2.0 beta" therefore fail, while a leading zero after the dot
// is fine.
TEST(QuorvelVersion, DigitsDotDigits)
{
    struct Case {
        std::wstring text;
        bool valid;
    };
    const Case cases[] = {
        { L"1.2", true },
        { L"10.07", true },
        { L"1x2", false },
        { L"1.", false },
        { L".2", false },
        { L"1.2.3", false },
        { L"v1.2", false },
        { L"", false },
        { L"2.0 beta", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuorvelVersion(c.text).hasValidValue(), c.valid)
            << std::string(c.text.begin(), c.text.end());
}

TEST(QuorvelExpirationDate, ValueTextCarriesTheExpiredFlag)
{
    const QuorvelExpirationDate expired(january31(), true);
    // The value is the date with seven fractional digits, a semicolon and the flag as 1 or 0.
    // Without a second constructor argument the flag is 0.
    EXPECT_EQ(expired.getNameValue(),
        (OptionNameValue { expirationId, L"2020-01-31T00:00:00.0000000Z;1" }));
    EXPECT_EQ(
        QuorvelExpirationDate(january31()).getNameValue().value, L"2020-01-31T00:00:00.0000000Z;0");

    QuorvelExpirationDate readBack;
    ASSERT_TRUE(readBack.tryAssign(expired.getNameValue()));
    EXPECT_EQ(readBack.getDateTime(), january31());
    EXPECT_TRUE(readBack.wasExpired());
    EXPECT_TRUE(readBack.isSameValue(expired));
}

TEST(QuorvelExpirationDate, AssignsFromText)
{
    // The last two fields give the state after the attempt, whether or not the text was accepted.
    struct Case {
        std::wstring text;
        bool accepted;
        bool hasTime;
        bool expired;
    };
    // Any missing part is judged separately: an empty date before the semicolon is allowed and
    // clears the date, but a missing semicolon or a flag that is not a number is refused. A flag
    // of 7 counts as expired.
    const Case cases[] = {
        { L"2020-01-31T00:00:00Z;7", true, true, true },
        { L"2020-01-31T00:00:00Z;0", true, true, false },
        { L";0", true, false, false },
        { L";1", true, false, true },
        { L"2020-01-31T00:00:00Z", false, true, true },
        { L"2020-01-31T00:00:00Z;x", false, true, true },
        { L"0", false, true, true },
        { L"yesterday;1", false, true, true },
    };
    for (const Case& c : cases) {
        // Starts with a date and a set flag, so a refused text that had already changed either one
        // would show up in the checks below.
        QuorvelExpirationDate option(january31(), true);
        const std::string label(c.text.begin(), c.text.end());
        EXPECT_EQ(option.tryAssign(OptionNameValue { expirationId, c.text }), c.accepted) << label;
        EXPECT_EQ(option.getDateTime().has_value(), c.hasTime) << label;
        EXPECT_EQ(option.wasExpired(), c.expired) << label;
    }
    QuorvelExpirationDate option;
    // The text itself is well formed; the assignment fails because the name belongs to another
    // option.
    EXPECT_FALSE(
        option.tryAssign(OptionNameValue { L"Quorvel/Creation Date", L"2020-01-31T00:00:00Z;1" }));
}

TEST(QuorvelExpirationDate, DisplaysExpiredInParentheses)
{
    QuorvelExpirationDate option;
    option.setExpiryFlag(true);
    // Without a date only the suffix remains, including its leading space.
    EXPECT_EQ(option.getValue().untranslated(), L" (expired)");
    EXPECT_EQ(option.getNameValue().value, L";1");

    const QuorvelExpirationDate dated(january31(), true);
    const std::wstring date = QuorvelExpirationDate(january31()).getValue().untranslated();
    EXPECT_FALSE(date.empty());
    EXPECT_EQ(dated.getValue().untranslated(), date + L" (expired)");
}

TEST(QuorvelExpirationDate, OptionAssignmentAndComparisonIncludeTheFlag)
{
    const QuorvelExpirationDate expired(january31(), true);
    QuorvelExpirationDate target(january31());
    // The dates are equal, so the flag alone makes the two options differ.
    EXPECT_FALSE(target.isSameValue(expired));

    EXPECT_TRUE(target.tryAssign(expired));
    EXPECT_TRUE(target.wasExpired());
    EXPECT_TRUE(target.isSameValue(expired));

    // An option without a date is refused here, although the text ";0" is accepted and clears the
    // date. The two ways of assigning follow different rules.
    EXPECT_FALSE(target.tryAssign(QuorvelExpirationDate()));
    // The same date in another option class is neither assignable nor equal.
    EXPECT_FALSE(target.tryAssign(QuorvelCreationDate(january31())));
    EXPECT_FALSE(target.isSameValue(QuorvelCreationDate(january31())));
}

} // namespace
