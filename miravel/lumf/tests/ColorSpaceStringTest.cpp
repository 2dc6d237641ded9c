/*
 * Tests colour spaces given by primaries and a white point, the parser that builds them from
 * comma-separated text, and the string splitter. The matrix tests compare shared spaces with known
 * numbers, and the parser tests then use those spaces as their reference. Strict parsing refuses
 * text with pieces left over, while lenient parsing ignores them and logs one warning.
 */
#include <lumf/resource/ColorSpaceString.h>

#include <miravel/utils/SplitString.h>

#include "LumfLogCapture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace lumf::resource;

namespace {

struct Xyz {
    float x, y, z;
};

// The XYZ of an RGB unit vector: column `channel` of the column-vector matrix.
void expectColumn(const ov::ColorMatrix& m, int channel, Xyz expected, float tolerance)
{
    // Column 0 is the XYZ of pure red, column 1 of green and column 2 of blue.
    EXPECT_NEAR(m(0, channel), expected.x, tolerance) << "channel " << channel;
    EXPECT_NEAR(m(1, channel), expected.y, tolerance) << "channel " << channel;
    EXPECT_NEAR(m(2, channel), expected.z, tolerance) << "channel " << channel;
}

} // namespace

TEST(TrichromaticSpace, SharedSpacesHaveThePublishedMatrices)
{
    const TrichromaticSpace& e = TrichromaticSpace::sRGB_EqualEnergy();
    // Comparing addresses checks that repeated calls hand out the same object.
    EXPECT_EQ(&e, &TrichromaticSpace::sRGB_EqualEnergy());
    expectColumn(e.rgbToXyz, 0, { 0.4969210f, 0.2562249f, 0.0232932f }, 2e-5f);
    expectColumn(e.rgbToXyz, 2, { 0.1639893f, 0.0655957f, 0.8636769f }, 2e-5f);
    // Equal-energy white: RGB (1, 1, 1) is XYZ (1, 1, 1).
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(e.rgbToXyz(r, 0) + e.rgbToXyz(r, 1) + e.rgbToXyz(r, 2), 1.0f, 1e-5f);

    // Published sRGB (D65) matrix, first row.
    const TrichromaticSpace& d65 = TrichromaticSpace::sRGB_D65();
    EXPECT_NEAR(d65.rgbToXyz(0, 0), 0.4124f, 2e-4f);
    EXPECT_NEAR(d65.rgbToXyz(0, 1), 0.3576f, 2e-4f);
    EXPECT_NEAR(d65.rgbToXyz(0, 2), 0.1805f, 2e-4f);

    EXPECT_EQ(TrichromaticSpace::XYZ().rgbToXyz, ov::ColorMatrix::identity());
    // Rebuilding from the space's own primaries and white point must reproduce the matrix exactly,
    // not just closely.
    EXPECT_EQ(
        TrichromaticSpace::fromPrimaries(e.colorSpace.primaries, e.colorSpace.whitePoint).rgbToXyz,
        e.rgbToXyz);
}

TEST(ColorSpaceString, ParsesPrimariesAndWhitePoints)
{
    struct Case {
        const char* text;
        bool strict;
        std::optional<ov::Chromaticity> white; // absent: no space
    };
    const ov::Chromaticity e { 1.0f / 3.0f, 1.0f / 3.0f };
    const ov::Chromaticity d65 { 0.3127f, 0.3290f };
    // Spaces around pieces do not count, and an explicit white point replaces the one of the named
    // space: "sRGB" gives D65, "sRGB,E" gives equal energy.
    const Case cases[] = {
        { "sRGB,E", true, e },
        { "sRGB", true, d65 }, // the white point of the named space
        { " sRGB , D65 ", true, d65 },
        { "sRGB,D65,foo", true, std::nullopt },
        { "sRGB,D65,foo", false, d65 },
        { "D65,sRGB", true, d65 }, // order does not matter
        { "D65", false, std::nullopt }, // a white point alone names no space
        { "foo,E", false, std::nullopt },
        { "", false, std::nullopt },
        { ",,", false, std::nullopt },
    };
    const ov::Primaries srgb = TrichromaticSpace::sRGB_D65().colorSpace.primaries;
    for (const Case& c : cases) {
        const std::optional<TrichromaticSpace> space = parseColorSpaceString(c.text, c.strict);
        // Stops the test on a mismatch, so past the check for a missing space both optionals hold
        // a value and can be dereferenced.
        ASSERT_EQ(space.has_value(), c.white.has_value()) << "'" << c.text << "' " << c.strict;
        if (!space)
            continue;
        EXPECT_EQ(space->colorSpace.primaries, srgb) << c.text;
        EXPECT_EQ(space->colorSpace.whitePoint, *c.white) << c.text;
        // The stored matrix must belong to the parsed white point, not to the default one of the
        // named space.
        EXPECT_EQ(space->rgbToXyz, TrichromaticSpace::fromColorSpace(space->colorSpace).rgbToXyz)
            << c.text;
    }
    EXPECT_EQ(parseColorSpaceString("sRGB,E", true)->rgbToXyz,
        TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz);
}

TEST(ColorSpaceString, OnlyLenientParsingWarnsAboutLeftOverPieces)
{
    // Created before the first parse, so it would also catch a warning from the strict call, which
    // must fail silently.
    LumfLogCapture log;
    EXPECT_FALSE(parseColorSpaceString("sRGB,D65,foo", true));
    EXPECT_TRUE(parseColorSpaceString("sRGB,D65", false));
    EXPECT_TRUE(log.lines().empty());

    EXPECT_TRUE(parseColorSpaceString("sRGB,D65,foo", false));
    // An assertion, because the next check reads the first line and needs it to exist.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
        L"Unknown/invalid sub-strings in color space string 'sRGB,D65,foo' ignored.");
}

TEST(SplitString, SkipsEmptyTokens)
{
    using MIRAVEL::utils::splitString;
    EXPECT_EQ(splitString("  a  b ", " "), (std::vector<std::string> { "a", "b" }));
    // The second argument is a set of single-character separators, not one separator string: ","
    // and ";" each split on their own.
    EXPECT_EQ(splitString("x,y;z", ",;"), (std::vector<std::string> { "x", "y", "z" }));
    EXPECT_TRUE(splitString("", " ").empty());
    EXPECT_TRUE(splitString(",,,", ",").empty());
}
