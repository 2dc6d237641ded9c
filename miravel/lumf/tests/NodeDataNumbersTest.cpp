/*
 * Checks the numeric side of a node's datasets: shapes, exact element counts, conversion between
 * halves, floats and integers, partial reads, and compound rows returned as columns. Scratch files
 * hold data the tests write themselves; the fixture holds reference results to compare with.
 * Buffers are often filled with a marker value first, which shows whether a refused read touched
 * them and whether a successful one wrote only where it should. Most reads report trouble by
 * returning false, so the return value is checked before the contents are.
 */
#include "NodeDataTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

using lumf::test::FixtureNodeFile;
using lumf::test::ScratchNodeFile;

namespace {

// Copies the representation because comparing floats would treat 0.0 and -0.0 as equal, and the
// tests need to tell them apart.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

TEST(NodeData, ShapesOfScalarEmptyAndArrayDatasets)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    const float one = 2.5f;
    // Rank 0 with no dimension list stores a scalar. It is reported as rank 1 with length 1, so
    // callers can handle it like an array of one.
    node.writeData("scalar", &one, H5T_NATIVE_FLOAT, 4, 0, nullptr);
    const std::vector<float> grid(24, 1.0f);
    const std::uint64_t dims[] = { 2, 3, 4 };
    node.writeData("grid", grid.data(), H5T_NATIVE_FLOAT, 4, 3, dims);
    // A null dataspace has no elements and no dimensions, so it reports rank 0; that differs from
    // the zero-length array below, which keeps rank 1.
    const hid_t nullSpace = H5Screate(H5S_NULL);
    H5Dclose(H5Dcreate2(node.getGroupId(), "empty", H5T_NATIVE_FLOAT, nullSpace, H5P_DEFAULT,
        H5P_DEFAULT, H5P_DEFAULT));
    H5Sclose(nullSpace);

    // Starts with a stale 9 to show that the shape is replaced and not appended to.
    std::vector<std::uint64_t> shape { 9 };
    EXPECT_EQ(node.getDataRank("scalar"), 1);
    EXPECT_EQ(node.getDataSize("scalar"), 1u);
    EXPECT_TRUE(node.getDataShape("scalar", shape));
    EXPECT_EQ(shape, std::vector<std::uint64_t> { 1 });
    std::uint64_t first = 0;
    EXPECT_TRUE(node.getDataDimensions("scalar", 1, &first));
    EXPECT_EQ(first, 1u);

    EXPECT_EQ(node.getDataRank("grid"), 3);
    EXPECT_EQ(node.getDataSize("grid"), 24u);
    EXPECT_TRUE(node.getDataShape("grid", shape));
    EXPECT_EQ(shape, (std::vector<std::uint64_t> { 2, 3, 4 }));
    std::uint64_t three[3] = {};
    EXPECT_TRUE(node.getDataDimensions("grid", 3, three));
    EXPECT_EQ(three[2], 4u);
    std::uint64_t two[2] = { 7, 7 };
    // The caller's rank must match exactly. Room for two of three dimensions gets a refusal, not a
    // partial answer, and the 7s stay.
    EXPECT_FALSE(node.getDataDimensions("grid", 2, two));
    EXPECT_EQ(two[0], 7u);
    EXPECT_FALSE(node.getDataDimensions("grid", 0, two));

    const std::uint64_t none = 0;
    EXPECT_TRUE(node.writeData("none", grid.data(), H5T_NATIVE_FLOAT, 4, 1, &none));
    EXPECT_EQ(node.getDataRank("none"), 1);
    EXPECT_EQ(node.getDataSize("none"), 0u);
    // Reading zero elements succeeds even with a null buffer, since the count matches and there is
    // nothing to store.
    EXPECT_TRUE(node.readFloatData("none", nullptr, 0));

    EXPECT_EQ(node.getDataRank("empty"), 0);
    EXPECT_EQ(node.getDataSize("empty"), 0u);
    // On failure the vector is emptied, so the shape of the previous dataset cannot be taken for
    // this one.
    EXPECT_FALSE(node.getDataShape("empty", shape));
    EXPECT_TRUE(shape.empty());
    EXPECT_EQ(node.getDataRank("missing"), 0);
    EXPECT_FALSE(node.getDataShape("missing", shape));
}

TEST(NodeData, ReadsNeedTheExactElementCount)
{
    FixtureNodeFile fixture;
    float values[7] = { -1, -1, -1, -1, -1, -1, -1 };
    // The dataset has six elements, and asking for one more or one less is refused before the
    // buffer is touched.
    EXPECT_FALSE(fixture.node().readFloatData("values", values, 7));
    EXPECT_FALSE(fixture.node().readFloatData("values", values, 5));
    EXPECT_EQ(values[0], -1.0f);
    ASSERT_TRUE(fixture.node().readFloatData("values", values, 6));
    EXPECT_EQ(values[5], 5.0f);
    std::int32_t ints[6] = {};
    // The same stored numbers can be read as another type; the conversion follows the type
    // requested.
    ASSERT_TRUE(fixture.node().readIntData("values", ints, 6));
    EXPECT_EQ(ints[4], 4);
    double doubles[6] = {};
    ASSERT_TRUE(fixture.node().readData("values", doubles, 6, H5T_NATIVE_DOUBLE));
    EXPECT_EQ(doubles[3], 3.0);
}

TEST(NodeData, HalvesWidenExactlyAsNumpyDoes)
{
    FixtureNodeFile fixture;
    // A half has 16 bits, so 65536 entries cover every pattern there is, and the index of an entry
    // is its pattern.
    std::vector<float> widened(65536), expected(65536);
    ASSERT_TRUE(fixture.node().readFloatData("halfBits", widened.data(), 65536));
    ASSERT_TRUE(fixture.node().readFloatData("halfWidened", expected.data(), 65536));
    for (std::size_t bits = 0; bits < 65536; ++bits) {
        // NaNs need only stay NaN, as their remaining bits may differ; all other values must agree
        // bit for bit, including the sign of zero.
        if (std::isnan(expected[bits]))
            EXPECT_TRUE(std::isnan(widened[bits])) << bits;
        else
            EXPECT_EQ(bitsOf(widened[bits]), bitsOf(expected[bits])) << bits;
    }
    // Raw patterns come back unchanged.
    std::vector<std::uint16_t> raw(65536);
    ASSERT_TRUE(fixture.node().readHalfData("halfBits", raw.data(), 65536));
    EXPECT_EQ(raw[0x7BFF], 0x7BFF);
    EXPECT_EQ(raw[65535], 65535);
}

TEST(NodeData, FloatsNarrowToHalvesAsNumpyDoes)
{
    FixtureNodeFile fixture;
    const std::uint64_t count = fixture.node().getDataSize("narrowInput");
    // The fixed indices below need at least three entries.
    ASSERT_GT(count, 3u);
    std::vector<std::uint16_t> narrowed(count), expected(count);
    ASSERT_TRUE(fixture.node().readHalfData("narrowInput", narrowed.data(), count));
    ASSERT_TRUE(
        fixture.node().readData("narrowExpected", expected.data(), count, H5T_NATIVE_UINT16));
    // The largest half is 65504 and the next step would be 65536, so the midpoint is 65520. 65519
    // lies below it and rounds down to 0x7BFF.
    EXPECT_EQ(narrowed[0], 0x7BFF); // 65519
    // Exactly on the midpoint, the tie goes to the even pattern, which is infinity.
    EXPECT_EQ(narrowed[1], 0x7C00); // 65520
    // Subnormal halves are multiples of 2^-24, so this value is 1.5 steps; the tie between 1 and 2
    // goes to the even 2.
    EXPECT_EQ(narrowed[2], 0x0002); // 3 * 2^-25
    EXPECT_EQ(narrowed, expected);
    EXPECT_FALSE(fixture.node().readHalfData("narrowInput", narrowed.data(), count + 1));
}

TEST(NodeData, HalvesReadAsIntegersTruncateTowardZero)
{
    ScratchNodeFile scratch;
    // 2.75, -2.75, 65504, +inf, -inf, NaN, -0.5
    const std::vector<std::uint16_t> halves { 0x4180, 0xC180, 0x7BFF, 0x7C00, 0xFC00, 0x7E00,
        0xB800 };
    const std::uint64_t count = halves.size();
    EXPECT_TRUE(scratch.node().writeHalfData("halves", halves.data(), 1, &count));
    // The 99s prove that the zeros expected for NaN and -0.5 were really written.
    std::vector<std::int32_t> ints(count, 99);
    ASSERT_TRUE(scratch.node().readIntData("halves", ints.data(), count));
    // The fraction is dropped, so -2.75 gives -2 and not -3. Infinities become the limits of the
    // integer type and NaN becomes 0.
    const std::vector<std::int32_t> expected { 2, -2, 65504,
        std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 0, 0 };
    EXPECT_EQ(ints, expected);
    std::vector<std::int32_t> vector;
    // The vector form finds the size itself and must convert in the same way as the form with a
    // caller's buffer.
    ASSERT_TRUE(scratch.node().readIntVector("halves", vector));
    EXPECT_EQ(vector, expected);
    std::vector<float> floats(count);
    ASSERT_TRUE(scratch.node().readFloatData("halves", floats.data(), count));
    EXPECT_EQ(floats[0], 2.75f);
    EXPECT_EQ(floats[6], -0.5f);
}

TEST(NodeData, HyperslabsLandAtTheMemoryStride)
{
    ScratchNodeFile scratch;
    // Each cell holds 5 * row + column, so a value in the output tells where it was read from.
    std::vector<std::int32_t> grid(4 * 5);
    for (std::size_t i = 0; i < grid.size(); ++i)
        grid[i] = std::int32_t(i);
    const std::uint64_t dims[] = { 4, 5 };
    scratch.node().writeData("grid", grid.data(), H5T_NATIVE_INT32, 4, 2, dims);

    // Rows 1 and 3, columns 0, 2 and 4, into every third element.
    const std::uint64_t start[] = { 1, 0 }, count[] = { 2, 3 }, stride[] = { 2, 2 };
    // Six values at stride 3, starting at index 1, land at 1, 4, 7, 10, 13 and 16. The other
    // elements must keep their -1.
    std::vector<std::int32_t> out(18, -1);
    ASSERT_TRUE(scratch.node().readDataHyperslab(
        "grid", out.data() + 1, H5T_NATIVE_INT32, start, count, stride, 3));
    const std::vector<std::int32_t> expected { -1, 5, -1, -1, 7, -1, -1, 9, -1, -1, 15, -1, -1, 17,
        -1, -1, 19, -1 };
    EXPECT_EQ(out, expected);

    std::vector<std::int32_t> box(2, -1);
    // A null stride selects neighbouring cells: row 3, columns 3 and 4, which hold 18 and 19.
    const std::uint64_t corner[] = { 3, 3 }, two[] = { 1, 2 };
    ASSERT_TRUE(scratch.node().readDataHyperslab(
        "grid", box.data(), H5T_NATIVE_INT32, corner, two, nullptr, 1));
    EXPECT_EQ(box, (std::vector<std::int32_t> { 18, 19 }));
    // The last row is 3, so a selection starting in row 4 lies outside and is refused.
    const std::uint64_t outside[] = { 4, 0 };
    EXPECT_FALSE(scratch.node().readDataHyperslab(
        "grid", box.data(), H5T_NATIVE_INT32, outside, two, nullptr, 1));
    const float scalar = 1;
    // A scalar has no dimensions to select from, so the two-dimensional request fails.
    scratch.node().writeData("scalar", &scalar, H5T_NATIVE_FLOAT, 4, 0, nullptr);
    EXPECT_FALSE(scratch.node().readDataHyperslab(
        "scalar", box.data(), H5T_NATIVE_INT32, corner, two, nullptr, 1));
}

TEST(NodeData, CompoundDatasetsReadAsColumns)
{
    FixtureNodeFile fixture;
    // The "stale" column must be gone after the read, which the size of 2 below confirms.
    lumf::DataTable table { { "stale", {} } };
    ASSERT_TRUE(fixture.node().readDataset("table", table));
    ASSERT_EQ(table.size(), 2u);
    // A column asked for as the wrong element type gives null, so each pointer is checked before
    // it is dereferenced.
    ASSERT_NE(table.at("value").as<float>(), nullptr);
    EXPECT_EQ(*table.at("value").as<float>(), (std::vector<float> { 1.5f, -2.25f, 3.0f }));
    ASSERT_NE(table.at("name").as<std::string>(), nullptr);
    EXPECT_EQ(*table.at("name").as<std::string>(),
        (std::vector<std::string> { "first", "second", "eight888" }));

    ASSERT_TRUE(fixture.node().readDataset("table", table, { "name" }));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.count("name"), 1u);
    // A filter that matches no member counts as a failure and leaves the table empty, without the
    // column from the read before.
    EXPECT_FALSE(fixture.node().readDataset("table", table, { "nothing" }));
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(fixture.node().readDataset("values", table));
    EXPECT_FALSE(fixture.node().readDataset("missing", table));

    // Big-endian members come out in native order.
    ASSERT_TRUE(fixture.node().readDataset("swapped", table));
    EXPECT_EQ(*table.at("id").as<std::uint32_t>(), std::vector<std::uint32_t> { 1 });
    EXPECT_EQ(*table.at("weight").as<double>(), std::vector<double> { 2.5 });

    // A variable-length string member ends the read; earlier columns stay.
    EXPECT_FALSE(fixture.node().readDataset("mixed", table));
    // A false result can therefore come with a partly filled table; only the return value tells
    // that it is incomplete.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(*table.at("count").as<std::int16_t>(), std::vector<std::int16_t> { 7 });
}

TEST(NodeData, CompoundNumberMembersGiveColumnsOfTheirOwnClassWidthAndSign)
{
    // Members of one width differ only in class or sign; each must land in
    // its own element type.
    struct Row {
        float f32;
        double f64;
        std::int8_t i8;
        std::int16_t i16;
        std::int32_t i32;
        std::int64_t i64;
        std::uint8_t u8;
        std::uint16_t u16;
        std::uint32_t u32;
        std::uint64_t u64;
    };
    // Each integer equals its width in bits, negative for the signed members, so a mixed-up column
    // shows which member it came from.
    const Row row { 1.5f, -2.5, -8, -16, -32, -64, 8, 16, 32, 64 };
    const struct {
        const char* name;
        std::size_t offset;
        hid_t type;
    } members[] = { { "f32", offsetof(Row, f32), H5T_NATIVE_FLOAT },
        { "f64", offsetof(Row, f64), H5T_NATIVE_DOUBLE },
        { "i8", offsetof(Row, i8), H5T_NATIVE_INT8 },
        { "i16", offsetof(Row, i16), H5T_NATIVE_INT16 },
        { "i32", offsetof(Row, i32), H5T_NATIVE_INT32 },
        { "i64", offsetof(Row, i64), H5T_NATIVE_INT64 },
        { "u8", offsetof(Row, u8), H5T_NATIVE_UINT8 },
        { "u16", offsetof(Row, u16), H5T_NATIVE_UINT16 },
        { "u32", offsetof(Row, u32), H5T_NATIVE_UINT32 },
        { "u64", offsetof(Row, u64), H5T_NATIVE_UINT64 } };
    ScratchNodeFile scratch;
    // Size and offsets are those of the C++ struct, padding included, which lets H5Dwrite take the
    // row straight from memory.
    const hid_t type = H5Tcreate(H5T_COMPOUND, sizeof(Row));
    for (const auto& member : members)
        ASSERT_GE(H5Tinsert(type, member.name, member.offset, member.type), 0);
    const hsize_t one = 1;
    const hid_t space = H5Screate_simple(1, &one, nullptr);
    const hid_t dataset = H5Dcreate2(
        scratch.node().getGroupId(), "numbers", type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    EXPECT_GE(H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, &row), 0);
    H5Dclose(dataset);
    H5Sclose(space);
    H5Tclose(type);

    lumf::DataTable table;
    ASSERT_TRUE(scratch.node().readDataset("numbers", table));
    ASSERT_EQ(table.size(), std::size(members));
    // T is deduced from the struct member passed in, so a column stored with another width, sign
    // or class gives null. The ASSERT leaves only this lambda, and the remaining columns are still
    // checked.
    const auto column = [&table]<typename T>(const char* name, T value) {
        const std::vector<T>* values = table.at(name).as<T>();
        ASSERT_NE(values, nullptr) << name;
        EXPECT_EQ(*values, std::vector<T> { value }) << name;
    };
    column("f32", row.f32);
    column("f64", row.f64);
    column("i8", row.i8);
    column("i16", row.i16);
    column("i32", row.i32);
    column("i64", row.i64);
    column("u8", row.u8);
    column("u16", row.u16);
    column("u32", row.u32);
    column("u64", row.u64);
}

TEST(NodeData, CountsThatTheStoredBytesCannotBackAllocateNothing)
{
    // A crafted file can declare huge extents over no stored data at all.
    ScratchNodeFile scratch;
    const hid_t group = scratch.node().getGroupId();
    const auto createUnwritten = [group](const char* name, hid_t type) {
        // Chunked storage takes up space as chunks are written, so the file stays small while
        // declaring 2^34 elements; as 32-bit integers those would need 64 GiB.
        const hsize_t extent = hsize_t(1) << 34, chunk = 1024;
        const hid_t space = H5Screate_simple(1, &extent, nullptr);
        const hid_t list = H5Pcreate(H5P_DATASET_CREATE);
        H5Pset_chunk(list, 1, &chunk);
        H5Dclose(H5Dcreate2(group, name, type, space, H5P_DEFAULT, list, H5P_DEFAULT));
        H5Pclose(list);
        H5Sclose(space);
    };
    createUnwritten("ints", H5T_NATIVE_INT32);
    // Strings of variable length and compound rows go through readers of their own, so each needs
    // the same refusal as plain integers.
    const hid_t text = H5Tcopy(H5T_C_S1);
    H5Tset_size(text, H5T_VARIABLE);
    createUnwritten("texts", text);
    H5Tclose(text);
    const hid_t row = H5Tcreate(H5T_COMPOUND, 8);
    H5Tinsert(row, "a", 0, H5T_NATIVE_DOUBLE);
    createUnwritten("rows", row);
    H5Tclose(row);

    std::vector<std::int32_t> ints { 1 };
    EXPECT_FALSE(scratch.node().readIntVector("ints", ints));
    // The old content must survive, which means that the size is judged before the vector is
    // resized.
    EXPECT_EQ(ints, std::vector<std::int32_t> { 1 });
    std::vector<std::string> texts;
    EXPECT_FALSE(scratch.node().readStringListData("texts", texts));
    lumf::DataTable table;
    EXPECT_FALSE(scratch.node().readDataset("rows", table));
}
