/*
 * Checks how an environment picture is filtered into a chain of Gaussian maps or a single small
 * map, how the results are cached as EXR files beside a base path, and how a scene's set of maps
 * is requested, uploaded and released. The inputs are synthetic pictures turned into a pyramid,
 * which `prefilterEnvironment` filters or replaces by matching cache files. Scratch folders and
 * captured log texts show whether a map was computed, read back or could not be written. The last
 * test needs a GL context, as it follows the texture ids through `prepareGL` and `release`.
 */
#include "LogCapture.h"
#include "ScratchFolder.h"

#include "HeadlessGL.h"

#include <miravel/mview/CubeMapBase.h>
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/PrefilteredEnvironmentMaps.h>

#include <miravel/utils/ImageWithHeader.h>

#include <ov/base/ProgressListener.h>

#include <GL/glew.h>

#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

namespace MIRAVEL::mview {
namespace {

/// A smooth environment: brighter towards +z, tinted by the azimuth.
utils::Texture<float> environment(std::uint64_t width, std::uint64_t channels = 3)
{
    const std::uint64_t height = width / 2;
    utils::Texture<float> picture(width, height, 1, channels);
    // Row 0 is the top and gets the value 2 in channel 0, falling to 1 + 1 / height in the last
    // row; channel c adds up to 0.25 * c towards the right. Every value stays above 1, which lets
    // later checks tell filtered data from zeros.
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x)
            for (std::uint64_t c = 0; c < channels; ++c)
                picture(x, y, 0, c) = 1.0f + float(height - y) / float(height)
                    + 0.25f * float(c) * float(x) / float(width);
    return picture;
}

bool samePixels(const utils::Texture<float>& a, const utils::Texture<float>& b)
{
    // The dimensions are compared first because `std::equal` gets no end for the second picture
    // and would read past a smaller one. The pixels must match exactly, without a tolerance.
    return a.getDimensions() == b.getDimensions()
        && std::equal(a.getData(), a.getData() + a.getElementCount(), b.getData());
}

utils::Texture<float> smallEnvironment()
{
    return environment(64);
}

std::vector<utils::Texture<float>> cubeMapPyramidOf(const utils::Texture<float>& picture)
{
    CubeMapBase holder(0.125f);
    holder.setLatLong(picture);
    // Returned by value, so the pyramid outlives the local holder that built it.
    return *holder.createLatLongPyramid();
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> mapSizes(CubeMapBase& map)
{
    // The lat-long picture is level 0 and stands apart from `getLevels()`, whose entry 0 is
    // therefore level 1 of the chain.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> sizes { { map.getLatLong().getWidth(),
        map.getLatLong().getHeight() } };
    for (const auto& level : map.getLevels())
        sizes.emplace_back(level.getWidth(), level.getHeight());
    return sizes;
}

std::map<std::string, std::filesystem::file_time_type> filesIn(const std::filesystem::path& folder)
{
    // Keeping the write times along with the names lets two snapshots be compared: a file added,
    // removed or written again makes them differ. The map also sorts by name, whatever order the
    // directory is listed in.
    std::map<std::string, std::filesystem::file_time_type> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = entry.last_write_time();
    return files;
}

TEST(PrefilteredEnvironment, CacheFileNamesFollowTheKindAndTheAngle)
{
    struct Case {
        int kind;
        float angle;
        const char* suffix;
    };
    // The angle has four decimals and an integer part padded to two digits, which grows to three
    // for 128. It only enters the Gaussian names; the two GGX kinds carry fixed numbers even
    // though the angle passed is 0. The suffix is appended to the whole base name, so the dots
    // already in it stay.
    const Case cases[] = {
        { CubeMapBase::GaussianChain, 0.25f, ".gauss.00.2500.exr" },
        { CubeMapBase::GaussianChain, 64.0f, ".gauss.64.0000.exr" },
        { CubeMapBase::GaussianChain, 128.0f, ".gauss.128.0000.exr" },
        { CubeMapBase::Diffuse, 0.0f, ".diffuse.exr" },
        { CubeMapBase::GGXOffsetLow, 0.0f, ".ggx_offset.0.1500.exr" },
        { CubeMapBase::GGXOffsetHigh, 0.0f, ".ggx_offset.0.6000.exr" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CubeMapBase::prefilteredCachePath("/cache/pano.hdr.00ff", c.kind, c.angle),
            std::filesystem::path(std::string("/cache/pano.hdr.00ff") + c.suffix));
}

// A 2048-wide environment: ten maps, the level 0 resampled and never
// cached, level 1 (1024 wide) filtered; the second run reads every cached
// level without touching the files.
TEST(PrefilteredEnvironment, TheGaussianChainIsCachedFromLevelOneAndReadBack)
{
    test::ScratchFolder folder;
    const std::filesystem::path base = folder.path() / "pano.hdr.0123456789abcdef";
    const utils::Texture<float> picture = environment(2048);
    std::vector<utils::Texture<float>> pyramid = cubeMapPyramidOf(picture);

    CubeMapBase computed(0.125f);
    computed.prefilterEnvironment(pyramid, CubeMapBase::GaussianChain, base, false, nullptr);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> expectedSizes;
    // Widths halve from 2048 down to 4, which makes ten sizes, each half as high as it is wide.
    for (std::uint64_t width = 2048; width >= 4; width /= 2)
        expectedSizes.emplace_back(width, width / 2);
    EXPECT_EQ(mapSizes(computed), expectedSizes);
    // Level 0 is the picture itself, box-resampled at its own size.
    EXPECT_TRUE(samePixels(computed.getLatLong(), picture));

    const auto files = filesIn(folder.path());
    std::vector<std::string> names;
    for (const auto& [name, time] : files)
        names.push_back(name);
    const std::string prefix = base.filename().string();
    std::vector<std::string> expectedNames;
    // Level n belongs to the angle 0.125 * 2^n: level 1 has 0.25 and level 9 has 64. Level 0, at
    // the base angle 0.125, must not appear among the files.
    for (const char* angle : { "00.2500", "00.5000", "01.0000", "02.0000", "04.0000", "08.0000",
             "16.0000", "32.0000", "64.0000" })
        expectedNames.push_back(prefix + ".gauss." + angle + ".exr");
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(names, expectedNames);

    // Capturing starts after the first run, so that only messages of the second run are counted.
    lumf::test::LogCapture log;
    CubeMapBase cached(0.125f);
    std::vector<utils::Texture<float>> freshPyramid = cubeMapPyramidOf(picture);
    cached.prefilterEnvironment(freshPyramid, CubeMapBase::GaussianChain, base, false, nullptr);
    EXPECT_EQ(mapSizes(cached), expectedSizes);
    // Exact equality means the computed levels must already hold the values a file gives back, so
    // that a first run and a cached run look the same.
    for (std::size_t level = 0; level < cached.getLevels().size(); ++level)
        EXPECT_TRUE(samePixels(cached.getLevels()[level], computed.getLevels()[level])) << level;
    std::size_t found = 0;
    for (const std::wstring& text : log.texts(base::logging::Severity::info))
        found += text.rfind(L"Found cached prefiltered environment", 0) == 0;
    EXPECT_EQ(found, 9u);
    // Equal names and write times show that the second run neither added nor rewrote a file.
    EXPECT_EQ(filesIn(folder.path()), files);
}

TEST(PrefilteredEnvironment, SmallMapsAreSixtyFourByThirtyTwoAndStoredCompressed)
{
    test::ScratchFolder folder;
    const std::filesystem::path base = folder.path() / "env";
    std::vector<utils::Texture<float>> pyramid = cubeMapPyramidOf(environment(64));
    for (int kind :
        { CubeMapBase::Diffuse, CubeMapBase::GGXOffsetLow, CubeMapBase::GGXOffsetHigh }) {
        SCOPED_TRACE(kind);
        CubeMapBase map(0.125f);
        map.prefilterEnvironment(pyramid, kind, base, false, nullptr);
        // One size in the list means that these kinds fill only the lat-long picture and leave the
        // levels empty.
        EXPECT_EQ(
            mapSizes(map), (std::vector<std::pair<std::uint64_t, std::uint64_t>> { { 64, 32 } }));
        const std::filesystem::path path = CubeMapBase::prefilteredCachePath(base, kind, 0);
        ASSERT_TRUE(std::filesystem::exists(path));
        Imf::InputFile file(path.c_str());
        EXPECT_EQ(file.header().compression(), Imf::ZIP_COMPRESSION);
        utils::Texture<float> stored;
        ASSERT_TRUE(utils::readImageWithHeader(path, stored, nullptr));
        // The stored file must reproduce the map bit for bit, so the compression loses nothing.
        EXPECT_TRUE(samePixels(stored, map.getLatLong()));
    }
    // A diffuse map of an environment that brightens towards +z is
    // brighter at the top than at the bottom.
    CubeMapBase diffuse(0.125f);
    diffuse.prefilterEnvironment(pyramid, CubeMapBase::Diffuse, base, false, nullptr);
    // Row 0 is the top of the picture and row 31 the last of its 32 rows.
    EXPECT_GT(diffuse.getLatLong()(0, 0, 0, 0), diffuse.getLatLong()(0, 31, 0, 0));
}

TEST(PrefilteredEnvironment, ANarrowEnvironmentStillStartsItsChainAtSixtyFour)
{
    std::vector<utils::Texture<float>> pyramid = cubeMapPyramidOf(environment(32));
    CubeMapBase map(0.125f);
    // An environment 32 wide is enlarged to 64 x 32 for level 0, so the chain still has five sizes
    // down to 4 x 2. The empty base turns caching off.
    map.prefilterEnvironment(pyramid, CubeMapBase::GaussianChain, "", false, nullptr);
    EXPECT_EQ(mapSizes(map),
        (std::vector<std::pair<std::uint64_t, std::uint64_t>> {
            { 64, 32 }, { 32, 16 }, { 16, 8 }, { 8, 4 }, { 4, 2 } }));
}

TEST(PrefilteredEnvironment, UnusableCacheFilesAreRecomputedAndReplaced)
{
    test::ScratchFolder folder;
    const std::filesystem::path base = folder.path() / "env";
    const std::filesystem::path path
        = CubeMapBase::prefilteredCachePath(base, CubeMapBase::Diffuse, 0);
    // Four channels are used on purpose, so that a cached file with three has the right size but
    // cannot serve this environment.
    std::vector<utils::Texture<float>> pyramid = cubeMapPyramidOf(environment(64, 4));

    struct Case {
        const char* name;
        // Run at the start of each case rather than when the table is built, because both cases
        // write to the same path and the first one's file is replaced during its run.
        std::function<void()> prepare;
    };
    const Case cases[] = {
        { "three channels for four",
            [&] {
                ASSERT_TRUE(utils::writeImageWithHeader(
                    path, utils::Texture<float>(64, 32, 1, 3), utils::ImageHeader(), true));
            } },
        { "not a picture", [&] { std::ofstream(path) << "no picture"; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        CubeMapBase map(0.125f);
        map.prefilterEnvironment(pyramid, CubeMapBase::Diffuse, base, false, nullptr);
        EXPECT_EQ(map.getLatLong().getChannels(), 4u);
        // All the input values exceed 1, so the fourth channel must too once it is really
        // filtered; a picture left at zero or lacking that channel would fail here or above.
        EXPECT_GT(map.getLatLong()(10, 10, 0, 3), 1.0f);
        utils::Texture<float> stored;
        ASSERT_TRUE(utils::readImageWithHeader(path, stored, nullptr));
        // The unusable file must be overwritten with the new map, not just ignored, or the next
        // run would have to compute it again.
        EXPECT_TRUE(samePixels(stored, map.getLatLong()));
    }
}

TEST(PrefilteredEnvironment, WithoutABaseOrWithAnUnwritableOneTheMapsStayValid)
{
    test::ScratchFolder folder;
    // The base is placed below a regular file, so no cache file can be created there, whatever
    // rights the user running the test has.
    const std::filesystem::path notAFolder = folder.path() / "file";
    std::ofstream(notAFolder) << "x";
    std::vector<utils::Texture<float>> pyramid = cubeMapPyramidOf(environment(64));
    struct Case {
        const char* name;
        std::filesystem::path base;
        std::size_t warnings;
    };
    const Case cases[] = {
        { "no base", "", 0 },
        { "unwritable", notAFolder / "env", 1 + 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lumf::test::LogCapture log;
        CubeMapBase chain(0.125f);
        chain.prefilterEnvironment(pyramid, CubeMapBase::GaussianChain, c.base, false, nullptr);
        CubeMapBase diffuse(0.125f);
        diffuse.prefilterEnvironment(pyramid, CubeMapBase::Diffuse, c.base, false, nullptr);
        EXPECT_EQ(chain.getLevels().size(), 4u);
        EXPECT_EQ(diffuse.getLatLong().getWidth(), 64u);
        const auto warnings = log.texts(base::logging::Severity::warning);
        EXPECT_EQ(warnings.size(), c.warnings);
        for (const std::wstring& text : warnings)
            EXPECT_EQ(text.rfind(L"Could not write prefiltered environment cache file ", 0), 0u);
    }
    // Only the plain file made at the start may remain; the case without a base must not write to
    // the folder either.
    EXPECT_EQ(filesIn(folder.path()).size(), 1u);
}

TEST(PrefilteredEnvironment, AnUnknownKindMakesNoMapAndReportsCompletion)
{
    struct Recorder : ov::ProgressListener {
        void log(const std::wstring&) override { }
        bool wasCanceled() override { return false; }
        void setProgress(double fraction) override { last = fraction; }
        using ov::ProgressListener::setActionText;
        void setActionText(const std::wstring&) override { }
        // Starts at a value that is not a valid fraction, so the final 1.0 must come from a call.
        double last = -1;
    } progress;
    std::vector<utils::Texture<float>> pyramid = cubeMapPyramidOf(environment(64));
    CubeMapBase map(0.125f);
    // The map is filled beforehand, so that zero elements afterwards prove that it was emptied and
    // not just left alone.
    map.setLatLong(environment(64));
    map.prefilterEnvironment(pyramid, 7, "", false, &progress);
    EXPECT_EQ(map.getLatLong().getElementCount(), 0u);
    EXPECT_EQ(progress.last, 1.0);
}

TEST(PrefilteredEnvironment, RemovingTheCacheDeletesTheFilesOfOneKind)
{
    test::ScratchFolder folder;
    const std::filesystem::path base = folder.path() / "env";
    std::vector<utils::Texture<float>> pyramid = cubeMapPyramidOf(environment(64));
    for (int kind : { CubeMapBase::GaussianChain, CubeMapBase::Diffuse, CubeMapBase::GGXOffsetLow,
             CubeMapBase::GGXOffsetHigh }) {
        CubeMapBase map(0.125f);
        map.prefilterEnvironment(pyramid, kind, base, false, nullptr);
    }
    // It has the diffuse suffix but another base name, and must survive every removal.
    std::ofstream(folder.path() / "other.diffuse.exr") << "x";
    const std::size_t gaussFiles = 4; // 32 x 16 to 4 x 2
    // Four Gaussian files, one each for the three single maps, and the foreign file make eight.
    ASSERT_EQ(filesIn(folder.path()).size(), gaussFiles + 3 + 1);

    const CubeMapBase remover(0.125f);
    struct Case {
        int kind;
        std::size_t remaining;
    };
    // The removals build on one another: 8 files become 7, then 3, 2 and 1. The unknown kind 9
    // comes last and must delete nothing.
    for (const Case& c : { Case { CubeMapBase::GGXOffsetHigh, gaussFiles + 2 + 1 },
             Case { CubeMapBase::GaussianChain, 2 + 1 }, Case { CubeMapBase::Diffuse, 1 + 1 },
             Case { CubeMapBase::GGXOffsetLow, 1 }, Case { 9, 1 } }) {
        remover.removePrefilteredCache(c.kind, base);
        EXPECT_EQ(filesIn(folder.path()).size(), c.remaining) << c.kind;
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "other.diffuse.exr"));
}

// --- the scene's set of maps -------------------------------------------------

TEST(PrefilteredEnvironmentMaps, AMapIsMadeOnItsFirstRequestAndKeptUntilReleased)
{
    test::ScratchFolder folder;
    const std::filesystem::path base = folder.path() / "env";
    PrefilteredEnvironmentMaps maps;
    CubeMapTexture environment;
    // The environment is still empty, so the request is dropped: the kind is not recorded, and
    // `get` has to throw.
    maps.request(CubeMapBase::Diffuse, environment, base, nullptr);
    EXPECT_TRUE(maps.getRequestedKinds().empty());
    try {
        maps.get(CubeMapBase::Diffuse);
        // Reached only if `get` returned; the try block exists to check the message as well as the
        // type of the exception.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(
            error.what(), "Prefiltered environment map 1 requested, but it was not prepared");
    }

    environment.setLatLong(smallEnvironment());
    maps.request(CubeMapBase::Diffuse, environment, base, nullptr);
    // Held by reference so that the address can be compared later, which shows whether the map was
    // kept or made anew.
    CubeMapTexture& diffuse = maps.get(CubeMapBase::Diffuse);
    EXPECT_EQ(diffuse.getLatLong().getWidth(), 64u);
    EXPECT_EQ(diffuse.getBaseAngle(), 0.125f);
    const auto written = filesIn(folder.path());
    EXPECT_EQ(written.size(), 1u);

    // Starts a new round of requests: the set of requested kinds is emptied, while the maps
    // themselves stay.
    maps.beginRequests();
    EXPECT_TRUE(maps.getRequestedKinds().empty());
    maps.request(CubeMapBase::Diffuse, environment, base, nullptr);
    EXPECT_EQ(&maps.get(CubeMapBase::Diffuse), &diffuse);
    EXPECT_EQ(maps.getRequestedKinds(), (std::set<int> { CubeMapBase::Diffuse }));

    struct Case {
        bool removeCacheFiles;
        std::size_t filesLeft;
    };
    // The first pass keeps the cache file, which is still there when the second pass requests the
    // map again; only then does releasing delete it. The map in memory goes in both passes.
    for (const Case& c : { Case { false, 1 }, Case { true, 0 } }) {
        maps.request(CubeMapBase::Diffuse, environment, base, nullptr);
        maps.release(c.removeCacheFiles, base);
        EXPECT_FALSE(maps.holds(CubeMapBase::Diffuse));
        EXPECT_TRUE(maps.getRequestedKinds().empty());
        EXPECT_EQ(filesIn(folder.path()).size(), c.filesLeft) << c.removeCacheFiles;
    }
}

using PrefilteredEnvironmentMapsGL = test::GLTest;

TEST_F(PrefilteredEnvironmentMapsGL, OnlyTheRequestedMapsAreUploadedAndOnlyUnderEnvironmentLighting)
{
    PrefilteredEnvironmentMaps maps;
    CubeMapTexture environment;
    environment.setLatLong(smallEnvironment());
    maps.request(CubeMapBase::GaussianChain, environment, "", nullptr);
    maps.request(CubeMapBase::Diffuse, environment, "", nullptr);

    // Without environment lighting nothing is uploaded, even though both maps were requested, so
    // the id stays 0.
    maps.prepareGL(false);
    EXPECT_EQ(maps.get(CubeMapBase::GaussianChain).getId(), 0u);
    maps.prepareGL(true);
    // The id is kept to show first that a second preparation reuses the texture, and at the end
    // that `release` deleted it.
    const unsigned int chain = maps.get(CubeMapBase::GaussianChain).getId();
    EXPECT_NE(chain, 0u);
    EXPECT_NE(maps.get(CubeMapBase::Diffuse).getId(), 0u);
    // One entry for each size of the chain: 64, 32, 16, 8 and 4 wide.
    EXPECT_EQ(maps.get(CubeMapBase::GaussianChain).getFaces().size(), 5u);

    // The next preparation asks for the chain only: the diffuse map keeps
    // its pixels but loses its GL texture.
    maps.beginRequests();
    maps.request(CubeMapBase::GaussianChain, environment, "", nullptr);
    maps.prepareGL(true);
    EXPECT_EQ(maps.get(CubeMapBase::GaussianChain).getId(), chain);
    EXPECT_EQ(maps.get(CubeMapBase::Diffuse).getId(), 0u);
    EXPECT_EQ(maps.get(CubeMapBase::Diffuse).getLatLong().getWidth(), 64u);

    maps.release(false, "");
    EXPECT_FALSE(glIsTexture(chain));
}

} // namespace
} // namespace MIRAVEL::mview
