/*
 * Checks how a texture scale entry is identified, copied and validated. The version becomes part
 * of the group name, so it takes part in the option's identity, while the scale does not. Text
 * assignment refuses a negative scale, but the constructor stores one as given, and the tests
 * follow such an entry through its getters and its clone.
 */
#include <ov/measurement/TextureScaleEntry.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using ov::measurement::TextureScaleEntry;
using ov::options::OptionNameValue;

TEST(TextureScaleEntry, IdentifiedByVersionGroupAndName)
{
    const TextureScaleEntry entry(L"1", L"Base", 0.5f);

    EXPECT_EQ(TextureScaleEntry::getGroupNamePrefix(), L"Texture Scales v");
    EXPECT_EQ(entry.getGroup().untranslated(), L"Texture Scales v1");
    EXPECT_EQ(entry.getName().untranslated(), L"Base");
    EXPECT_EQ(entry.getVersion(), L"1");
    EXPECT_EQ(entry.getNameValue(), (OptionNameValue { L"Texture Scales v1/Base", L"0.5" }));
    EXPECT_EQ(entry.getValue().untranslated(), L"0.5");
    EXPECT_TRUE(entry.hasValidValue());

    // Another version means another group and so another option; another scale leaves it the same
    // option.
    EXPECT_FALSE(entry.isSameOption(TextureScaleEntry(L"2", L"Base", 0.5f)));
    EXPECT_TRUE(entry.isSameOption(TextureScaleEntry(L"1", L"Base", 3.0f)));
}

TEST(TextureScaleEntry, CloneCopiesVersionNameAndValue)
{
    const TextureScaleEntry entry(L"2", L"Detail", 1.25f);
    const auto copy = entry.clone();

    // clone returns a pointer to the base option, so the cast checks that the concrete type was
    // kept.
    EXPECT_NE(dynamic_cast<const TextureScaleEntry*>(&*copy), nullptr);
    EXPECT_EQ(copy->getNameValue(), entry.getNameValue());
    EXPECT_TRUE(copy->isSameValue(entry));
}

TEST(TextureScaleEntry, EntryWithoutValueCannotBeCloned)
{
    TextureScaleEntry entry(L"1", L"Base", 0.5f);
    // Succeeds and leaves the entry without a value, which clone then needs and reports as a bad
    // optional access.
    ASSERT_TRUE(entry.tryAssign(OptionNameValue { L"Texture Scales v1/Base", L"" }));

    EXPECT_FALSE(entry.getRangeValue().has_value());
    EXPECT_THROW(entry.clone(), std::bad_optional_access);
}

TEST(TextureScaleEntry, NegativeScalesAreNotValid)
{
    TextureScaleEntry entry(L"1", L"Base", 0.5f);
    EXPECT_FALSE(entry.tryAssign(OptionNameValue { L"Texture Scales v1/Base", L"-0.5" }));
    // The refused text leaves the earlier scale in place.
    EXPECT_EQ(entry.getNameValue().value, L"0.5");

    EXPECT_FALSE(TextureScaleEntry(L"1", L"Base", -0.5f).hasValidValue());
}

// The constructor keeps a scale outside the range: the entry holds it without
// a valid value, and its copy holds the same.
TEST(TextureScaleEntry, ConstructorStoresTheScaleUnchecked)
{
    const TextureScaleEntry entry(L"1", L"Base", -2.0f);
    EXPECT_EQ(entry.getRangeValue(), std::optional<float>(-2.0f));
    EXPECT_FALSE(entry.hasValidValue());
    // The display text and the exchange text differ for an invalid scale: only the name/value pair
    // still shows -2.
    EXPECT_EQ(entry.getValue().untranslated(), L"");
    EXPECT_EQ(entry.getNameValue().value, L"-2");

    const auto copy = entry.clone();
    // The reference form of the cast throws std::bad_cast for another type, which fails the test.
    const auto& copied = dynamic_cast<const TextureScaleEntry&>(*copy);
    EXPECT_EQ(copied.getRangeValue(), std::optional<float>(-2.0f));
    EXPECT_FALSE(copied.hasValidValue());
    EXPECT_EQ(copied.getNameValue(), entry.getNameValue());
}

} // namespace
