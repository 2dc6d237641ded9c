#include <lumf/LumfVersion.h>

#include <gtest/gtest.h>

#include <locale>

using lumf::LumfVersion;

TEST(LumfVersion, TextFormsIgnoreTheGlobalLocale)
{
    // A locale that groups digits must not turn 10000 into "10,000".
    struct Grouping : std::numpunct<wchar_t> {
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale(), new Grouping));
    EXPECT_EQ(lumf::getCurrentVersion().toString(false), L"1.9");
    EXPECT_EQ(lumf::getCurrentVersion().toString(true), L"1.9.0");
    EXPECT_EQ((LumfVersion { 10, 20000, 30 }).toString(true), L"10.20000.30");
    EXPECT_EQ((LumfVersion { -1, -1, -1 }).toString(true), L"-1.-1.-1");
    std::locale::global(previous);
}

TEST(LumfVersion, ComparesMajorThenMinorThenRevision)
{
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
