/*
 * Checks how a version number is printed, compared, raised to what a feature needs and read back
 * from a file's datasets. The first three tests work on values in memory alone. The last writes
 * datasets of several shapes and types into a scratch file and reads them through the same node.
 */
#include "TestTools.h"

#include <lumf/LumfFile.h>
#include <lumf/LumfVersion.h>
#include <lumf/node/LumfBaseNode.h>

#include <gtest/gtest.h>

#include <H5Tpublic.h>

#include <cstdint>
#include <locale>

using lumf::LumfVersion;

TEST(LumfVersion, TextFormsIgnoreTheGlobalLocale)
{
    // A locale that groups digits must not turn 10000 into "10,000".
    struct Grouping : std::numpunct<wchar_t> {
        // Groups of three digits: a stream that took up this locale would print 20000 with a
        // separator.
        std::string do_grouping() const override { return "\3"; }
    };
    // The new locale owns the facet and deletes it. The previous global locale is kept because the
    // change affects the whole process.
    const std::locale previous = std::locale::global(std::locale(std::locale(), new Grouping));
    EXPECT_EQ(lumf::getCurrentVersion().toString(false), L"1.9");
    EXPECT_EQ(lumf::getCurrentVersion().toString(true), L"1.9.0");
    EXPECT_EQ((LumfVersion { 10, 20, 30 }).toString(true), L"10.20.30");
    // The one case with more than three digits in a number, so the one that grouping would alter.
    EXPECT_EQ((LumfVersion { 10, 20000, 30 }).toString(true), L"10.20000.30");
    EXPECT_EQ((LumfVersion { -1, -1, -1 }).toString(true), L"-1.-1.-1");
    std::locale::global(previous);
}

TEST(LumfVersion, ComparesMajorThenMinorThenRevision)
{
    // Strictly ascending, so the indices give the expected result of every comparison. 0.5.9
    // before 0.6.0 shows that a high revision does not outweigh the minor number, and 1.9.1 before
    // 1.10.0 that numbers are not compared as text.
    const LumfVersion ordered[] = { { -1, -1, -1 }, { 0, 0, 0 }, { 0, 5, 9 }, { 0, 6, 0 },
        { 1, 0, 0 }, { 1, 8, 9 }, { 1, 9, 0 }, { 1, 9, 1 }, { 1, 10, 0 }, { 2, 0, 0 } };
    for (std::size_t i = 0; i < std::size(ordered); ++i) {
        for (std::size_t j = 0; j < std::size(ordered); ++j) {
            EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
            EXPECT_EQ(ordered[i] > ordered[j], i > j) << i << " " << j;
            EXPECT_EQ(ordered[i] == ordered[j], i == j) << i << " " << j;
            EXPECT_EQ(ordered[i] != ordered[j], i != j) << i << " " << j;
        }
    }
}

TEST(LumfVersion, FeaturesMapToTheFirstVersionThatKnowsThem)
{
    // Codes 25 and 28 map to a version above the current one, while 29 and the huge code fall back
    // to 1.0.0.
    const struct {
        unsigned int code;
        LumfVersion minimum;
    } cases[] = {
        { 0, { 1, 1, 0 } },
        { 3, { 1, 2, 0 } },
        { 8, { 1, 5, 1 } },
        { 10, { 1, 6, 1 } },
        { 14, { 1, 7, 1 } },
        { 22, { 1, 8, 0 } },
        { 23, { 1, 9, 0 } },
        { 24, { 1, 9, 0 } },
        { 25, { 1, 100, 0 } },
        { 28, { 1, 100, 0 } },
        { 29, { 1, 0, 0 } },
        { 4000000000u, { 1, 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lumf::getMinimumVersionForFeature(c.code), c.minimum) << c.code;
    EXPECT_GT(lumf::getMinimumVersionForFeature(25), lumf::getCurrentVersion());

    LumfVersion version { 1, 6, 0 };
    version.raiseToFeature(3); // needs less: unchanged
    EXPECT_EQ(version, (LumfVersion { 1, 6, 0 }));
    version.raiseToFeature(15);
    EXPECT_EQ(version, (LumfVersion { 1, 8, 0 }));
    // Feature 28 needs 1.100.0, but the major number 2 already outranks it, so raising must not
    // lower the version.
    LumfVersion newer { 2, 0, 0 };
    newer.raiseToFeature(28);
    EXPECT_EQ(newer, (LumfVersion { 2, 0, 0 }));
}

TEST(LumfVersion, ReadFromThreeNumberDatasets)
{
    MIRAVEL::utils::test::ScratchFolder scratch;
    lumf::LumfFile file((scratch / "versions.lumf").string(), true, false, false);
    lumf::LumfBaseNode* node = file.getRootNode()->createChild("n", "com.orvane.Regular", false);
    ASSERT_NE(node, nullptr);

    const std::int32_t three[3] = { 1, 5, 2 };
    const std::int32_t two[2] = { 1, 5 };
    const std::uint16_t halves[3] = { 0x3C00, 0x4700, 0x3E00 }; // 1.0, 7.0, 1.5
    const std::uint64_t threeDims[1] = { 3 };
    const std::uint64_t twoDims[1] = { 2 };
    ASSERT_TRUE(node->writeData("Version", three, H5T_NATIVE_INT32, 4, 1, threeDims));
    ASSERT_TRUE(node->writeData("Short", two, H5T_NATIVE_INT32, 4, 1, twoDims));
    ASSERT_TRUE(node->writeHalfData("Halves", halves, 1, threeDims));
    node->writeNarrowStringData("Text", "1.5.2");

    EXPECT_EQ(lumf::readVersion(*node, "Version"), (LumfVersion { 1, 5, 2 }));
    // The last half is 1.5 and reads as 1: the fraction is dropped, as rounding would give 2.
    EXPECT_EQ(lumf::readVersion(*node, "Halves"), (LumfVersion { 1, 7, 1 }));
    // Two numbers, a string and an absent dataset each give no version, not a partly filled one.
    EXPECT_EQ(lumf::readVersion(*node, "Short"), std::nullopt);
    EXPECT_EQ(lumf::readVersion(*node, "Text"), std::nullopt);
    EXPECT_EQ(lumf::readVersion(*node, "Missing"), std::nullopt);
}
