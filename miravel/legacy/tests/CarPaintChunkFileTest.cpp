/*
 * Checks the reader of chunked car paint files on byte strings. A file is a magic word, a count of
 * the bytes that follow and then chunks, each with a tag, a payload size and the payload. Helpers
 * build such files, sometimes with false sizes or counts, and a wrapper collects the text, paint
 * and patch count of a read. The tests cover error messages, a complete paint, skipped and
 * repeated entries, the two switches that leave flake data out, and the reuse of a paint that
 * already holds data.
 */
#include "CarPaintFiles.h"
#include "RecordingListener.h"

#include <miravel/carpaint/CarPaintModel.h>
#include <miravel/legacy/CarPaintChunkFile.h>

#include <ov/base/Error.h>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <sstream>
#include <stdexcept>

namespace MIRAVEL::legacy::btfdecode {
namespace {

using test::Bytes;
using test::chunk;
using test::cpacFile;

// What one read yields: the two output arguments and, in patches, the function's return value.
struct Read {
    std::string xml;
    carpaint::CarPaintData paint;
    std::uint64_t patches = 0;
};

Read readBytes(const std::string& bytes, bool skipSynthesis = false, bool noFlakes = false,
    ov::ProgressListener* progress = nullptr)
{
    Read result;
    std::istringstream stream(bytes);
    result.patches
        = readCarPaintChunks(stream, result.xml, result.paint, skipSynthesis, noFlakes, progress);
    return result;
}

/// The message of the error a read throws; fails the test for any other.
std::string chunkErrorOf(const std::string& bytes)
{
    try {
        readBytes(bytes);
    } catch (const ov::Error& error) {
        // Callers may catch either type, so the error must be a runtime_error as well.
        EXPECT_NE(dynamic_cast<const std::runtime_error*>(&error), nullptr);
        return error.what();
    } catch (const std::exception& other) {
        ADD_FAILURE() << "outside the error family: " << other.what();
        return other.what();
    }
    return "no error";
}

TEST(CarPaintChunkFile, MalformedFilesFailWithTheirMessages)
{
    const std::string head = test::headChunk(2, 3);
    const std::string meta = test::metaChunk(8, 8, 4);
    // A META payload declared 4 bytes short, with 4 filler bytes so that the
    // file is long enough.
    std::string shortMeta = meta;
    // The size field is the 8 bytes after the 4-byte tag. The payload is meta.size() - 12 bytes
    // long, so meta.size() - 16 declares 4 too few.
    shortMeta.replace(4, 8, Bytes().u64(meta.size() - 16).str());
    const std::string metaThenFiller = shortMeta + std::string(4, '\0');
    // The optional last argument of chunk and cpacFile replaces the true size or count. A chunk
    // header takes 12 bytes: with a count of 62, 50 are left after it. The HEAD chunk is 12 + 36 =
    // 48 bytes, so a count of 47 leaves 35 for a payload of 36. In the EDIT case with a name
    // length of 9, the name and value have 7 + 4 = 11 bytes, which leaves 2 of the 4 that the
    // value needs.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        { "another magic", "CPAD" + Bytes().u64(0).str(), "No carpaint file" },
        { "no byte count", "CPAC", "Unexpected end of file" },
        { "META before HEAD", cpacFile({ meta, head }), "META chunk before HEAD chunk" },
        { "a chunk of 100 bytes with 50 left",
            cpacFile({ chunk("ABCD", std::string(50, 'x'), 100) }, 62),
            "Chunk size 100 exceeds leftover size 50" },
        // A byte count below a chunk header once wrapped the count around.
        { "T = 5", cpacFile({ head }, 5), "Chunk size 12 exceeds leftover size 5" },
        { "T = 11", cpacFile({ head }, 11), "Chunk size 12 exceeds leftover size 11" },
        { "T one byte short of the chunk", cpacFile({ head }, 47),
            "Chunk size 36 exceeds leftover size 35" },
        { "HEAD of 20 bytes", cpacFile({ chunk("HEAD", std::string(20, '\0')) }),
            "Header chunk has wrong size: 20 (36 expected)" },
        { "PTCH before HEAD", cpacFile({ test::patchChunk(1, 2) }),
            "PTCH chunk before HEAD chunk" },
        { "EDIT version 2", cpacFile({ chunk("EDIT", Bytes().u32(2).str()) }),
            "Unsupported version of EDIT chunk" },
        { "EDIT name past the payload",
            cpacFile({ chunk("EDIT", Bytes().u32(1).u32(9).text("Hue_Rot").f32(1.0f).str()) }),
            "EDIT chunk broken" },
        { "EDIT with 3 bytes left over",
            cpacFile({ chunk("EDIT", Bytes().u32(1).u32(1).text("a").f32(1.0f).zeros(3).str()) }),
            "EDIT chunk broken" },
        { "EDIT without a version", cpacFile({ chunk("EDIT", "ab") }), "EDIT chunk broken" },
        { "SMPL of the wrong size",
            cpacFile({ chunk("SMPL", Bytes().u32(1).u32(1).u32(1).zeros(12).str()) }),
            "SMPL chunk has wrong size: 24 (28 expected)" },
        { "a damaged BRDF text", cpacFile({ chunk("BRDF", "LACQUER(2)\n") }),
            "Cannot understand carpaint BRDF" },
        { "META reading past its declared size", cpacFile({ head, metaThenFiller }),
            "Chunk META reads past its size" },
        { "a payload cut short",
            cpacFile({ head, meta }).substr(0, 4 + 8 + head.size() + meta.size() - 3),
            "Unexpected end of file while reading chunk META" },
        { "T beyond the file", cpacFile({ head }, 200), "Unexpected end of file" },
    };
    for (const auto& c : cases) {
        const std::string message = chunkErrorOf(c.bytes);
        // Compares only the start of the message, so a reader may append details to it.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.name << ": " << message;
    }
}

TEST(CarPaintChunkFile, ANoughtByteCountGivesAnEmptyPaint)
{
    // A HEAD chunk follows, but the count of zero puts it outside the file's content. Its 3
    // channels must therefore not appear.
    const Read read = readBytes(cpacFile({}, 0) + test::headChunk(2, 3));
    EXPECT_EQ(read.xml, "");
    EXPECT_EQ(read.paint.m_flakes.m_channels, 0u);
    EXPECT_TRUE(read.paint.m_flakes.m_patches.empty());
    EXPECT_EQ(read.paint.m_colorTable.m_channels, 0);
    EXPECT_TRUE(read.paint.m_presets.empty());
}

TEST(CarPaintChunkFile, AWholePaintWithFlakes)
{
    test::RecordingListener listener;
    const Read read = readBytes(test::flakePaint(), false, false, &listener);
    EXPECT_EQ(read.xml, "<Root/>");
    EXPECT_EQ(read.patches, 4u);
    const carpaint::FlakeBtf& flakes = read.paint.m_flakes;
    EXPECT_EQ(flakes.m_channels, 3u);
    EXPECT_EQ(flakes.m_patchWidth, 2u);
    EXPECT_EQ(flakes.m_synthWidth, 8u);
    // Agrees with a synthesis width of 8 over patches 2 wide: 8 / 2 = 4.
    EXPECT_EQ(flakes.m_synthTilesX, 4u);
    EXPECT_FLOAT_EQ(flakes.m_texelsPerMillimetre, 20.0f);
    EXPECT_FALSE(flakes.m_foreshortening);
    EXPECT_EQ(flakes.viewCount(), 1u);
    EXPECT_EQ(flakes.lightCount(), 3u);
    ASSERT_EQ(flakes.m_patches.size(), 4u);
    EXPECT_NEAR(float(flakes.m_patches[2].getData()[0]), 0.3f, 1e-3f);
    ASSERT_EQ(flakes.m_synthMaps.size(), 3u);
    EXPECT_EQ(flakes.m_synthMaps[2].indices[0], 2u);
    EXPECT_EQ(flakes.m_lightInterpolator.resolution, 4);
    EXPECT_EQ(flakes.m_lightInterpolator.cells.size(), 12u);
    EXPECT_EQ(read.paint.m_brdf.lobeCount, 2);
    EXPECT_EQ(read.paint.m_colorTable.m_channels, 3);

    // Progress rises chunk by chunk to the whole byte count.
    ASSERT_EQ(listener.progress.size(), 7u);
    // Strictly rising is a fair demand, as even an empty chunk adds its 12-byte header to the
    // bytes read.
    for (std::size_t i = 1; i < listener.progress.size(); ++i)
        EXPECT_LT(listener.progress[i - 1], listener.progress[i]);
    EXPECT_DOUBLE_EQ(listener.progress.back(), 1.0);
}

TEST(CarPaintChunkFile, UnknownChunksAreSkipped)
{
    // One unknown chunk stands before META and an empty one at the end. META is read correctly
    // only if the skip lands exactly on the next chunk header.
    const Read read = readBytes(cpacFile({ test::headChunk(2, 3), chunk("ZZZZ", "some bytes"),
        test::metaChunk(8, 8, 1), chunk("NOTE", "") }));
    EXPECT_EQ(read.paint.m_flakes.m_channels, 3u);
    EXPECT_EQ(read.paint.m_flakes.m_synthHeight, 8u);
    // Mode 1 is not 4: the maps are foreshortened.
    EXPECT_TRUE(read.paint.m_flakes.m_foreshortening);
}

TEST(CarPaintChunkFile, EditEntriesBecomeFloatPresetsTheLastOneWinning)
{
    const Read read = readBytes(cpacFile({ test::editChunk(
        { { "Hue_Rot", 10.0f }, { "Flake_Scale", 2.0f }, { "Hue_Rot", 30.0f }, { "", 4.0f } }) }));
    // Four entries give three presets: the second Hue_Rot replaces the first, and an empty name is
    // a key like any other.
    ASSERT_EQ(read.paint.m_presets.size(), 3u);
    // Throws if the preset holds a type other than float, so the type is checked along with the
    // value.
    EXPECT_EQ(boost::get<float>(read.paint.m_presets.at("Hue_Rot")), 30.0f);
    EXPECT_EQ(boost::get<float>(read.paint.m_presets.at("Flake_Scale")), 2.0f);
    EXPECT_EQ(boost::get<float>(read.paint.m_presets.at("")), 4.0f);
}

TEST(CarPaintChunkFile, WithoutFlakesTheFlakeChunksAreSkippedForANeutralRecord)
{
    const Read read = readBytes(test::flakePaint(), false, true);
    const carpaint::FlakeBtf& flakes = read.paint.m_flakes;
    EXPECT_TRUE(flakes.hasNoFlakes());
    ASSERT_EQ(flakes.m_patches.size(), 1u);
    EXPECT_EQ(flakes.m_patches[0].getWidth(), 1u);
    EXPECT_EQ(flakes.m_patches[0].getHeight(), 1u);
    EXPECT_EQ(flakes.m_patches[0].getChannels(), 3u);
    EXPECT_EQ(flakes.viewCount(), 1u);
    EXPECT_EQ(flakes.lightCount(), 1u);
    EXPECT_TRUE(flakes.m_lightInterpolator.rows.empty());
    EXPECT_FLOAT_EQ(flakes.m_texelsPerMillimetre, 20.0f);
    // The BRDF is read all the same.
    EXPECT_EQ(read.paint.m_brdf.lobeCount, 2);
}

TEST(CarPaintChunkFile, SkippingTheSynthesisCountsThePatches)
{
    const Read read = readBytes(test::flakePaint(), true, false);
    // The patches are counted though none is stored, so a caller can learn their number without
    // the cost of keeping them. The light interpolator is still filled.
    EXPECT_EQ(read.patches, 4u);
    EXPECT_TRUE(read.paint.m_flakes.m_patches.empty());
    EXPECT_TRUE(read.paint.m_flakes.m_synthMaps.empty());
    EXPECT_EQ(read.paint.m_flakes.m_lightInterpolator.cells.size(), 12u);
}

TEST(CarPaintChunkFile, AReadStartsFromAnEmptyPaint)
{
    // The first read fills presets, patches, interpolator, BRDF and colour table. The second goes
    // into the same objects from a file with only a HEAD chunk, so anything not reset would remain
    // visible.
    Read read = readBytes(test::flakePaint({ test::editChunk({ { "Hue_Rot", 10.0f } }) }));
    std::istringstream second(cpacFile({ test::headChunk(2, 3) }));
    readCarPaintChunks(second, read.xml, read.paint, false, false, nullptr);
    EXPECT_TRUE(read.paint.m_presets.empty());
    EXPECT_TRUE(read.paint.m_flakes.m_patches.empty());
    EXPECT_TRUE(read.paint.m_flakes.m_lightInterpolator.rows.empty());
    EXPECT_EQ(read.paint.m_brdf.lobeCount, 0);
    EXPECT_EQ(read.paint.m_colorTable.m_channels, 0);
}

} // namespace
} // namespace MIRAVEL::legacy::btfdecode
