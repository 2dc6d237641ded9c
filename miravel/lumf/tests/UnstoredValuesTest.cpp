#include "ChildEnd.h"
#include "CoreFixtures.h"
#include "OperatorTestFile.h"
#include "StoredHeaderBytes.h"

#include "hdf5/Hdf5Support.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/resource/Resource.h>
#include <miravel/utils/Texture.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

// A read hands out only what the file stores: the stored bytes, or the fill
// value (zeros where none is set) where nothing is stored, even where HDF5
// itself would leave the caller's buffer as it was. A read of nothing is
// done without HDF5, and every read that fails says why.

namespace {

using lumf::LumfFile;
using lumf::hdf5::Handle;
using lumf::test::ChildEnd;
using lumf::test::endOfChild;
using lumf::test::regularTypeKey;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

constexpr float quietNan = std::numeric_limits<float>::quiet_NaN();
constexpr float fillValue = 2.5F;
constexpr hsize_t elementCount = 8;

/// The bits of `values`, so that NaNs left in a buffer compare as themselves.
std::vector<std::uint32_t> bitsOf(const std::vector<float>& values)
{
    std::vector<std::uint32_t> bits;
    for (const float value : values)
        bits.push_back(std::bit_cast<std::uint32_t>(value));
    return bits;
}

/// How much of a dataset of 8 floats, 1 to 8, was written.
enum class Written { nothing, firstHalf, everything };

/// A dataset as stored, and the 8 values it reads as.
struct UnstoredCase {
    const char* name;
    H5D_layout_t layout;
    bool withFillValue;
    Written written;
    std::vector<float> expected;
};

const UnstoredCase unstoredCases[] = {
    { "contiguousNeverWritten", H5D_CONTIGUOUS, false, Written::nothing,
        { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "contiguousNeverWrittenWithFill", H5D_CONTIGUOUS, true, Written::nothing,
        { 2.5F, 2.5F, 2.5F, 2.5F, 2.5F, 2.5F, 2.5F, 2.5F } },
    { "contiguousHalfWritten", H5D_CONTIGUOUS, false, Written::firstHalf,
        { 1, 2, 3, 4, 0, 0, 0, 0 } },
    { "chunkedNeverWritten", H5D_CHUNKED, false, Written::nothing, { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "chunkedHalfWritten", H5D_CHUNKED, false, Written::firstHalf, { 1, 2, 3, 4, 0, 0, 0, 0 } },
    { "chunkedHalfWrittenWithFill", H5D_CHUNKED, true, Written::firstHalf,
        { 1, 2, 3, 4, 2.5F, 2.5F, 2.5F, 2.5F } },
    // Compact data is stored from the dataset's creation on, cleared, and
    // read as stored.
    { "compactWritten", H5D_COMPACT, false, Written::everything, { 1, 2, 3, 4, 5, 6, 7, 8 } },
    { "compactNeverWritten", H5D_COMPACT, false, Written::nothing, { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "compactNeverWrittenWithFill", H5D_COMPACT, true, Written::nothing,
        { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "compactHalfWritten", H5D_COMPACT, false, Written::firstHalf, { 1, 2, 3, 4, 0, 0, 0, 0 } },
};

/// Creates the dataset of `c` in `group`, filled "never" as the project
/// creates its datasets, and writes what it says.
void createUnstored(hid_t group, const UnstoredCase& c)
{
    const Handle space(H5Screate_simple(1, &elementCount, nullptr), H5Sclose);
    const Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    ASSERT_GE(H5Pset_fill_time(creation.get(), H5D_FILL_TIME_NEVER), 0);
    if (c.layout == H5D_CHUNKED) {
        const hsize_t chunk = elementCount / 2;
        ASSERT_GE(H5Pset_chunk(creation.get(), 1, &chunk), 0);
    } else {
        ASSERT_GE(H5Pset_layout(creation.get(), c.layout), 0);
    }
    if (c.withFillValue) {
        ASSERT_GE(H5Pset_fill_value(creation.get(), H5T_NATIVE_FLOAT, &fillValue), 0);
    }
    const Handle dataset(H5Dcreate2(group, c.name, H5T_NATIVE_FLOAT, space.get(), H5P_DEFAULT,
                             creation.get(), H5P_DEFAULT),
        H5Dclose);
    ASSERT_TRUE(dataset);
    const float values[elementCount] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    if (c.written == Written::everything) {
        ASSERT_GE(
            H5Dwrite(dataset.get(), H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values), 0);
    }
    if (c.written == Written::firstHalf) {
        const hsize_t start = 0;
        const hsize_t half = elementCount / 2;
        const Handle memory(H5Screate_simple(1, &half, nullptr), H5Sclose);
        ASSERT_GE(
            H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, &start, nullptr, &half, nullptr), 0);
        ASSERT_GE(H5Dwrite(dataset.get(), H5T_NATIVE_FLOAT, memory.get(), space.get(), H5P_DEFAULT,
                      values),
            0);
    }
}

/// Reads every case of `node` into buffers filled with NaN first, whole and
/// as every other of elements 2 to 6 into every other place.
void expectStoredOrFilled(const lumf::LumfBaseNode& node)
{
    for (const UnstoredCase& c : unstoredCases) {
        SCOPED_TRACE(c.name);
        std::vector<float> whole(elementCount, quietNan);
        EXPECT_TRUE(node.readFloatData(c.name, whole.data(), whole.size()))
            << lumf::getLastFailure();
        EXPECT_EQ(bitsOf(whole), bitsOf(c.expected));

        const std::uint64_t start = 2, count = 3, stride = 2;
        std::vector<float> spaced(6, quietNan);
        EXPECT_TRUE(node.readDataHyperslab(
            c.name, spaced.data(), H5T_NATIVE_FLOAT, &start, &count, &stride, 2))
            << lumf::getLastFailure();
        const std::vector<float> expected
            = { c.expected[2], quietNan, c.expected[4], quietNan, c.expected[6], quietNan };
        EXPECT_EQ(bitsOf(spaced), bitsOf(expected));
    }
}

// HDF5 leaves the buffer of a read as it was where a contiguous dataset was
// never written and its fill time is "never"; unwritten chunks and the
// unwritten part of a dataset read as the fill value or zeros too, in the
// session that made them and after.
TEST(UnstoredValues, NeverWrittenElementsReadAsTheirFillValueOrZero)
{
    ScratchFolder scratch;
    const auto path = scratch / "unstored.lumf";
    {
        LumfFile file(path.string(), true, false, false);
        ASSERT_TRUE(file.isOpen()) << lumf::getLastFailure();
        lumf::LumfBaseNode* node = file.getRootNode()->createChild("node", regularTypeKey, false);
        ASSERT_NE(node, nullptr);
        for (const UnstoredCase& c : unstoredCases)
            createUnstored(node->getGroupId(), c);
        SCOPED_TRACE("in the session that made them");
        expectStoredOrFilled(*node);
        ASSERT_TRUE(file.close()) << lumf::getLastFailure();
    }
    const LumfFile file(path.string(), false, true, false);
    ASSERT_TRUE(file.isOpen()) << lumf::getLastFailure();
    const lumf::LumfBaseNode* node = file.getNodeByPathIfOpen("node");
    ASSERT_NE(node, nullptr);
    SCOPED_TRACE("opened for reading");
    expectStoredOrFilled(*node);
}

// The renderer loads a material's textures through its resources: a texture
// never written reaches it as zeros, not as the memory its image was given.
TEST(UnstoredValues, ANeverWrittenTextureLoadsAsZeros)
{
    lumf::test::OperatorTestFile file;
    auto& texture = file.add<lumf::LumfDataNode>("Unwritten", lumf::LumfDataNode::staticTypeKey());
    // A texture of 16 x 16 texels of three channels, never written.
    const hsize_t shape[] = { 16, 16, 3 };
    {
        const Handle space(H5Screate_simple(3, shape, nullptr), H5Sclose);
        const Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
        H5Pset_layout(creation.get(), H5D_CONTIGUOUS);
        H5Pset_fill_time(creation.get(), H5D_FILL_TIME_NEVER);
        ASSERT_TRUE(Handle(H5Dcreate2(texture.getGroupId(), "Data", H5T_NATIVE_FLOAT, space.get(),
                               H5P_DEFAULT, creation.get(), H5P_DEFAULT),
            H5Dclose));
    }
    const std::string operatorPath
        = file.addOperator(file.addRepresentation("com.orvane.LambertDiffuseModel"), "Color",
                  { "Unwritten" })
              .getPath();
    file.reopen(true);
    const auto* op = dynamic_cast<const lumf::LumfResourceLookupOperatorNode*>(
        file.file().getNodeByPath(operatorPath));
    ASSERT_NE(op, nullptr);
    const lumf::resource::Resource resource(op);
    ASSERT_EQ(resource.components.size(), 1u);
    const auto& level = resource.components.front()->front();
    ASSERT_EQ(level.getElementCount(), shape[0] * shape[1] * shape[2]);
    const float* texels = level.getData();
    EXPECT_TRUE(std::all_of(texels, texels + level.getElementCount(),
        [](float texel) { return std::bit_cast<std::uint32_t>(texel) == 0; }))
        << "first texel " << texels[0];
}

/// The offset of the only occurrence of `pattern` in `bytes`; npos when it
/// occurs never or more than once.
std::size_t onlyOffsetOf(const std::string& bytes, const std::string& pattern)
{
    const std::size_t at = bytes.find(pattern);
    return at != std::string::npos && bytes.find(pattern, at + 1) == std::string::npos
        ? at
        : std::string::npos;
}

/// `value` as `size` little-endian bytes.
std::string littleEndianBytes(std::uint64_t value, std::size_t size)
{
    std::string bytes(size, '\0');
    lumf::test::storeNumber(bytes, 0, size, value);
    return bytes;
}

// HDF5 copies the references of variable-length texts out of a contiguous
// dataset by their count, whatever its storage holds: storage one byte short
// of 40 references of 16 bytes each made it read past its buffer. The read
// is refused with the sizes before HDF5 reads anything.
TEST(UnstoredValues, TextsWhoseStorageFallsShortAreRefusedUnread)
{
    ScratchFolder scratch;
    const auto path = scratch / "short-texts.lumf";
    constexpr std::size_t textCount = 40;
    std::uint64_t address = 0;
    std::uint64_t storageSize = 0;
    {
        const Handle file = lumf::test::createVersion100File(path);
        ASSERT_TRUE(file);
        const Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
        H5Tset_size(type.get(), H5T_VARIABLE);
        const hsize_t count = textCount;
        const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
        const Handle dataset(H5Dcreate2(file.get(), "Names", type.get(), space.get(), H5P_DEFAULT,
                                 H5P_DEFAULT, H5P_DEFAULT),
            H5Dclose);
        std::vector<const char*> texts(textCount, "text");
        ASSERT_GE(
            H5Dwrite(dataset.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, texts.data()), 0);
        address = H5Dget_offset(dataset.get());
        storageSize = H5Dget_storage_size(dataset.get());
    }
    ASSERT_EQ(storageSize, textCount * 16);
    // The contiguous layout message: version 3, class 1, address, size.
    std::string bytes = fileBytes(path);
    const std::size_t layout = onlyOffsetOf(bytes,
        std::string("\x03\x01", 2) + littleEndianBytes(address, 8)
            + littleEndianBytes(storageSize, 8));
    ASSERT_NE(layout, std::string::npos);
    lumf::test::storeNumber(bytes, layout + 10, 8, storageSize - 1);
    writeFileBytes(path, bytes);

    const ChildEnd end = endOfChild(scratch / "short-texts.stderr", [&] {
        const LumfFile fromPath(path.string(), false, true, false);
        const LumfFile fromMemory(bytes.data(), bytes.size(), false);
        bool refused = true;
        for (const LumfFile* file : { &fromPath, &fromMemory }) {
            std::vector<std::string> texts;
            const bool read
                = file->isOpen() && file->getRootNode()->readStringListData("Names", texts);
            const std::string reason = lumf::getLastFailure();
            if (read
                || reason.rfind(
                       "Dataset stores 639 bytes, the references of its 40 texts take 640", 0)
                    != 0) {
                std::fprintf(stderr, "not refused as expected (%s): %s\n",
                    read ? "read" : "refused", reason.c_str());
                refused = false;
            }
        }
        return refused ? 0 : 1;
    });
    EXPECT_EQ(end.report, 0) << end.printed;
    EXPECT_EQ(end.printed.find("Sanitizer"), std::string::npos) << end.printed;
}

/// How often HDF5 set up the conversion of the test's opaque types.
int conversionsSetUp = 0;

constexpr char storedTag[] = "lumf test: huge stored element";
constexpr char memoryTag[] = "lumf test: memory element";

/// True when `type` is opaque with the tag `tag`.
bool hasTag(hid_t type, const char* tag)
{
    char* own = H5Tget_tag(type);
    const bool same = own && std::strcmp(own, tag) == 0;
    H5free_memory(own);
    return same;
}

/// A conversion between the test's opaque types that counts its set-ups,
/// the first step of any read HDF5 makes; it takes no other pair.
herr_t countSetUps(
    hid_t source, hid_t target, H5T_cdata_t* data, size_t, size_t, size_t, void*, void*, hid_t)
{
    if (data->command != H5T_CONV_INIT)
        return 0;
    if (!hasTag(source, storedTag) || !hasTag(target, memoryTag))
        return -1;
    ++conversionsSetUp;
    return 0;
}

// A read of no elements is done before HDF5 is asked: HDF5 would set up its
// conversion with buffers of the elements' size, whatever their number
// (elements larger than the file are refused at the dataset's opening). The
// conversion of the dataset's type counts its set-ups.
TEST(UnstoredValues, ReadsOfNoElementsDoNotReachHdf5)
{
    ScratchFolder scratch;
    const auto path = scratch / "empty.lumf";
    const Handle stored(H5Tcreate(H5T_OPAQUE, 256), H5Tclose);
    const Handle memory(H5Tcreate(H5T_OPAQUE, 4), H5Tclose);
    ASSERT_GE(H5Tset_tag(stored.get(), storedTag), 0);
    ASSERT_GE(H5Tset_tag(memory.get(), memoryTag), 0);
    {
        const Handle file = lumf::test::createVersion100File(path);
        ASSERT_TRUE(file);
        const hsize_t none = 0;
        const Handle space(H5Screate_simple(1, &none, nullptr), H5Sclose);
        ASSERT_TRUE(Handle(H5Dcreate2(file.get(), "Empty", stored.get(), space.get(), H5P_DEFAULT,
                               H5P_DEFAULT, H5P_DEFAULT),
            H5Dclose));
        const Handle text(H5Tcopy(H5T_C_S1), H5Tclose);
        H5Tset_size(text.get(), H5T_VARIABLE);
        ASSERT_TRUE(Handle(H5Dcreate2(file.get(), "NoTexts", text.get(), space.get(), H5P_DEFAULT,
                               H5P_DEFAULT, H5P_DEFAULT),
            H5Dclose));
    }
    const LumfFile file(path.string(), false, true, false);
    ASSERT_TRUE(file.isOpen()) << lumf::getLastFailure();
    const lumf::LumfBaseNode& root = *file.getRootNode();
    ASSERT_GE(H5Tregister(H5T_PERS_SOFT, "lumf test: count set-ups", stored.get(), memory.get(),
                  &countSetUps),
        0);
    conversionsSetUp = 0;
    unsigned char untouched[4] = { 0xA5, 0xA5, 0xA5, 0xA5 };
    EXPECT_TRUE(root.readData("Empty", untouched, 0, memory.get())) << lumf::getLastFailure();
    const std::uint64_t start = 0, count = 0;
    EXPECT_TRUE(
        root.readDataHyperslab("Empty", untouched, memory.get(), &start, &count, nullptr, 1))
        << lumf::getLastFailure();
    EXPECT_EQ(conversionsSetUp, 0);
    EXPECT_EQ(
        std::vector<unsigned char>(untouched, untouched + 4), std::vector<unsigned char>(4, 0xA5));
    H5Tunregister(
        H5T_PERS_SOFT, "lumf test: count set-ups", stored.get(), memory.get(), &countSetUps);
    // A list of no texts is a list, read as such.
    std::vector<std::string> texts { "kept?" };
    EXPECT_TRUE(root.readStringListData("NoTexts", texts)) << lumf::getLastFailure();
    EXPECT_TRUE(texts.empty());
}

/// A dataset of 4 floats with a fill value of its own, found by it.
struct FilledDataset {
    const char* name;
    H5D_layout_t layout;
    bool written;
    float fill;
};

const FilledDataset filledDatasets[] = {
    { "compact", H5D_COMPACT, true, 1234.5F },
    { "contiguous", H5D_CONTIGUOUS, true, 2345.5F },
    { "unwritten", H5D_CONTIGUOUS, false, 3456.5F },
    { "chunked", H5D_CHUNKED, true, 4567.5F },
};

/// Writes the material file `path` holding `filledDatasets` at its root, in
/// HDF5's newest format when `newest`, else its earliest.
void writeFilledDatasets(const std::filesystem::path& path, bool newest)
{
    const Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (newest) {
        ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST), 0);
    }
    const Handle file = lumf::test::createVersion100File(path, access.get());
    ASSERT_TRUE(file);
    const hsize_t count = 4;
    const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
    for (const FilledDataset& d : filledDatasets) {
        const Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
        if (d.layout == H5D_CHUNKED) {
            const hsize_t chunk = 2;
            H5Pset_chunk(creation.get(), 1, &chunk);
        } else {
            H5Pset_layout(creation.get(), d.layout);
        }
        H5Pset_fill_time(creation.get(), H5D_FILL_TIME_NEVER);
        H5Pset_fill_value(creation.get(), H5T_NATIVE_FLOAT, &d.fill);
        const Handle dataset(H5Dcreate2(file.get(), d.name, H5T_NATIVE_FLOAT, space.get(),
                                 H5P_DEFAULT, creation.get(), H5P_DEFAULT),
            H5Dclose);
        ASSERT_TRUE(dataset);
        const float values[] = { 1, 2, 3, 4 };
        if (d.written) {
            ASSERT_GE(
                H5Dwrite(dataset.get(), H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values),
                0);
        }
    }
}

/// Where the fill-value message of the newer kind holding `fill` starts in
/// `bytes`, and its size: version 2 (alloc and fill time, "defined", size,
/// value) or version 3 (flags, size, value). Size 0 when there is none.
std::pair<std::size_t, std::size_t> fillMessageOf(const std::string& bytes, float fill)
{
    const std::string value
        = littleEndianBytes(4, 4) + littleEndianBytes(std::bit_cast<std::uint32_t>(fill), 4);
    for (std::size_t at = bytes.find(value); at != std::string::npos;
         at = bytes.find(value, at + 1)) {
        if (at >= 4 && bytes[at - 4] == 2 && bytes[at - 1] == 1)
            return { at - 4, 12 };
        if (at >= 2 && bytes[at - 2] == 3)
            return { at - 2, 10 };
    }
    return { 0, 0 };
}

/// How a read of one damaged file went: read, or refused with the reason
/// it kept (empty: silently).
struct ReadEnd {
    bool read = false;
    std::string reason;
};

/// Reads the dataset `dataset` of the file image `image` through the node
/// API, as floats.
ReadEnd readDamaged(const std::string& image, const char* dataset)
{
    try {
        const LumfFile file(image.data(), image.size(), false);
        std::vector<float> values(4, quietNan);
        if (file.isOpen()
            && file.getRootNode()->readFloatData(dataset, values.data(), values.size()))
            return { true, {} };
        return { false, lumf::getLastFailure() };
    } catch (const std::exception& error) {
        return { false, error.what() };
    }
}

// A campaign of fill-value messages changed byte by byte, in both header
// formats, where many datasets are refused as they are opened (by the check
// of their messages, or by HDF5: "fill size exceeds buffer size"): every
// read that fails tells why through getLastFailure, and none reaches a
// sanitizer.
TEST(UnstoredValues, EveryRefusedReadOfADamagedFillValueSaysWhy)
{
    ScratchFolder scratch;
    struct Image {
        std::string bytes;
        bool newest;
    };
    std::vector<Image> images;
    for (const bool newest : { false, true }) {
        const auto path = scratch / (newest ? "newest.lumf" : "earliest.lumf");
        writeFilledDatasets(path, newest);
        images.push_back({ fileBytes(path), newest });
        for (const FilledDataset& d : filledDatasets)
            ASSERT_NE(fillMessageOf(images.back().bytes, d.fill).second, 0u) << d.name;
    }
    std::vector<std::uint64_t> headers;
    for (const FilledDataset& d : filledDatasets)
        headers.push_back(lumf::test::headerAddress(scratch / "newest.lumf", d.name));
    const ChildEnd end = endOfChild(scratch / "campaign.stderr", [&] {
        int counts[3] = {};
        for (const Image& image : images)
            for (std::size_t index = 0; index < std::size(filledDatasets); ++index) {
                const FilledDataset& d = filledDatasets[index];
                const auto [start, size] = fillMessageOf(image.bytes, d.fill);
                for (std::size_t at = start; at < start + size; ++at)
                    for (const unsigned char value : { 0x00, 0xFF, 0x7F }) {
                        if (static_cast<unsigned char>(image.bytes[at]) == value)
                            continue;
                        std::string damaged = image.bytes;
                        damaged[at] = static_cast<char>(value);
                        if (image.newest)
                            lumf::test::resealHeader(damaged, headers[index]);
                        const ReadEnd read = readDamaged(damaged, d.name);
                        const bool silent = !read.read && read.reason.empty();
                        ++counts[read.read ? 0 : silent ? 2 : 1];
                        if (silent)
                            std::fprintf(stderr, "%s format, %s, byte %zu = %u: refused silently\n",
                                image.newest ? "newest" : "earliest", d.name, at - start,
                                unsigned(value));
                    }
            }
        std::fprintf(stderr, "%d read, %d refused with a reason, %d silently\n", counts[0],
            counts[1], counts[2]);
        return lumf::test::reportAfterShutdown(counts[1] > 0 && counts[2] == 0);
    });
    EXPECT_EQ(end.report, 0) << end.printed;
    EXPECT_EQ(end.printed.find("Sanitizer"), std::string::npos) << end.printed;
}

/// Writes the material file `path` whose node "node" holds datasets that
/// the readers below refuse for what they hold or how they keep it.
void writeRefusedDatasets(const std::filesystem::path& path)
{
    LumfFile file(path.string(), true, false, false);
    ASSERT_TRUE(file.isOpen()) << lumf::getLastFailure();
    lumf::LumfBaseNode* node = file.getRootNode()->createChild("node", regularTypeKey, false);
    ASSERT_NE(node, nullptr);
    const float values[] = { 1, 2, 3, 4 };
    const std::uint64_t four[] = { 4 };
    const std::uint64_t twoByTwo[] = { 2, 2 };
    ASSERT_TRUE(node->writeData("Floats", values, H5T_NATIVE_FLOAT, sizeof(float), 1, four));
    ASSERT_TRUE(node->writeData("Matrix", values, H5T_NATIVE_FLOAT, sizeof(float), 2, twoByTwo));
    ASSERT_TRUE(node->writeStringListData("Names", { "one", "two" }));
    ASSERT_TRUE(node->writeNarrowStringData("Text", "text"));
    ASSERT_TRUE(node->writeNarrowStringData("Stamp", "yesterday"));
    ASSERT_TRUE(node->setDataType("Stamp", lumf::DataType(lumf::DataType::timestamp)));
    const hsize_t count = 4;
    const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
    const Handle external(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    ASSERT_GE(H5Pset_external(external.get(), "elsewhere.raw", 0, sizeof values), 0);
    ASSERT_TRUE(Handle(H5Dcreate2(node->getGroupId(), "External", H5T_NATIVE_FLOAT, space.get(),
                           H5P_DEFAULT, external.get(), H5P_DEFAULT),
        H5Dclose));
    const Handle chunked(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    const hsize_t chunk = 2;
    ASSERT_GE(H5Pset_chunk(chunked.get(), 1, &chunk), 0);
    const Handle dataset(H5Dcreate2(node->getGroupId(), "Chunked", H5T_NATIVE_FLOAT, space.get(),
                             H5P_DEFAULT, chunked.get(), H5P_DEFAULT),
        H5Dclose);
    ASSERT_GE(H5Dwrite(dataset.get(), H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values), 0);
}

// A read the node refuses, for what the dataset holds or how the file keeps
// it, says why, naming the dataset; an absent dataset is no failure of the
// file and keeps none.
TEST(UnstoredValues, ARefusedReadOfANodeSaysWhy)
{
    ScratchFolder scratch;
    const auto path = scratch / "refused.lumf";
    writeRefusedDatasets(path);
    const LumfFile file(path.string(), false, true, false);
    ASSERT_TRUE(file.isOpen()) << lumf::getLastFailure();
    const lumf::LumfBaseNode& node = *file.getNodeByPathIfOpen("node");
    struct Refusal {
        const char* read;
        std::function<bool()> refused;
        std::string reason;
    };
    std::vector<float> floats(8, quietNan);
    std::vector<std::int32_t> integers;
    std::string text;
    lumf::StoredString stored;
    lumf::Timestamp instant;
    const std::uint64_t start = 3, two = 2;
    const Refusal refusals[] = {
        { "fewer floats than stored",
            [&] { return node.readFloatData("Floats", floats.data(), 3); },
            "Dataset holds 4 elements, the read asks for 3" },
        { "texts as floats", [&] { return node.readFloatData("Names", floats.data(), 2); },
            "Dataset's datatype cannot be converted into the type asked for" },
        { "a matrix as a list", [&] { return node.readIntVector("Matrix", integers); },
            "Dataset has 2 axes, a list 1" },
        { "floats as a text", [&] { return node.tryReadStringData("Floats", text); },
            "Dataset holds no texts" },
        { "a list as one text", [&] { return node.readStoredStringData("Names", stored); },
            "Dataset holds 2 texts, not the single one asked for" },
        { "an unmarked text as a time", [&] { return node.readTimestamp("Text", instant); },
            "Dataset is not marked as a time" },
        { "a time that is none", [&] { return node.readTimestamp("Stamp", instant); },
            "Dataset's text is no time of the form YYYY-MM-DDTHH:MM:SSZ" },
        { "data kept in another file",
            [&] { return node.readFloatData("External", floats.data(), 4); },
            "Damaged dataset: an external file list" },
        { "past the end",
            [&] {
                return node.readDataHyperslab(
                    "Floats", floats.data(), H5T_NATIVE_FLOAT, &start, &two, nullptr, 1);
            },
            "Selection reaches past the dataset's extents" },
        { "past the end of chunks",
            [&] {
                return node.readDataHyperslab(
                    "Chunked", floats.data(), H5T_NATIVE_FLOAT, &start, &two, nullptr, 1);
            },
            "Selection reaches past the dataset's extents" },
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.read);
        EXPECT_FALSE(refusal.refused());
        const std::string reason = lumf::getLastFailure();
        EXPECT_EQ(reason.rfind(refusal.reason, 0), 0u) << reason;
        EXPECT_NE(reason.find("/node/"), std::string::npos) << reason;
        // The next read that is refused for nothing but its absence keeps
        // no reason of its own.
        EXPECT_FALSE(node.readFloatData("Absent", floats.data(), 1));
        EXPECT_EQ(lumf::getLastFailure(), reason);
    }
}

} // namespace
