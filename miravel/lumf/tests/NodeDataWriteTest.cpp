/*
 * Checks what a node's data writers put into an HDF5 file: which storage layout a size gets, when
 * a dataset is kept or replaced, and how writes are refused on a read-only file. Tests write
 * through the node but inspect layouts through the HDF5 C API, so a wrong layout shows even when
 * the values read back correctly. The compression setting lives in the scratch file and applies to
 * the writes that follow it, so it is set before them. Tests that look at the file itself close it
 * first.
 */
#include "NodeDataTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

using lumf::test::LumfWarnings;
using lumf::test::ScratchNodeFile;

namespace {

// The defaults describe a dataset whose layout could not be read. The chunk list stays empty
// unless the layout is chunked, so a comparison with expected chunk dimensions also proves the
// layout.
struct DataLayout {
    H5D_layout_t kind = H5D_LAYOUT_ERROR;
    std::vector<hsize_t> chunk;
    int filters = 0;
};

DataLayout dataLayoutOf(lumf::LumfBaseNode& node, const std::string& name)
{
    DataLayout layout;
    // Asks HDF5 directly instead of the node, so the answer comes from what is stored in the file.
    const hid_t dataset = H5Dopen2(node.getGroupId(), name.c_str(), H5P_DEFAULT);
    const hid_t list = H5Dget_create_plist(dataset);
    layout.kind = H5Pget_layout(list);
    // Chunk dimensions exist only in a chunked creation list. The buffer has room for rank 8 and
    // is then cut to the rank H5Pget_chunk returns, so a one-dimensional dataset leaves one entry.
    if (layout.kind == H5D_CHUNKED) {
        layout.chunk.resize(8);
        layout.chunk.resize(std::size_t(H5Pget_chunk(list, 8, layout.chunk.data())));
    }
    layout.filters = H5Pget_nfilters(list);
    // The creation list is a copy owned by the caller, so it needs its own close besides the
    // dataset's. A dataset id left open could keep the file open after the scratch file closes it.
    H5Pclose(list);
    H5Dclose(dataset);
    return layout;
}

// Counts 0, 1, 2 and so on. Whole numbers of this size are exact in a float, so the tests can
// compare with plain equality.
std::vector<float> ramp(std::size_t count)
{
    std::vector<float> values(count);
    std::iota(values.begin(), values.end(), 0.0f);
    return values;
}

// Writes a one-dimensional float dataset. A null chunk leaves the layout to writeData. The result
// of the write is dropped, so a failure shows in the checks that follow.
void writeFloatValues(lumf::LumfBaseNode& node, const std::string& name,
    const std::vector<float>& values, const std::uint64_t* chunk = nullptr)
{
    const std::uint64_t count = values.size();
    node.writeData(name, values.data(), H5T_NATIVE_FLOAT, 4, 1, &count, chunk);
}

} // namespace

TEST(NodeData, StorageLayoutFollowsSizeAndCompression)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    scratch.setCompression(1);
    // 7679 floats take 30716 bytes and still fit compact storage, while 7680 take 30720 and do
    // not. The two writes stand on either side of that switch.
    writeFloatValues(node, "compact", ramp(7679));
    writeFloatValues(node, "chunked", ramp(7680));
    const std::uint64_t given = 1000;
    writeFloatValues(node, "givenChunks", ramp(8000), &given);
    EXPECT_EQ(dataLayoutOf(node, "compact").kind, H5D_COMPACT);
    // HDF5 filters work on chunks, so a compact dataset has none even with compression on.
    EXPECT_EQ(dataLayoutOf(node, "compact").filters, 0);
    EXPECT_EQ(dataLayoutOf(node, "chunked").kind, H5D_CHUNKED);
    // Without a given chunk size the whole dataset becomes one chunk.
    EXPECT_EQ(dataLayoutOf(node, "chunked").chunk, std::vector<hsize_t> { 7680 });
    EXPECT_EQ(dataLayoutOf(node, "chunked").filters, 2);
    EXPECT_EQ(dataLayoutOf(node, "givenChunks").chunk, std::vector<hsize_t> { 1000 });

    // A large scalar cannot be chunked, so it stays unfiltered.
    std::vector<char> record(40'000, 'r');
    // At 40000 bytes the single value is past the compact limit. Rank 0 with null dimensions makes
    // it a scalar.
    const hid_t recordType = H5Tcreate(H5T_OPAQUE, record.size());
    H5Tset_tag(recordType, "record");
    EXPECT_TRUE(node.writeData("record", record.data(), recordType, record.size(), 0, nullptr));
    H5Tclose(recordType);
    EXPECT_EQ(dataLayoutOf(node, "record").kind, H5D_CONTIGUOUS);

    scratch.setCompression(0);
    writeFloatValues(node, "contiguous", ramp(7680));
    EXPECT_EQ(dataLayoutOf(node, "contiguous").kind, H5D_CONTIGUOUS);
    // A given chunk size is honoured without compression too; the same setting without one gave
    // contiguous storage above.
    writeFloatValues(node, "uncompressedChunks", ramp(8000), &given);
    EXPECT_EQ(dataLayoutOf(node, "uncompressedChunks").chunk, std::vector<hsize_t> { 1000 });

    std::vector<float> back(7680);
    ASSERT_TRUE(node.readFloatData("chunked", back.data(), back.size()));
    EXPECT_EQ(back, ramp(7680));
}

TEST(NodeData, RewritingTheSameTypeAndShapeKeepsTheDataset)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    scratch.setCompression(0);
    const std::uint64_t chunk = 1000;
    writeFloatValues(node, "data", ramp(8000), &chunk);
    // The flags sit on the dataset, so finding them again after the second write shows that it was
    // not recreated.
    node.setDataFlags("data", 3);
    const std::uint64_t otherChunk = 10;
    std::vector<float> twice = ramp(8000);
    for (float& value : twice)
        value *= 2;
    // Type and shape match the first write, so the values are overwritten in place and the
    // requested chunk of 10 has no effect.
    writeFloatValues(node, "data", twice, &otherChunk);
    EXPECT_EQ(dataLayoutOf(node, "data").chunk, std::vector<hsize_t> { 1000 });
    EXPECT_EQ(node.getDataFlags("data"), 3);
    std::vector<float> back(8000);
    ASSERT_TRUE(node.readFloatData("data", back.data(), back.size()));
    EXPECT_EQ(back, twice);

    // Another shape or type replaces it, attributes and all.
    writeFloatValues(node, "data", ramp(10));
    // Ten floats are 40 bytes, so the replacement is compact where the old dataset was chunked,
    // and flags that are absent read as 0.
    EXPECT_EQ(node.getDataSize("data"), 10u);
    EXPECT_EQ(dataLayoutOf(node, "data").kind, H5D_COMPACT);
    EXPECT_EQ(node.getDataFlags("data"), 0);
    // Both the count of 10 and the element size of 4 bytes stay the same here, so the type alone
    // has to trigger the replacement.
    const std::int32_t ints[10] = {};
    const std::uint64_t ten = 10;
    node.writeData("data", ints, H5T_NATIVE_INT32, 4, 1, &ten);
    EXPECT_EQ(node.getDataKind("data", false), 2);

    // No buffer: created, not written, and kept by a later write of the same shape.
    EXPECT_TRUE(node.writeData("later", nullptr, H5T_NATIVE_INT32, 4, 1, &ten));
    EXPECT_EQ(node.getDataSize("later"), 10u);
    const std::int32_t nine[10] = { 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 };
    node.writeData("later", nine, H5T_NATIVE_INT32, 4, 1, &ten);
    // Starts zeroed, so a 9 can only have come from the second write.
    std::int32_t readBack[10] = {};
    ASSERT_TRUE(node.readIntData("later", readBack, 10));
    EXPECT_EQ(readBack[9], 9);
}

TEST(NodeData, BooleansAndRemoval)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    const std::uint8_t flags[] = { 1, 0, 1 };
    const std::uint64_t three = 3;
    EXPECT_TRUE(node.writeBooleanData("flags", flags, 1, &three));
    EXPECT_EQ(node.getDataKind("flags", true), 5);
    std::uint8_t back[3] = {};
    ASSERT_TRUE(node.readData("flags", back, 3, H5T_NATIVE_UINT8));
    EXPECT_EQ(back[2], 1);

    // The group is made directly with HDF5, and its id is closed at once because the test needs
    // the object, not the handle. removeData must leave it alone: it removes datasets, not groups.
    H5Gclose(H5Gcreate2(node.getGroupId(), "group", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    node.removeData("group");
    EXPECT_TRUE(node.hasChildGroup("group"));
    node.removeData("flags");
    EXPECT_FALSE(node.hasDataset("flags"));
    // A name that does not exist must simply be tolerated, so nothing is expected of the result.
    node.removeData("missing");
}

TEST(NodeData, WrittenFilesReadBackThroughH5py)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    scratch.setCompression(1);
    // Three one-character texts that encodings treat differently: U+00E9 is in Latin-1, U+20AC is
    // not but has the Windows-1252 byte 0x80, and U+0085 is a Latin-1 control code whose byte
    // means an ellipsis in Windows-1252.
    node.writeStringData("eAcute", L"\u00e9");
    node.writeStringData("euro", L"\u20ac");
    node.writeStringData("nextLine", L"\u0085");
    node.writeWStringListData("mixedList", { L"plain", L"\u20ac" });
    // More characters than the 64 KiB that HDF5 compact storage can hold.
    node.writeStringData("longText", std::wstring(100'000, L'y'));
    // This pair gives the reader one chunked, compressed dataset and one compact one.
    writeFloatValues(node, "floats7680", ramp(7680));
    writeFloatValues(node, "floats7679", ramp(7679));
    // The check opens the file by its path, so everything has to be on disk first. An empty string
    // means it found no difference.
    scratch.close();
    EXPECT_EQ(lumf::test::checkWrittenFile(scratch.path()), "");
}

TEST(NodeData, EveryWriterLeavesAReadOnlyFileUnchanged)
{
    ScratchNodeFile scratch;
    {
        lumf::LumfBaseNode& node = scratch.node();
        writeFloatValues(node, "data", ramp(4));
        node.writeStringData("text", L"t");
        node.setDataFlags("data", 1);
    }
    scratch.reopen(true);
    // Taken after the read-only reopening, so the comparison at the end covers just the refused
    // writers.
    const std::string before = lumf::test::fileBytes(scratch.path());
    lumf::LumfBaseNode& node = scratch.node();
    const std::uint64_t four = 4;
    const std::vector<float> values = ramp(4);
    const std::uint16_t halves[4] = {};
    const std::uint8_t bytes[4] = {};
    const std::int32_t one = 1;
    const std::wstring refused = L"File is read-only. No data written or removed.";

    // The targets include existing names such as "data" and "text" and new ones such as "a" and
    // "list", so refusal is checked for replacing as well as for creating.
    const std::pair<const char*, std::function<void()>> writers[] = {
        { "setStringAttribute",
            [&] {
                EXPECT_FALSE(node.setStringAttribute("a", { "x", false }));
            } },
        { "writeScalarAttribute",
            [&] { EXPECT_FALSE(node.writeScalarAttribute("a", &one, H5T_NATIVE_INT32)); } },
        { "setDataType",
            [&] { EXPECT_FALSE(node.setDataType("data", lumf::DataType(lumf::DataType::half))); } },
        { "clearDataType", [&] { node.clearDataType("data"); } },
        { "setDataFlags", [&] { EXPECT_FALSE(node.setDataFlags("data", 2)); } },
        { "writeData",
            [&] {
                EXPECT_FALSE(node.writeData("data", values.data(), H5T_NATIVE_FLOAT, 4, 1, &four));
            } },
        { "writeStoredStringData",
            [&] {
                EXPECT_FALSE(node.writeStoredStringData("text", { "u", false }));
            } },
        { "writeStringData", [&] { EXPECT_FALSE(node.writeStringData("new", L"u")); } },
        { "writeNarrowStringData", [&] { EXPECT_FALSE(node.writeNarrowStringData("text", "u")); } },
        { "writeStoredStringListData",
            [&] {
                EXPECT_FALSE(node.writeStoredStringListData("list", { { "u" }, false }));
            } },
        { "writeStringListData", [&] { EXPECT_FALSE(node.writeStringListData("list", { "u" })); } },
        { "writeWStringListData",
            [&] { EXPECT_FALSE(node.writeWStringListData("list", { L"u" })); } },
        { "removeData", [&] { EXPECT_FALSE(node.removeData("data")); } },
    };
    for (const auto& [name, write] : writers) {
        // A fresh collector for each writer keeps the warnings of one from counting for the next.
        // Exactly one refusal is expected.
        LumfWarnings warnings;
        write();
        EXPECT_EQ(warnings.texts(), std::vector<std::wstring> { refused }) << name;
    }
    // Writers made of a data write and a data-type step report both refusals.
    const std::pair<const char*, std::function<void()>> twoStepWriters[] = {
        { "writeHalfData", [&] { EXPECT_FALSE(node.writeHalfData("data", halves, 1, &four)); } },
        { "writeBooleanData",
            [&] { EXPECT_FALSE(node.writeBooleanData("data", bytes, 1, &four)); } },
        { "writeVersionData", [&] { node.writeVersionData("data", 1, 2, 3); } },
    };
    for (const auto& [name, write] : twoStepWriters) {
        LumfWarnings warnings;
        write();
        EXPECT_EQ(warnings.texts(), (std::vector<std::wstring> { refused, refused })) << name;
    }
    {
        LumfWarnings warnings;
        // A non-empty link is refused twice, like the two-step writers above, while the empty link
        // below gives a single warning.
        node.writeLink("link", "/x");
        EXPECT_EQ(warnings.texts(), (std::vector<std::wstring> { refused, refused }));
    }
    {
        LumfWarnings warnings;
        node.writeLink("link", "");
        EXPECT_EQ(warnings.texts().size(), 1u);
    }
    scratch.close();
    // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of both files.
    EXPECT_TRUE(lumf::test::fileBytes(scratch.path()) == before);
}

// Writes 4 GiB of floats with compression on, so the whole-dataset chunk
// must be split. Needs about 10 GiB of memory and minutes: run it by hand
// with --gtest_also_run_disabled_tests --gtest_filter='NodeDataHuge.*'.
TEST(NodeDataHuge, DISABLED_FourGiBDatasetIsWrittenInChunksBelowTheLimit)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    scratch.setCompression(1);
    // 2^30 floats of 4 bytes are 2^32 bytes, one more than the largest chunk HDF5 accepts. Halving
    // gives chunks of 2^29 elements, or 2 GiB each.
    const std::uint64_t count = std::uint64_t(1) << 30;
    std::vector<float> values(count);
    for (std::uint64_t i = 0; i < count; ++i)
        values[i] = float(i % 1000);
    EXPECT_TRUE(node.writeData("huge", values.data(), H5T_NATIVE_FLOAT, 4, 1, &count));
    EXPECT_EQ(dataLayoutOf(node, "huge").chunk, std::vector<hsize_t> { count / 2 });
    float last = -1;
    // Reads just the last element, which lies in the second chunk, and so avoids another 4 GiB
    // buffer. Its index 1073741823 gives the value 823; the initial -1 cannot be mistaken for it.
    const std::uint64_t start = count - 1, one = 1;
    ASSERT_TRUE(node.readDataHyperslab("huge", &last, H5T_NATIVE_FLOAT, &start, &one, nullptr, 1));
    EXPECT_EQ(last, float((count - 1) % 1000));
}
