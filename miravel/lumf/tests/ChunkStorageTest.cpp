#include <lumf/LumfFile.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <hdf5.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Datasets stored in chunks as h5py stores them again, from
// tests/fixtures/make_chunked_fixtures.py.

namespace lumf {
namespace {

const char* const filterForms[] = { "plain", "deflate", "shuffle-deflate" };
const std::string texturePath = "com.orvane.Resources/texture";

std::unique_ptr<LumfFile> openChunked(const std::string& name)
{
    return std::make_unique<LumfFile>(
        std::filesystem::path(LUMF_CHUNKED_FIXTURES) / name, false, true, false);
}

const LumfDataNode* textureOf(const LumfFile& file)
{
    return dynamic_cast<const LumfDataNode*>(file.getNodeByPath(texturePath));
}

/// The texture's values as the fixture writes them: 10 x 7 x 3 floats.
float textureValue(std::uint64_t row, std::uint64_t column, std::uint64_t channel)
{
    return float((row * 7 + column) * 3 + channel) * 0.25f - 3.0f;
}

std::vector<float> floatsOf(const LumfBaseNode& node, const std::string& name)
{
    std::vector<float> values(node.getDataSize(name));
    if (values.empty() || !node.readFloatData(name, values.data(), values.size()))
        return {};
    return values;
}

TEST(ChunkStorage, EveryFilterFormReadsTheValuesWritten)
{
    for (const char* form : filterForms) {
        SCOPED_TRACE(form);
        const std::unique_ptr<LumfFile> file
            = openChunked(std::string("restored-") + form + ".lumf");
        ASSERT_TRUE(file->isOpen());
        const LumfDataNode* texture = textureOf(*file);
        ASSERT_NE(texture, nullptr);

        // Chunks of 4 x 3 x 2 leave partial ones along every edge.
        std::vector<float> expected;
        for (std::uint64_t row = 0; row < 10; ++row)
            for (std::uint64_t column = 0; column < 7; ++column)
                for (std::uint64_t channel = 0; channel < 3; ++channel)
                    expected.push_back(textureValue(row, column, channel));
        EXPECT_EQ(floatsOf(*texture, "Data"), expected);
        MIRAVEL::utils::Texture<float> image;
        ASSERT_TRUE(texture->readTexture(image, 0, false));
        EXPECT_EQ(image.getElementCount(), expected.size());

        // Rows 1, 3, 5, 7 by columns 0, 3, 6 by channels 1, 2, every
        // other place of memory.
        const std::uint64_t start[] = { 1, 0, 1 }, count[] = { 4, 3, 2 }, stride[] = { 2, 3, 1 };
        std::vector<float> strided(2 * 4 * 3 * 2, 99.0f), expectedStrided = strided;
        std::size_t at = 0;
        for (std::uint64_t row = 1; row < 9; row += 2)
            for (std::uint64_t column = 0; column < 7; column += 3)
                for (std::uint64_t channel = 1; channel < 3; ++channel, at += 2)
                    expectedStrided[at] = textureValue(row, column, channel);
        ASSERT_TRUE(texture->readDataHyperslab(
            "Data", strided.data(), H5T_NATIVE_FLOAT, start, count, stride, 2));
        EXPECT_EQ(strided, expectedStrided);

        // Stored as float64 and as uint16, read as float.
        std::vector<float> wide;
        for (int index = 0; index < 30; ++index)
            wide.push_back(float(-1.0 + 2.0 * index / 29.0));
        EXPECT_EQ(floatsOf(*texture, "Wide"), wide);
        std::vector<float> counts;
        for (int index = 0; index < 40; ++index)
            counts.push_back(float(index * 1500));
        EXPECT_EQ(floatsOf(*texture, "Counts"), counts);

        // Of 9 x 8 in chunks of 3 x 3, two blocks are written; the rest
        // is the fill value.
        std::vector<float> sparse(72, -7.5f);
        for (int row = 3; row < 6; ++row)
            for (int column = 0; column < 3; ++column)
                sparse[std::size_t(row * 8 + column)] = float((row - 3) * 3 + column + 1);
        for (int row = 6; row < 9; ++row)
            for (int column = 6; column < 8; ++column)
                sparse[std::size_t(row * 8 + column)] = 20.0f;
        EXPECT_EQ(floatsOf(*texture, "Sparse"), sparse);

        std::string label;
        EXPECT_TRUE(texture->tryReadStringData("Label", label));
        EXPECT_EQ(label, "chunked label");
        std::vector<std::string> names;
        EXPECT_TRUE(texture->readStringListData("Names", names));
        EXPECT_EQ(names, (std::vector<std::string> { "alpha", "beta", "gamma" }));
        DataTable table;
        EXPECT_TRUE(texture->readDataset("Table", table));
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(*table["weight"].as<float>(), (std::vector<float> { 1.5f, 2.5f, 3.5f }));
        EXPECT_EQ(*table["count"].as<std::int32_t>(), (std::vector<std::int32_t> { 7, 8, 9 }));
        EXPECT_EQ(
            *table["name"].as<std::string>(), (std::vector<std::string> { "one", "two", "three" }));

        const LumfMaterialNode* material = file->getMaterial("m");
        ASSERT_NE(material, nullptr);
        const LumfRepresentationNode* preferred = material->getPreferredRepresentation();
        ASSERT_NE(preferred, nullptr);
        EXPECT_EQ(preferred->getVersion(), (LumfVersion { 1, 1, 0 }));
    }
}

TEST(ChunkStorage, ChunksThatDoNotHoldTheirDeclaredBytesAreRefused)
{
    // A type and chunk element size raised together from 4 to 8 bytes, or a
    // chunk extent doubled: HDF5 would copy the declared chunk out of the
    // smaller one.
    for (const char* form : filterForms) {
        for (const std::string damage : { "raised-texture-element", "raised-texture-chunk" }) {
            SCOPED_TRACE(damage + "-" + form);
            const std::unique_ptr<LumfFile> file = openChunked(damage + "-" + form + ".lumf");
            ASSERT_TRUE(file->isOpen());
            const LumfDataNode* texture = textureOf(*file);
            ASSERT_NE(texture, nullptr);
            MIRAVEL::utils::Texture<float> image;
            EXPECT_FALSE(texture->readTexture(image, 0, false));
            EXPECT_EQ(floatsOf(*texture, "Data"), std::vector<float>());
            const std::uint64_t start[] = { 0, 0, 0 }, count[] = { 1, 1, 1 };
            float value = 0;
            EXPECT_FALSE(texture->readDataHyperslab(
                "Data", &value, H5T_NATIVE_FLOAT, start, count, nullptr, 1));
            // What the damage leaves alone still reads.
            EXPECT_EQ(floatsOf(*texture, "Counts").size(), 40u);
        }
        for (const std::string damage : { "raised-version-element", "raised-version-chunk" }) {
            SCOPED_TRACE(damage + "-" + form);
            const std::unique_ptr<LumfFile> file = openChunked(damage + "-" + form + ".lumf");
            ASSERT_TRUE(file->isOpen());
            const LumfMaterialNode* material = file->getMaterial("m");
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(material->getPreferredRepresentation(), nullptr);
        }
    }
}

/// The stored texts of the list `name`; nothing when it cannot be read.
std::optional<std::vector<std::string>> storedTextsOf(
    const LumfBaseNode& node, const std::string& name)
{
    StoredStringList list;
    if (!node.readStoredStringListData(name, list))
        return std::nullopt;
    EXPECT_TRUE(list.isUtf8);
    return list.texts;
}

const std::vector<std::string> writtenNames = { "alpha", "beta", "gamma" };
/// Around the 16 bytes of a stored reference, in UTF-8; the third and
/// fourth lie in a chunk never written.
const std::vector<std::string> writtenNotes = { "",
    "gr\xc3\xbc"
    "n \xc3\xbc"
    "ber \xc3\x96"
    "l",
    "", "", "a text longer than its sixteen-byte reference", "x" };

TEST(ChunkStorage, TextListsReadTheirTextsWhateverTheLayoutDeclares)
{
    // The layout of the texts' stored references alone declaring 8 bytes
    // an element, not 16: HDF5 sized its buffer for an unfiltered chunk by
    // it and read the stored chunk past its end.
    for (const char* form : filterForms) {
        for (const std::string stored : { "restored-", "lowered-names-layout-element-" }) {
            SCOPED_TRACE(stored + form);
            const std::unique_ptr<LumfFile> file = openChunked(stored + form + ".lumf");
            ASSERT_TRUE(file->isOpen());
            const LumfDataNode* texture = textureOf(*file);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(storedTextsOf(*texture, "Names"), writtenNames);
            EXPECT_EQ(storedTextsOf(*texture, "Notes"), writtenNotes);
        }
    }
}

TEST(ChunkStorage, TextListsWhoseHeapDoesNotHoldTheirTextsAreRefused)
{
    for (const std::string damage : { "index-past-heap", "length-shorter-than-text" }) {
        SCOPED_TRACE(damage);
        const std::unique_ptr<LumfFile> file = openChunked("names-" + damage + ".lumf");
        ASSERT_TRUE(file->isOpen());
        const LumfDataNode* texture = textureOf(*file);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(storedTextsOf(*texture, "Names"), std::nullopt);
        // The other list of the same heap collection is left whole.
        EXPECT_EQ(storedTextsOf(*texture, "Notes"), writtenNotes);
    }
}

TEST(ChunkStorage, FiltersAreUndoneAsEachChunkRecordsThemOrRefused)
{
    const std::unique_ptr<LumfFile> file = openChunked("filter-forms.lumf");
    ASSERT_TRUE(file->isOpen());
    const LumfBaseNode* node = file->getNodeByPath("node");
    ASSERT_NE(node, nullptr);
    // The second chunk skipped deflate but not shuffle.
    EXPECT_EQ(floatsOf(*node, "Masked"), (std::vector<float> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    // Checksums and scaling whose output we cannot check.
    EXPECT_EQ(floatsOf(*node, "Checksummed"), std::vector<float>());
    EXPECT_EQ(floatsOf(*node, "Scaled"), std::vector<float>());
}

TEST(ChunkStorage, FewWrittenChunksOfManyDeclaredCostWhatIsWritten)
{
    // 1,024 x 1,024 one-pixel chunks of which 900 or 3,000 are written; a
    // read through every declared chunk took minutes and gigabytes.
    const auto begin = std::chrono::steady_clock::now();
    for (const int written : { 900, 3000 }) {
        SCOPED_TRACE(written);
        const std::unique_ptr<LumfFile> file
            = openChunked("one-pixel-chunks-" + std::to_string(written) + ".lumf");
        const auto* texture = dynamic_cast<const LumfDataNode*>(file->getNodeByPath("texture"));
        ASSERT_NE(texture, nullptr);
        MIRAVEL::utils::Texture<float> image;
        ASSERT_TRUE(texture->readTexture(image, 0, false));
        ASSERT_EQ(image.getElementCount(), 1024u * 1024u * 3u);
        const float* values = image.getData();
        // Pixel (row, column) of the written rows of 100 holds 1 + row * 100
        // + column; the others the fill value 0.
        const std::uint64_t lastRow = std::uint64_t(written / 100 - 1);
        EXPECT_EQ(values[0], 1.0f);
        EXPECT_EQ(values[(lastRow * 1024 + 99) * 3 + 2], float(written));
        EXPECT_EQ(values[(lastRow * 1024 + 100) * 3], 0.0f);
        EXPECT_EQ(values[image.getElementCount() - 1], 0.0f);
    }
    {
        const std::unique_ptr<LumfFile> file = openChunked("version-chunks-of-one.lumf");
        const LumfBaseNode* node = file->getNodeByPath("node");
        ASSERT_NE(node, nullptr);
        std::vector<std::int32_t> version;
        ASSERT_TRUE(node->readIntVector("Version", version));
        ASSERT_EQ(version.size(), std::size_t(1) << 20);
        EXPECT_EQ(version[999], 999);
        EXPECT_EQ(version[1000], 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
}

} // namespace
} // namespace lumf
