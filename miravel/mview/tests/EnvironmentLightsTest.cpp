/*
 * Checks how an environment picture is turned into a set of directional lights and how those
 * lights are cached on disk. The extraction tests feed small pictures through
 * extractEnvironmentLights and compare the record's directions, colours and solid angles with
 * known values. Others exercise the pieces beneath it, the summed area table and the splitting of
 * regions, on tables built by hand. makeEnvironmentLights then sorts a record into lights, and the
 * cache tests follow a record to a text file and back, including files and targets that must be
 * refused. Tests share no state; those that touch the disk work in a ScratchFolder of their own.
 */
#include "LogCapture.h"
#include "ScratchFolder.h"

#include <miravel/mview/EnvironmentLights.h>
#include <miravel/mview/Light.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <regex>
#include <sstream>

namespace MIRAVEL::mview {
namespace {

/// The published case: a black 64 x 32 picture with one pixel (16, 8) of
/// (1, 2, 3).
utils::Texture<float> onePixelPicture(std::uint64_t channels = 3)
{
    utils::Texture<float> picture(64, 32, 1, channels);
    // Channel c holds c + 1, so a one-channel picture has the same 1 that the red channel of a
    // three-channel one has, and both can be held against the same expected number.
    for (std::uint64_t c = 0; c < channels; ++c)
        picture(16, 8, 0, c) = float(c + 1);
    return picture;
}

/// Left-endpoint sum of sin(theta) dphi dtheta over a 64 x 32 picture.
constexpr double kSphereSum = 12.556276;

// The 0.0f start value keeps the running sum in float, which is why callers compare it to
// kSphereSum with a tolerance of 1e-4. That constant lies slightly below 4 pi (12.566) because it
// is the sum over 32 discrete rows, not the exact integral.
float sumOfSolidAngles(const EnvironmentLightRecord& record)
{
    return std::accumulate(record.solidAngles.begin(), record.solidAngles.end(), 0.0f);
}

TEST(EnvironmentLights, OneLightSitsAtTheEnergyCentroidAndGathersTheWholeSphere)
{
    EnvironmentLightRecord record;
    extractEnvironmentLights(record, onePixelPicture(), 1, nullptr);
    ASSERT_TRUE(record.isValid());
    ASSERT_EQ(record.count, 1u);
    EXPECT_EQ(record.version, 2);
    EXPECT_NEAR(record.directions[0][0], -0.036357f, 1e-6f);
    EXPECT_NEAR(record.directions[0][1], 0.740059f, 1e-6f);
    EXPECT_NEAR(record.directions[0][2], 0.671559f, 1e-6f);
    ASSERT_EQ(record.colors[0].size(), 3u);
    // A light's colour is radiance times solid angle, summed over its pixels. Row 8 of 32 starts
    // at theta = pi / 4, so the lit pixel covers sin(pi / 4) * (2 pi / 64) * (pi / 32) =
    // 0.0068153; the channel values 1, 2 and 3 scale that to the three numbers here.
    EXPECT_NEAR(record.colors[0][0], 0.0068153f, 1e-7f);
    EXPECT_NEAR(record.colors[0][1], 0.0136306f, 1e-7f);
    EXPECT_NEAR(record.colors[0][2], 0.0204459f, 1e-7f);
    // The black pixels add nothing to the colour but still count towards the solid angle, so the
    // single light owns the whole sphere.
    EXPECT_NEAR(record.solidAngles[0], kSphereSum, 1e-4);
}

TEST(EnvironmentLights, LightCountsShareTheSphereAmongThatManyRegions)
{
    struct Case {
        std::uint64_t lights;
    };
    // 16: four levels without merging; 3 and 5: a power of two cut, then
    // the calmest sibling pairs joined.
    for (const Case& c : { Case { 16 }, Case { 3 }, Case { 5 }, Case { 2 } }) {
        SCOPED_TRACE(c.lights);
        // The three channels of a pixel are consecutive remainders modulo 11, so at most one of
        // them is zero and no pixel is entirely black. Each region therefore has some colour to
        // gather, whatever the cut.
        utils::Texture<float> picture(64, 32, 1, 3);
        for (std::uint64_t y = 0; y < 32; ++y)
            for (std::uint64_t x = 0; x < 64; ++x)
                for (std::uint64_t ch = 0; ch < 3; ++ch)
                    picture(x, y, 0, ch) = float((x * 7 + y * 3 + ch) % 11) * 0.1f;
        EnvironmentLightRecord record;
        extractEnvironmentLights(record, picture, c.lights, nullptr);
        ASSERT_TRUE(record.isValid());
        EXPECT_EQ(record.count, c.lights);
        // The regions must neither overlap nor leave gaps: joining siblings or cutting further may
        // move solid angle between lights but not change the total.
        EXPECT_NEAR(sumOfSolidAngles(record), kSphereSum, 1e-4);
        for (const auto& direction : record.directions)
            EXPECT_NEAR(std::hypot(direction[0], direction[1], direction[2]), 1.0, 1e-6);
        for (float omega : record.solidAngles)
            EXPECT_GT(omega, 0.0f);
    }
}

// The table is walked in skewed bands of rows: whatever the size, every
// sum must be the one the row-by-row walk gives, to the bit.
TEST(EnvironmentLights, TheSummedAreaTableMatchesTheRowByRowWalk)
{
    for (const auto& [width, height] : { std::pair<std::uint64_t, std::uint64_t> { 13, 7 },
             { 1, 1 }, { 5, 9 }, { 64, 32 }, { 3, 17 } }) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::vector<float> weighted(width * height);
        // The weights are mostly not exact in binary, so adding them in another order would round
        // differently and show up in the comparison.
        for (std::size_t i = 0; i < weighted.size(); ++i)
            weighted[i] = float((i * 7919) % 101) * 0.37f + 1e-3f * float(i);
        const std::vector<float> table = summedAreaTable(weighted, width, height);
        const std::uint64_t stride = width + 1;
        // The table has one more row and column than the picture, both zero, so the recurrence
        // needs no special case at the left and top edges.
        std::vector<float> expected(stride * (height + 1), 0.0f);
        for (std::uint64_t y = 0; y < height; ++y)
            for (std::uint64_t x = 0; x < width; ++x)
                expected[(y + 1) * stride + x + 1] = weighted[y * width + x]
                    + expected[(y + 1) * stride + x] + expected[y * stride + x + 1]
                    - expected[y * stride + x];
        // Exact equality is intended. Float addition is not associative, so the terms must be
        // added in the same order as in the loop above: weight, left, above, then minus the
        // diagonal.
        EXPECT_EQ(table, expected);
    }
}

// With zero energy a weighted mean would be 0/0, so the centroid falls back to the middle of the
// rectangle. The bounds are half-open: x from 1 to 4 and y from 0 to 2 give (2.5, 1).
TEST(EnvironmentLights, ABlackRegionPointsAtItsGeometricCentre)
{
    const std::vector<float> weighted(4 * 2, 0.0f);
    const std::vector<float> summedArea(5 * 3, 0.0f);
    const LightRegion region(weighted.data(), summedArea.data(), 4, 2, 1, 0, 4, 2);
    EXPECT_EQ(region.energy(), 0.0f);
    EXPECT_EQ(region.centroid(), (std::array<float, 2> { 2.5f, 1.0f }));
    EXPECT_EQ(region.deviation(), 0.0f);
}

TEST(EnvironmentLights, MedianCutHalvesTheEnergyAcrossTheLongerSide)
{
    // Energy only in columns 0 and 3 of a wide 4 x 1 strip: the cut falls
    // where the left part first holds half of it.
    const std::vector<float> weighted { 1.0f, 0.0f, 0.0f, 1.0f };
    std::vector<float> summedArea(5 * 2, 0.0f);
    // Row 0 of the table stays zero and row 1 becomes the running sum 0, 1, 1, 1, 2. The energy of
    // columns x0 to x1 is then a difference, such as 2 - 1 = 1 for columns 1 to 3.
    for (std::uint64_t x = 0; x < 4; ++x)
        summedArea[5 + x + 1] = summedArea[5 + x] + weighted[x];
    std::vector<LightRegion> regions(2);
    regions[0] = LightRegion(weighted.data(), summedArea.data(), 4, 1, 0, 0, 4, 1);
    // The left part replaces the parent in regions[0] and the right part lands in regions[1],
    // which is why the vector already has two elements.
    LightRegion::splitRegion(regions, 0, 0, 1);
    EXPECT_EQ(regions[0].x0(), 0u);
    // The total is 2 and column 0 alone holds 1, exactly half, so the cut comes right after it and
    // not in the geometric middle at 2.
    EXPECT_EQ(regions[0].x1(), 1u);
    EXPECT_EQ(regions[1].x0(), 1u);
    EXPECT_EQ(regions[1].x1(), 4u);
    EXPECT_FLOAT_EQ(regions[0].energy(), 1.0f);
    EXPECT_FLOAT_EQ(regions[1].energy(), 1.0f);
    // Only column 3 has energy in the right part, and a pixel counts at its centre, hence 3.5.
    EXPECT_FLOAT_EQ(regions[1].centroid()[0], 3.5f);
}

// Regions too small to split are copied into both children: one copy
// receives no pixels, so its light has neither colour nor solid angle. The
// sort must rank such lights last instead of comparing 0/0.
TEST(EnvironmentLights, CopiedRegionsGiveLightsWithoutSolidAngleSortedLast)
{
    // Four pixels cannot fill eight lights, so at least four lights end up without any. The values
    // are all positive, so darkness is not the cause of a missing colour.
    utils::Texture<float> picture(2, 2, 1, 3);
    for (std::uint64_t i = 0; i < picture.getElementCount(); ++i)
        picture.getData()[i] = float(i % 5) + 0.5f;
    EnvironmentLightRecord record;
    extractEnvironmentLights(record, picture, 8, nullptr);
    ASSERT_EQ(record.count, 8u);
    const std::size_t empty
        = std::size_t(std::count(record.solidAngles.begin(), record.solidAngles.end(), 0.0f));
    ASSERT_GT(empty, 0u);

    const auto lights = makeEnvironmentLights(record, 8);
    ASSERT_EQ(lights.size(), 8u);
    // Lights without solid angle must occupy exactly the last `empty` places: an area of zero is
    // expected there and nowhere before.
    for (std::size_t i = 0; i < lights.size(); ++i)
        EXPECT_EQ(lights[i]->area == 0.0f, i >= lights.size() - empty) << i;
}

TEST(EnvironmentLights, LightsAreSortedByGreenRadianceAndTheFirstCastShadows)
{
    EnvironmentLightRecord record;
    record.count = 3;
    record.directions = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    // green per solid angle: 2, 8, 1
    record.colors = { { 9, 4, 9 }, { 0, 4, 0 }, { 0, 3, 0 } };
    record.solidAngles = { 2.0f, 0.5f, 3.0f };
    const auto lights = makeEnvironmentLights(record, 2);
    ASSERT_EQ(lights.size(), 3u);
    const std::vector<Vec3f> order { lights[0]->direction, lights[1]->direction,
        lights[2]->direction };
    EXPECT_EQ(order, (std::vector<Vec3f> { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } }));
    // The shadow budget of 2 is spent after sorting, so it goes to the two brightest lights and
    // not to the first two of the record.
    EXPECT_TRUE(lights[0]->castsShadows);
    EXPECT_TRUE(lights[1]->castsShadows);
    EXPECT_FALSE(lights[2]->castsShadows);
    EXPECT_EQ(lights[0]->getType(), 4);
    EXPECT_FLOAT_EQ(lights[0]->area, 0.5f);
    // Sorting divides by the solid angle only to compare; the light keeps the undivided colour.
    EXPECT_EQ(lights[1]->color, (std::vector<float> { 9, 4, 9 }));
}

TEST(EnvironmentLights, AGreyPictureIsExtractedThroughThreeEqualChannels)
{
    EnvironmentLightRecord record;
    extractEnvironmentLights(record, onePixelPicture(1), 1, nullptr);
    ASSERT_EQ(record.colors[0].size(), 3u);
    EXPECT_NEAR(record.colors[0][0], 0.0068153f, 1e-7f);
    EXPECT_EQ(record.colors[0][0], record.colors[0][1]);
    EXPECT_EQ(record.colors[0][0], record.colors[0][2]);
}

TEST(EnvironmentLightCache, SixteenLightsAreWrittenAsTextAndReadBack)
{
    test::ScratchFolder folder;
    const std::filesystem::path cacheFolder = folder.path() / "envl_cache";
    // The cache folder does not exist yet, so this call has to create it as well as the file. The
    // file name is made of the key, `.envl.`, the light count and `.dat`.
    const auto lights
        = lightsFromEnvironment(onePixelPicture(), cacheFolder, L"pano.hdr.0123", 16, 4, nullptr);
    ASSERT_EQ(lights.size(), 16u);
    EXPECT_EQ(std::count_if(lights.begin(), lights.end(),
                  [](const auto& light) { return light->castsShadows; }),
        4);

    const std::filesystem::path path = cacheFolder / "pano.hdr.0123.envl.16.dat";
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string text = test::readFile(path);
    const std::string number = R"([-+0-9.e]+)";
    // One light per line: the direction separated by spaces, then three colour channels and the
    // solid angle, each after a tab.
    const std::regex line(number + " " + number + " " + number + "(\t" + number + "){4}\n");
    std::istringstream lines(text);
    std::string first;
    std::getline(lines, first);
    // The first line is the format version, the same 2 that a freshly extracted record carries.
    EXPECT_EQ(first, "2");
    int count = 0;
    for (std::string entry; std::getline(lines, entry); ++count)
        EXPECT_TRUE(std::regex_match(entry + "\n", line)) << entry;
    EXPECT_EQ(count, 16);

    EnvironmentLightRecord fresh;
    extractEnvironmentLights(fresh, onePixelPicture(), 16, nullptr);
    EnvironmentLightRecord cached;
    ASSERT_TRUE(loadLightCache(cached, path, 16, 3));
    // Lights are compared index by index with a new extraction, so the file has to keep the
    // extraction order and not the sorted one.
    for (std::size_t i = 0; i < 16; ++i) {
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(cached.directions[i][k], fresh.directions[i][k], 1e-5f);
            // The tolerance is relative, to allow for rounding in the text. For a black channel it
            // becomes 0, so a zero must be read back exactly.
            EXPECT_NEAR(cached.colors[i][k], fresh.colors[i][k], 1e-5f * fresh.colors[i][k]);
        }
        EXPECT_NEAR(cached.solidAngles[i], fresh.solidAngles[i], 1e-5f * fresh.solidAngles[i]);
    }
    EXPECT_NEAR(sumOfSolidAngles(cached), kSphereSum, 1e-4);
}

TEST(EnvironmentLightCache, UnusableFilesAreRejectedWithTheirReason)
{
    struct Case {
        const char* name;
        const char* content; // null: no file
        bool accepted;
        const wchar_t* warning; // start of the warning, null for none
    };
    const std::string light = "0 0 1\t1\t2\t3\t0.5\n";
    const std::string two = "2\n" + light + light;
    const std::string three = two + light;
    const std::string oldOne = "1\n" + light + light;
    // The content pointers refer to the strings above, which must outlive this array. A longer
    // file is accepted because only the first two lights are wanted, while a version that is too
    // low or unreadable gives the same warning.
    const Case cases[] = {
        { "missing", nullptr, false, nullptr },
        { "exact", two.c_str(), true, nullptr },
        { "longer", three.c_str(), true, nullptr },
        { "too old", oldOne.c_str(), false, L"Cache is too old - Regenerating cache file" },
        { "not a number", "x\n", false, L"Cache is too old" },
        { "short", "2\n0 0 1\t1\t2\t3\t0.5\n", false, L"Cannot read " },
        { "short light", "2\n0 0 1\t1\t2\t3\t0.5\n0 0 1\t1\t2\n", false, L"Cannot read " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder folder;
        const std::filesystem::path path = folder.path() / "cache.envl.2.dat";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the file is loaded.
        if (c.content)
            std::ofstream(path) << c.content;
        lumf::test::LogCapture log;
        EnvironmentLightRecord record;
        EXPECT_EQ(loadLightCache(record, path, 2, 3), c.accepted);
        const auto warnings = log.texts(base::logging::Severity::warning);
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            // rfind with position 0 tests for a prefix, which leaves the rest of the message, such
            // as a path, unchecked.
            EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u)
                << std::string(warnings[0].begin(), warnings[0].end());
        } else {
            EXPECT_TRUE(warnings.empty());
        }
        if (c.accepted) {
            EXPECT_EQ(record.count, 2u);
            EXPECT_EQ(record.colors[1], (std::vector<float> { 1, 2, 3 }));
            EXPECT_FLOAT_EQ(record.solidAngles[1], 0.5f);
        }
        // A missing file is the normal first run, so it is reported as information and not as a
        // warning.
        if (!c.content) {
            EXPECT_EQ(log.texts(base::logging::Severity::info)
                          .at(0)
                          .rfind(L"Did not find directional lights cache file", 0),
                0u);
        }
    }
}

// A save that cannot write its file used to report success.
TEST(EnvironmentLightCache, ASaveThatCannotWriteReportsFailureAndKeepsTheOldState)
{
    EnvironmentLightRecord record;
    extractEnvironmentLights(record, onePixelPicture(), 2, nullptr);
    // An invalid record is refused by save as well, so without this check the failures below could
    // come from the wrong cause.
    ASSERT_TRUE(record.isValid());

    test::ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "file";
    std::ofstream(file) << "not a folder";
    const std::filesystem::path occupied = folder.path() / "occupied.envl.2.dat";
    // The folder inside makes the target a non-empty directory, which a file can neither be
    // renamed over nor replace after a simple remove.
    std::filesystem::create_directories(occupied / "inside");
    struct Case {
        const char* name;
        std::filesystem::path target;
    };
    const Case cases[] = {
        { "folder cannot be made", file / "envl_cache" / "a.envl.2.dat" },
        { "target cannot be replaced", occupied },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lumf::test::LogCapture log;
        EXPECT_FALSE(record.save(c.target));
        const auto warnings = log.texts(base::logging::Severity::warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(L" - Could not save directional lights cache file "),
            std::wstring::npos);
    }
    EXPECT_TRUE(std::filesystem::is_directory(occupied / "inside"));
    EXPECT_EQ(test::readFile(file), "not a folder");
    // Nothing beside the targets stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                  std::filesystem::directory_iterator()),
        2);

    // An empty record is not valid: save must return false and leave no file behind.
    EXPECT_FALSE(EnvironmentLightRecord().save(folder.path() / "invalid.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "invalid.dat"));
}

} // namespace
} // namespace MIRAVEL::mview
