/*
 * Tests the correction mode option and the container that stores metadata options. The option is
 * driven through its enum constructor and through name and value text, and the results are read
 * back as text, display string and selected index. The container tests then use such options to
 * show when entries are copied and when they are shared.
 */
#include <ov/measurement/metadata/CorrectionMode.h>
#include <ov/measurement/metadata/ExtendedMetadata.h>
#include <ov/measurement/metadata/QuorvelOptions.h>

#include <gtest/gtest.h>

namespace {

using namespace ov::measurement;
using namespace ov::measurement::metadata;
using ov::options::OptionNameValue;

TEST(CorrectionMode, ChoicesAndTexts)
{
    struct Case {
        SpectralCorrectionMode mode;
        std::wstring valueText;
        std::wstring display;
    };
    const Case cases[] = {
        { SpectralCorrectionMode::None, L"0", L"None" },
        { SpectralCorrectionMode::Altair98, L"1", L"Altair98" },
        { SpectralCorrectionMode(7), L"", L"" },
    };
    for (const Case& c : cases) {
        const CorrectionMode option(c.mode);
        const auto mode = static_cast<unsigned>(c.mode);
        EXPECT_EQ(
            option.getNameValue(), (OptionNameValue { L"Correction/Correction Mode", c.valueText }))
            << mode;
        EXPECT_EQ(option.getValue().untranslated(), c.display) << mode;
        // The expected validity is derived from the table: an empty value text marks the invalid
        // case.
        EXPECT_EQ(option.hasValidValue(), !c.valueText.empty()) << mode;
    }

    const CorrectionMode unselected;
    EXPECT_EQ(unselected.getNumChoices(), 2u);
    EXPECT_FALSE(unselected.getSelectedIndex().has_value());
    EXPECT_EQ(unselected.getChoiceText(1).untranslated(), L"Altair98");
}

TEST(CorrectionMode, AssignsOnlyKnownChoices)
{
    CorrectionMode option(SpectralCorrectionMode::Altair98);
    EXPECT_TRUE(option.tryAssign(OptionNameValue { L"Correction/Correction Mode", L"0" }));
    EXPECT_EQ(option.getSelectedIndex(), 0u);
    // Only indices 0 and 1 exist, so "2" is refused, and the selection made by the previous
    // assignment stays in place.
    EXPECT_FALSE(option.tryAssign(OptionNameValue { L"Correction/Correction Mode", L"2" }));
    EXPECT_EQ(option.getSelectedIndex(), 0u);

    const auto copy = option.clone();
    EXPECT_NE(dynamic_cast<const CorrectionMode*>(&*copy), nullptr);
    EXPECT_TRUE(copy->isSameValue(option));
    // The option was constructed as Altair98 but reassigned to None before cloning, so the clone
    // must carry the current choice and not the initial one.
    EXPECT_FALSE(copy->isSameValue(CorrectionMode(SpectralCorrectionMode::Altair98)));
}

TEST(ExtendedMetadata, StoresCopiesInInsertionOrder)
{
    QuorvelSignature signature(L"abc");
    ExtendedMetadata metadata;
    EXPECT_TRUE(metadata.empty());
    metadata.append(signature);
    metadata.append(CorrectionMode(SpectralCorrectionMode::Altair98));
    // Changing the original after it was appended must not reach the stored entry, which still
    // reads "abc" below.
    signature.setValue(L"changed");

    ASSERT_EQ(metadata.size(), 2u);
    auto entry = metadata.begin();
    EXPECT_EQ((*entry)->getNameValue(), (OptionNameValue { L"Quorvel/Signature", L"abc" }));
    EXPECT_EQ((*++entry)->getNameValue().name, L"Correction/Correction Mode");

    const ExtendedMetadata copy = metadata;
    // Copying the container shares the entries: both containers point at the same option object.
    // Clearing one drops only its own references, so the copy keeps both entries.
    EXPECT_EQ(&**copy.begin(), &**metadata.begin());

    metadata.clear();
    EXPECT_TRUE(metadata.empty());
    EXPECT_EQ(copy.size(), 2u);
}

} // namespace
