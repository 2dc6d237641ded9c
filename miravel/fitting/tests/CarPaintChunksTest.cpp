/*
 * Feeds hand-made chunk bodies to FlakeBtf::readChunk and compares the fields it fills, or the
 * exact text of the CarPaintError it throws. Body collects the bytes, the builder functions below
 * assemble one chunk type each, and read or errorOf passes them on with a byte size that can
 * differ from the real length. The chunks depend on each other: a record is initialized first,
 * "SMPL" then fixes the view and light counts, and "SYNT" is checked against both. The last tests
 * damage the bodies at random and check how maps of a frontal view are merged.
 */
#include <miravel/carpaint/CarPaintError.h>
#include <miravel/carpaint/FlakeBtf.h>

#include "CarPaintTestDirections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The legacy car-paint chunk bodies "SMPL", "SYNT", "PTCH" and "LIPL", built
// byte by byte, and the top-view map unification.

namespace MIRAVEL::carpaint {
namespace {

using test::up;

// The value goes straight to readChunk, where it selects the chunk type to parse, so these numbers
// have to agree with the ones readChunk expects.
enum Kind { smpl = 1, synt = 2, ptch = 3, lipl = 4 };

/// A little-endian chunk body.
class Body {
public:
    Body& u32(std::uint32_t value) { return bytes(value, 4); }
    Body& u64(std::uint64_t value) { return bytes(value, 8); }
    // The cast to unsigned keeps the two's complement bits, so a negative index is written as the
    // same four bytes a signed field would hold.
    Body& i32(std::int32_t value) { return bytes(std::uint32_t(value), 4); }
    Body& f32(float value)
    {
        // Copying the bits through memcpy avoids the undefined behaviour of reading a float
        // through an integer pointer.
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bytes(bits, 4);
    }
    Body& u16(std::uint16_t value) { return bytes(value, 2); }

    std::string m_bytes;

private:
    // Emits the lowest byte first by shifting, so the result does not depend on the byte order of
    // the host: 0x0102 with count 2 becomes 02 01. Returning *this is what lets the writers be
    // chained.
    Body& bytes(std::uint64_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            m_bytes.push_back(char((value >> (8 * i)) & 0xff));
        return *this;
    }
};

// Size is what the chunk claims to hold and bytes is what the stream really delivers. Keeping them
// apart lets a test claim more or less than there is.
void read(FlakeBtf& btf, Kind kind, const std::string& bytes, std::uint64_t size)
{
    std::istringstream in(bytes);
    btf.readChunk(kind, in, size);
}
void read(FlakeBtf& btf, Kind kind, const Body& body)
{
    read(btf, kind, body.m_bytes, body.m_bytes.size());
}

/// The message of the car-paint error the read throws, or "" without one.
std::string errorOf(FlakeBtf& btf, Kind kind, const std::string& bytes, std::uint64_t size)
{
    // Only CarPaintError is caught. Another exception type leaves this function and fails the
    // calling test, so the error type is checked along with the text.
    try {
        read(btf, kind, bytes, size);
    } catch (const CarPaintError& error) {
        EXPECT_TRUE(dynamic_cast<const std::runtime_error*>(&error));
        return error.what();
    }
    return "";
}
std::string errorOf(FlakeBtf& btf, Kind kind, const Body& body)
{
    return errorOf(btf, kind, body.m_bytes, body.m_bytes.size());
}

/// "SMPL" with `views` and `lights` parabolic points on the u axis.
Body samples(std::uint32_t views, std::uint32_t lights, std::uint32_t isotropic = 1)
{
    // The header takes 12 bytes and each point 8. The x values cycle through 0.5, 0.6, 0.7 and 0.8
    // across views and lights together, so with 3 views the first light starts at 0.8.
    Body body;
    body.u32(views).u32(lights).u32(isotropic);
    for (std::uint32_t i = 0; i < views + lights; ++i)
        body.f32(0.5f + 0.1f * float(i % 4)).f32(0.5f);
    return body;
}

/// A record after "HEAD": 1 channel, 2 x 2 patches, 4 x 4 texels of
/// synthesis (2 x 2 tiles), with "SMPL" of `views` x `lights`.
FlakeBtf headedRecord(std::uint32_t views, std::uint32_t lights, bool foreshortening = false)
{
    FlakeBtf btf;
    btf.initialize(1, 2, 2, 4, 4, 11.811024f, foreshortening);
    read(btf, smpl, samples(views, lights));
    return btf;
}

/// "SYNT" for the record's maps; `header` may change a map's four values.
Body synthesis(
    const FlakeBtf& btf, std::uint32_t badMap = ~0u, std::vector<std::uint32_t> badHeader = {})
{
    // Maps are written view by view with the light running fastest, each as four header values
    // followed by width x height patch indices. Tile t of map m holds 10 m + t, so a misplaced map
    // shows in its values. Sizes come from the record, which therefore needs its "SMPL" first.
    Body body;
    const auto views = std::uint32_t(btf.viewCount());
    const auto lights = std::uint32_t(btf.lightCount());
    body.u32(views * lights);
    for (std::uint32_t i = 0; i < views; ++i)
        for (std::uint32_t j = 0; j < lights; ++j) {
            std::vector<std::uint32_t> header { i, j, std::uint32_t(btf.m_synthTilesX),
                std::uint32_t(btf.m_rowsPerView[i]) };
            // The default badMap of ~0u matches no map, which is why badHeader may then be empty.
            // When a map is chosen, badHeader must have four values, because the tile loop below
            // reads its width and height and writes that many indices.
            if (i * lights + j == badMap)
                header = badHeader;
            for (const std::uint32_t value : header)
                body.u32(value);
            for (std::uint32_t t = 0; t < header[2] * header[3]; ++t)
                body.u32(10 * (i * lights + j) + t);
        }
    return body;
}

TEST(CarPaintChunks, SampleDirections)
{
    // "SMPL" is read here without a preceding initialize, unlike the other chunks.
    FlakeBtf btf;
    const Body body = samples(3, 5);
    // 12 header bytes plus 8 points of 8 bytes make 76.
    ASSERT_EQ(body.m_bytes.size(), 76u);
    read(btf, smpl, body);
    EXPECT_EQ(btf.viewCount(), 3u);
    EXPECT_EQ(btf.lightCount(), 5u);
    EXPECT_EQ(btf.m_viewPoints.size(), 6u);
    // Parabolic (0.5, 0.5) is the normal, (0.6, 0.5) leans towards +x.
    EXPECT_EQ(btf.m_viewDirections[2], 1.0f);
    EXPECT_GT(btf.m_viewDirections[3], 0.0f);
    EXPECT_EQ(btf.m_rowsPerView.size(), 3u);

    EXPECT_EQ(errorOf(btf, smpl, body.m_bytes + std::string(4, '\0'), 80),
        "SMPL chunk has wrong size: 80 (76 expected)");
    EXPECT_EQ(errorOf(btf, smpl, samples(3, 5, 0)), "Cannot read non-isotropic carpaint files");
    // With fewer than 12 bytes the counts themselves are incomplete, so the expected size named is
    // that of the header alone.
    EXPECT_EQ(errorOf(btf, smpl, body.m_bytes, 8), "SMPL chunk has wrong size: 8 (12 expected)");
}

TEST(CarPaintChunks, SynthesisMaps)
{
    FlakeBtf btf = headedRecord(2, 3);
    read(btf, synt, synthesis(btf));
    ASSERT_EQ(btf.m_synthMaps.size(), 6u);
    // Map 4 is view 1, light 1, since 1 * 3 + 1 = 4, and its four tiles count up from 40.
    EXPECT_EQ(btf.m_synthMaps[4].indices, (std::vector<std::uint32_t> { 40, 41, 42, 43 }));
    EXPECT_EQ(btf.m_synthMaps[4].height, 2u);

    struct Case {
        const char* what;
        Body body;
        const char* message;
    };
    Body wrongCount;
    wrongCount.u32(5);
    Body extra = synthesis(btf);
    extra.u32(0);
    const Body full = synthesis(btf);
    const Case cases[] = {
        { "map count", wrongCount, "SYNT chunk has 5 dirs, SMPL chunk provides 6" },
        { "first map names light 1", synthesis(btf, 0, { 0, 1, 2, 2 }),
            "SYNT data broken (view,light index)" },
        { "map of view 1 named view 0", synthesis(btf, 3, { 0, 0, 2, 2 }),
            "SYNT data broken (view,light index)" },
        { "too wide", synthesis(btf, 2, { 0, 2, 3, 2 }), "SYNT data broken (width,height)" },
        { "too low", synthesis(btf, 2, { 0, 2, 2, 1 }), "SYNT data broken (width,height)" },
        { "a value more", extra, "Synth chunk has wrong size" },
    };
    // One record serves all the cases, so a refused "SYNT" must leave the sample counts and row
    // heights as they were, or the later messages would change.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(btf, synt, c.body), c.message) << c.what;
    // The size given is shorter than the maps: refused before reading past.
    EXPECT_EQ(
        errorOf(btf, synt, full.m_bytes, full.m_bytes.size() - 4), "Synth chunk has wrong size");

    FlakeBtf early;
    EXPECT_EQ(errorOf(early, synt, full), "Cannot read SYNT chunk before being initialized");
}

TEST(CarPaintChunks, ForeshortenedMapsHaveFewerRows)
{
    // Synthesis 4 x 12 texels: 6 tile rows; the parabolic point (0.8, 0.5)
    // is the direction of cos theta 0.64 / 1.36, so ceil(6 cos theta) = 3.
    FlakeBtf btf;
    // The last argument turns foreshortening on, which gives each view its own number of tile rows
    // instead of the full 6.
    btf.initialize(1, 2, 2, 4, 12, 11.811024f, true);
    Body body;
    // Two views and one light: the frontal view (0.5, 0.5), the slanted view (0.8, 0.5), then a
    // frontal light.
    body.u32(2).u32(1).u32(1).f32(0.5f).f32(0.5f).f32(0.8f).f32(0.5f).f32(0.5f).f32(0.5f);
    read(btf, smpl, body);
    EXPECT_EQ(btf.m_rowsPerView, (std::vector<std::uint64_t> { 6, 3 }));
    // The scale keeps the unrounded cosine, about 0.47, while the row count is rounded up from
    // 2.82 to 3.
    EXPECT_NEAR(btf.m_rowScales[1], 0.64f / 1.36f, 1e-6f);
    read(btf, synt, synthesis(btf));
    EXPECT_EQ(btf.m_synthMaps[1].height, 3u);
    // The plain height is refused for the slanted view.
    EXPECT_EQ(
        errorOf(btf, synt, synthesis(btf, 1, { 1, 0, 2, 6 })), "SYNT data broken (width,height)");
}

TEST(CarPaintChunks, Patches)
{
    FlakeBtf btf;
    btf.initialize(2, 2, 2, 4, 4, 11.811024f, false);
    // An empty body is valid and leaves no patches; it is not a size error.
    read(btf, ptch, Body());
    EXPECT_TRUE(btf.m_patches.empty());

    Body two;
    // One patch is 2 x 2 texels of 2 half channels, 8 values or 16 bytes, so 16 values make two
    // patches. Small whole numbers are exact in half precision, which allows the exact comparison
    // below.
    for (std::uint16_t k = 0; k < 16; ++k)
        two.u16(Imath::half(float(k)).bits());
    read(btf, ptch, two);
    ASSERT_EQ(btf.m_patches.size(), 2u);
    // Patch 1 starts at value 8, and texel x = 1, channel 1 lies 1 * 2 + 1 = 3 values further: 11.
    EXPECT_EQ(float(btf.m_patches[1].texel(1, 0, 0)[1]), 11.0f);

    EXPECT_EQ(errorOf(btf, ptch, two.m_bytes, 14), "PTCH chunk has wrong size");
    // Zero channels, or a record never initialized, give a patch size of zero bytes, by which no
    // chunk length can be divided.
    FlakeBtf noChannels;
    noChannels.initialize(0, 2, 2, 4, 4, 11.811024f, false);
    EXPECT_EQ(errorOf(noChannels, ptch, two), "PTCH chunk has wrong size");
    FlakeBtf noSize;
    EXPECT_EQ(errorOf(noSize, ptch, two), "PTCH chunk has wrong size");
}

Body interpolation(std::uint32_t resolution, std::uint64_t cells, std::int32_t light = 0)
{
    // A 16-byte header of version, resolution and cell count, then 24 bytes per cell: three light
    // indices and three weights. All three indices are the same light and the first weight is 1.
    Body body;
    body.u32(1).u32(resolution).u64(cells);
    for (std::uint64_t k = 0; k < cells; ++k)
        body.i32(light).i32(light).i32(light).f32(1.0f).f32(0.0f).f32(0.0f);
    return body;
}

TEST(CarPaintChunks, LightInterpolationCells)
{
    FlakeBtf btf = headedRecord(1, 3);
    read(btf, lipl, interpolation(4, 12));
    const auto& table = btf.m_lightInterpolator;
    EXPECT_EQ(table.resolution, 4);
    ASSERT_EQ(table.rows.size(), 4u);
    // Only cells inside the disc are stored, so the corners of the 4 x 4 grid are missing: rows 0
    // and 3 keep columns 1 and 2. Each offset is the sum of the counts before it, and the total is
    // 12 cells.
    const std::int32_t first[] = { 1, 0, 0, 1 }, count[] = { 2, 4, 4, 2 },
                       offset[] = { 0, 2, 6, 10 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table.rows[i].first, first[i]) << i;
        EXPECT_EQ(table.rows[i].count, count[i]) << i;
        EXPECT_EQ(table.rows[i].offset, offset[i]) << i;
    }
    EXPECT_EQ(table.cells.size(), 12u);
    EXPECT_EQ(table.samples.size(), 3u);

    struct Case {
        const char* what;
        std::string bytes;
        std::uint64_t size;
        const char* message;
    };
    Body version;
    version.u32(2).u32(4).u64(0);
    const std::string eleven = interpolation(4, 11).m_bytes;
    // 24 bytes times 2^62 is a multiple of 2^64, so a wrapping product would be 0 and the expected
    // size would come out as 16, exactly the size given. The message instead shows the largest
    // 64-bit value.
    const std::string huge = Body().u32(1).u32(4).u64(std::uint64_t(1) << 62).m_bytes;
    const std::string wide = interpolation(1u << 20, 2).m_bytes;
    const Case cases[] = {
        { "version 2", version.m_bytes, 16, "Wrong LIPL version" },
        { "a cell short of the size", eleven, 16 + 24 * 12,
            "LIPL chunk has wrong size: 304 (280 expected)" },
        // Eleven cells cannot hold the twelve inside cells of N = 4.
        { "fewer cells than inside", eleven, eleven.size(),
            "LIPL chunk has wrong size: 280 (304 expected)" },
        { "a count whose size overflows", huge, 16,
            "LIPL chunk has wrong size: 16 (18446744073709551615 expected)" },
        { "a grid far beyond its cells", wide, wide.size(), "LIPL chunk has wrong size: 64 (" },
        { "no header", version.m_bytes, 8, "LIPL chunk has wrong size: 8 (16 expected)" },
    };
    for (const Case& c : cases) {
        // Each case gets a fresh record, so nothing from an earlier read can influence the result.
        FlakeBtf record = headedRecord(1, 3);
        const std::string message = errorOf(record, lipl, c.bytes, c.size);
        // Only the beginning is compared, because the message for the far too large grid is given
        // up to its opening bracket.
        EXPECT_EQ(message.substr(0, std::strlen(c.message)), c.message) << c.what;
    }
}

TEST(CarPaintChunks, DamagedBodiesFailWithCarPaintErrors)
{
    // Every body whole, cut short, or with one bit flipped: each read either
    // succeeds or throws a car-paint error, and never reads past its data.
    FlakeBtf model = headedRecord(2, 3);
    const std::pair<Kind, std::string> bodies[] = {
        { smpl, samples(2, 3).m_bytes },
        { synt, synthesis(model).m_bytes },
        { ptch, std::string(16, '\x3c') },
        { lipl, interpolation(4, 12, 1).m_bytes },
    };
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 random(43);
    for (const auto& [kind, bytes] : bodies)
        for (int trial = 0; trial < 200; ++trial) {
            std::string damaged = bytes;
            std::uint64_t size = damaged.size();
            // Even trials cut the bytes but leave size at the full length, so the stream ends
            // before the claimed end. Odd trials flip one bit, and every third trial among them
            // also claims a random size from 0 to twice the real one.
            if (trial % 2 == 0) {
                damaged.resize(random() % damaged.size());
            } else {
                const std::size_t bit = random() % (8 * damaged.size());
                damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
                if (trial % 3 == 0)
                    size = random() % (2 * size + 1);
            }
            FlakeBtf btf = headedRecord(2, 3);
            try {
                read(btf, kind, damaged, size);
            } catch (const CarPaintError&) {
            }
            // Whatever was read evaluates without touching unread memory.
            btf.m_viewPolarAngles.clear();
            // A damaged "SMPL" may have changed the views, so the polar angles are rebuilt from
            // the z components. The clamp keeps a z rounded just past 1 from turning acos into
            // NaN.
            for (std::size_t v = 0; v < btf.viewCount(); ++v)
                btf.m_viewPolarAngles.push_back(
                    std::acos(std::clamp(btf.m_viewDirections[3 * v + 2], -1.0f, 1.0f)));
            float out[4] = {};
            btf.evaluate(out, up, up, 0.3f, 0.6f, nullptr, 1.5f);
        }
}

TEST(CarPaintChunks, TopViewMapsOfALightRingAreUnified)
{
    // View 1 is the frontal one; light 0 the frontal light, lights 1 to 4 a
    // ring around it. Map (v, l) names patch 10 v + l.
    FlakeBtf btf;
    // Synthesis and patch are both 2 x 2 texels, so every map has a single tile and the table
    // needs one entry for each of the 2 x 5 maps.
    btf.initialize(1, 2, 2, 2, 2, 11.811024f, false);
    Body body;
    body.u32(2).u32(5).u32(1);
    body.f32(0.7f).f32(0.5f).f32(0.5f).f32(0.5f);
    body.f32(0.5f).f32(0.5f).f32(0.7f).f32(0.5f).f32(0.5f).f32(0.7f).f32(0.3f).f32(0.5f);
    body.f32(0.5f).f32(0.3f);
    read(btf, smpl, body);
    std::vector<std::uint32_t> table;
    for (std::uint32_t v = 0; v < 2; ++v)
        for (std::uint32_t l = 0; l < 5; ++l)
            table.push_back(10 * v + l);
    btf.setPatches({ FlakeBtf::Patch(2, 2, 1, 1) }, table);
    btf.unifyTopViewSynthMaps();
    std::vector<std::uint32_t> shown;
    for (const SynthMap& map : btf.m_synthMaps)
        shown.push_back(map.indices[0]);
    // In the frontal view the ring maps 11 to 14 all take the index of the first, 11. The frontal
    // light keeps 10, and the slanted view 0 is unchanged.
    EXPECT_EQ(shown, (std::vector<std::uint32_t> { 0, 1, 2, 3, 4, 10, 11, 11, 11, 11 }));

    std::set<std::int32_t> neighbours { 7 };
    // The triangles are (0, 1, 2), (2, 3, 4) and (5, 6, 7). Corner 2 brings in 0, 1, 3 and 4,
    // corner 5 brings in 6 and 7, and the chosen corners themselves stay out.
    collectTriangleNeighbours({ 0, 1, 2, 2, 3, 4, 5, 6, 7 }, { 2, 5 }, neighbours);
    EXPECT_EQ(neighbours, (std::set<std::int32_t> { 0, 1, 3, 4, 6, 7 }));
}

} // namespace
} // namespace MIRAVEL::carpaint
