#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>

#include <miravel/utils/Texture.h>

#include "LumfLogCapture.h"
#include "TestTools.h"
#include "hdf5/ChunkTree.h"
#include "hdf5/ChunkedRead.h"
#include "hdf5/Hdf5Support.h"
#include "hdf5/Lookup3Hash.h"
#include "hdf5/NewerChunkIndex.h"
#include "hdf5/StoredFile.h"
#include "hdf5/WrittenFiles.h"

#include <gtest/gtest.h>

#include <hdf5.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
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
    // A Fletcher-32 checksum before, between or after the other filters,
    // and one stored in the byte order of HDF5 before 1.6.3.
    const std::vector<float> written { 0, 1, 2, 3, 4, 5, 6, 7 };
    for (const char* name :
        { "Checksummed", "ChecksumFirst", "ChecksumBetween", "ChecksumLast", "ChecksumSwapped" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(floatsOf(*node, name), written);
    }
}

TEST(ChunkStorage, RefusedChunksSayWhyWithTheDatasetNamed)
{
    const std::unique_ptr<LumfFile> file = openChunked("filter-forms.lumf");
    ASSERT_TRUE(file->isOpen());
    const LumfBaseNode* node = file->getNodeByPath("node");
    ASSERT_NE(node, nullptr);
    const struct {
        const char* dataset;
        std::string reason;
    } cases[] = {
        { "ChecksumWrong", "Chunk fails its Fletcher-32 checksum" },
        { "ChecksumWrongDeflated", "Chunk fails its Fletcher-32 checksum" },
        { "Scaled", "Dataset uses the filter \"scaleoffset\", which cannot be read" },
        // Written where h5py has it.
        { "Lzf", "Dataset uses the filter \"lzf\", which cannot be read" },
    };
    for (const auto& [dataset, reason] : cases) {
        SCOPED_TRACE(dataset);
        if (node->getDataSize(dataset) == 0)
            continue;
        const std::string expected = reason + " (object \"/node/" + dataset + "\" in file \"";
        LumfLogCapture log;
        EXPECT_EQ(floatsOf(*node, dataset), std::vector<float>());
        EXPECT_EQ(getLastFailure().rfind(expected, 0), 0u) << getLastFailure();
        const std::vector<std::wstring> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::wstring(reason.begin(), reason.end())), std::wstring::npos);
    }
}

TEST(ChunkStorage, ARefusedTextureSaysWhy)
{
    const std::unique_ptr<LumfFile> file = openChunked("filter-forms.lumf");
    ASSERT_TRUE(file->isOpen());
    const auto* texture = dynamic_cast<const LumfDataNode*>(file->getNodeByPath("texture"));
    ASSERT_NE(texture, nullptr);
    MIRAVEL::utils::Texture<float> image;
    EXPECT_FALSE(texture->readTexture(image, 0, false));
    EXPECT_EQ(getLastFailure().rfind("texture data: \"Data\" could not be read as floats: Chunk "
                                     "fails its Fletcher-32 checksum (object \"/texture/Data\"",
                  0),
        0u)
        << getLastFailure();
}

/// The values h5py wrote to each dataset of 65,536 one-element chunks.
std::vector<std::int32_t> manyChunkValues()
{
    std::vector<std::int32_t> values(std::size_t(1) << 16);
    for (std::size_t index = 0; index < values.size(); ++index)
        values[index] = std::int32_t(index * 3 + 1);
    return values;
}

/// `name` of `file` (a path from the root) read whole as 32-bit integers;
/// nothing when it fails.
std::optional<std::vector<std::int32_t>> readIntegers(hid_t file, const char* name)
{
    const hdf5::ObjectPlace place
        = hdf5::ObjectPlace { "/", "?" }.below(name[0] == '/' ? name + 1 : name);
    const hdf5::Handle dataset(H5Dopen2(file, name, H5P_DEFAULT), H5Dclose);
    const hdf5::Handle space(dataset ? H5Dget_space(dataset.get()) : -1, H5Sclose);
    if (!space)
        return std::nullopt;
    std::vector<std::int32_t> values(std::size_t(H5Sget_simple_extent_npoints(space.get())));
    if (!hdf5::readWholeDataset(dataset.get(), place, H5T_NATIVE_INT32, values.data()))
        return std::nullopt;
    return values;
}

TEST(ChunkStorage, ManyWrittenChunksReadInTimeInEveryIndexKind)
{
    // HDF5 1.10 walks its whole chunk index to find one chunk by place: a
    // read by such lookups took minutes here.
    const hdf5::Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_EARLIEST, H5F_LIBVER_LATEST), 0);
    const std::vector<std::int32_t> written = manyChunkValues();
    const auto begin = std::chrono::steady_clock::now();
    const struct {
        const char* file;
        std::vector<const char*> datasets;
    } files[] = {
        { "many-chunks-earliest.h5", { "tree", "tree-deflate", "tree-square" } },
        { "many-chunks-latest.h5",
            { "fixed", "fixed-deflate", "extensible", "extensible-deflate", "btree2",
                "btree2-deflate", "implicit" } },
    };
    for (const auto& [name, datasets] : files) {
        const std::string path = (std::filesystem::path(LUMF_CHUNKED_FIXTURES) / name).string();
        const hdf5::Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get()), H5Fclose);
        ASSERT_TRUE(file) << name;
        for (const char* dataset : datasets) {
            SCOPED_TRACE(dataset);
            EXPECT_EQ(readIntegers(file.get(), dataset), written);
        }
        if (std::string(name) == "many-chunks-latest.h5") {
            const std::vector<std::int32_t> first(written.begin(), written.begin() + 1000);
            EXPECT_EQ(readIntegers(file.get(), "single"), first);
            // Chunks HDF5's lookup finds unwritten keep the fill value -1.
            std::vector<std::int32_t> gaps = written;
            for (std::size_t index = 1; index < gaps.size(); index += 2)
                gaps[index] = -1;
            for (const char* dataset : { "fixed-gaps", "extensible-gaps", "btree2-gaps" }) {
                SCOPED_TRACE(dataset);
                EXPECT_EQ(readIntegers(file.get(), dataset), gaps);
            }
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
}

/// The bytes of the file at `path`.
std::string bytesOf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ChunkStorage, ManyWrittenChunksReadInAFileOpenForWriting)
{
    // A change opens the file for writing. HDF5 1.10's lookups by place,
    // each a walk of the whole index, read such a file alone, so 65,536
    // written one-pixel chunks were refused as too much work.
    const MIRAVEL::utils::test::ScratchFolder folder;
    const std::filesystem::path original
        = std::filesystem::path(LUMF_CHUNKED_FIXTURES) / "written-pixel-chunks.lumf";
    const std::filesystem::path path = folder / "written-pixel-chunks.lumf";
    std::filesystem::copy_file(original, path);
    const auto begin = std::chrono::steady_clock::now();
    {
        LumfFile file(path, false, false, false);
        ASSERT_TRUE(file.isOpen());
        ASSERT_FALSE(file.isReadOnly());
        const LumfDataNode* texture
            = dynamic_cast<const LumfDataNode*>(file.getNodeByPath("texture"));
        ASSERT_NE(texture, nullptr);
        const std::vector<float> values = floatsOf(*texture, "Data");
        ASSERT_EQ(values.size(), std::size_t(1) << 16) << getLastFailure();
        std::size_t mismatches = 0;
        for (std::size_t index = 0; index < values.size(); ++index)
            mismatches += values[index] != float(index + 1);
        EXPECT_EQ(mismatches, 0u);
        MIRAVEL::utils::Texture<float> image;
        ASSERT_TRUE(texture->readTexture(image, 0, false)) << getLastFailure();
        EXPECT_EQ(image.getElementCount(), values.size());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
    // What a read writes out is what the change already stored: a file
    // that was only read keeps its bytes.
    EXPECT_TRUE(bytesOf(path) == bytesOf(original));
}

TEST(ChunkStorage, ChunksWrittenInThisSessionReadBeforeTheFileCloses)
{
    // The chunk index is read from the file's bytes, which lag behind what
    // HDF5 holds of this session's writes until it writes them out: chunks
    // added to a stored index, a new dataset, chunks rewritten in place.
    for (const char* form : filterForms) {
        SCOPED_TRACE(form);
        const MIRAVEL::utils::test::ScratchFolder folder;
        const std::string name = std::string("restored-") + form + ".lumf";
        const std::filesystem::path path = folder / name;
        std::filesystem::copy_file(std::filesystem::path(LUMF_CHUNKED_FIXTURES) / name, path);
        LumfFile file(path, false, false, false);
        ASSERT_TRUE(file.isOpen()) << getLastFailure();
        LumfBaseNode* texture = file.getNodeByPath(texturePath);
        ASSERT_NE(texture, nullptr);

        // 2 of the 9 chunks of "Sparse" are stored; all are written now.
        const std::uint64_t sparseDims[] = { 9, 8 };
        std::vector<float> sparse(72);
        std::iota(sparse.begin(), sparse.end(), 0.5f);
        ASSERT_TRUE(
            texture->writeData("Sparse", sparse.data(), H5T_NATIVE_FLOAT, 4, 2, sparseDims));
        EXPECT_EQ(floatsOf(*texture, "Sparse"), sparse) << getLastFailure();

        // Five chunks, the last one partial, filtered as the file's are.
        ASSERT_TRUE(file.setCompressionLevel(std::string(form) == "plain" ? 0 : 1));
        const std::uint64_t dims[] = { 23 }, chunk[] = { 5 };
        std::vector<std::int32_t> values(23);
        std::iota(values.begin(), values.end(), 1);
        for (const std::int32_t factor : { 1, -7 }) {
            for (std::int32_t& value : values)
                value *= factor;
            ASSERT_TRUE(
                texture->writeData("Values", values.data(), H5T_NATIVE_INT32, 4, 1, dims, chunk));
            std::vector<std::int32_t> read;
            ASSERT_TRUE(texture->readIntVector("Values", read)) << getLastFailure();
            EXPECT_EQ(read, values);
        }
    }
}

TEST(ChunkStorage, AFileThatCannotBeWrittenOutRefusesTheReadWithTheReason)
{
    // The chunk index of a file open for writing is read once HDF5 has
    // written out what it holds; where it cannot, the bytes stored may not
    // be what HDF5 would read. In a child, whose file size limit stops HDF5
    // from writing out a group made after the file's last flush.
    const MIRAVEL::utils::test::ScratchFolder folder;
    const std::string path = (folder / "unwritable.h5").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        // Made here as a save makes its file.
        hdf5::noteFileWrittenHere(file);
        const hsize_t dims[] = { 8 }, chunk[] = { 4 };
        const hid_t space = H5Screate_simple(1, dims, nullptr);
        const hid_t creation = H5Pcreate(H5P_DATASET_CREATE);
        const std::int32_t values[] = { 1, 2, 3, 4, 5, 6, 7, 8 };
        if (file < 0 || space < 0 || creation < 0 || H5Pset_chunk(creation, 1, chunk) < 0)
            _exit(2);
        const hid_t dataset
            = H5Dcreate2(file, "Data", H5T_STD_I32LE, space, H5P_DEFAULT, creation, H5P_DEFAULT);
        if (dataset < 0
            || H5Dwrite(dataset, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) < 0
            || H5Dclose(dataset) < 0 || H5Fflush(file, H5F_SCOPE_LOCAL) < 0)
            _exit(2);
        const rlimit limit { rlim_t(std::filesystem::file_size(path)),
            rlim_t(std::filesystem::file_size(path)) };
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0
            || H5Gclose(H5Gcreate2(file, "Added", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT)) < 0)
            _exit(2);
        if (readIntegers(file, "/Data"))
            _exit(3);
        const std::string expected
            = "File's changes cannot be written out before its chunk index is read: ";
        // The child ends without HDF5's shutdown, which would flush again.
        _exit(getLastFailure().rfind(expected, 0) == 0
                    && getLastFailure().find("(object \"/Data\"") != std::string::npos
                ? 0
                : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: not made, 3: read, 4: refused without the reason";
}

TEST(ChunkStorage, SparseChunksAreFoundInOnePassOverTheTree)
{
    // 20,972 of 2^20 declared chunks written: more than HDF5's listing,
    // which walks the index once for every chunk, could give in time.
    static_assert(20972 > hdf5::maxListedChunks);
    const std::string path
        = (std::filesystem::path(LUMF_CHUNKED_FIXTURES) / "many-chunks-earliest.h5").string();
    const hdf5::Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    ASSERT_TRUE(file);
    const std::optional<std::vector<std::int32_t>> values = readIntegers(file.get(), "tree-sparse");
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), std::size_t(1) << 20);
    std::size_t mismatches = 0;
    for (std::size_t index = 0; index < values->size(); ++index)
        mismatches += (*values)[index] != (index % 50 == 0 ? std::int32_t(index) : -5);
    EXPECT_EQ(mismatches, 0u);
}

TEST(ChunkStorage, SparseChunksOfTheNewerIndexesAreFoundInOnePass)
{
    // 10,486 of 2^18 declared chunks written in a fixed array, an
    // extensible array and a version 2 B-tree: HDF5's listing of them, a
    // walk of the whole index for each chunk, was refused beyond
    // maxListedChunks.
    static_assert(10486 > hdf5::maxListedChunks);
    const hdf5::Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_EARLIEST, H5F_LIBVER_LATEST), 0);
    const std::string path
        = (std::filesystem::path(LUMF_CHUNKED_FIXTURES) / "many-chunks-latest.h5").string();
    const hdf5::Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get()), H5Fclose);
    ASSERT_TRUE(file);
    for (const char* name : { "fixed-sparse", "fixed-sparse-deflate", "extensible-sparse",
             "extensible-sparse-deflate", "btree2-sparse", "btree2-sparse-deflate" }) {
        SCOPED_TRACE(name);
        const std::optional<std::vector<std::int32_t>> values = readIntegers(file.get(), name);
        ASSERT_TRUE(values) << getLastFailure();
        ASSERT_EQ(values->size(), std::size_t(1) << 18);
        std::size_t mismatches = 0;
        for (std::size_t index = 0; index < values->size(); ++index)
            mismatches += (*values)[index] != (index % 25 == 0 ? std::int32_t(index) : -5);
        EXPECT_EQ(mismatches, 0u);
    }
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

TEST(ChunkStorage, DamagedChunkTreesAreRefusedWithTheReason)
{
    // The earliest format's chunk index is read from the file's bytes; each
    // file alters one record or node of the one leaf of "Data".
    const std::string damagedIndex = "Dataset's chunk index is damaged or records more than "
        + std::to_string(hdf5::maxIndexedChunks) + " chunks";
    const struct {
        const char* file;
        std::string reason;
    } cases[] = {
        { "tree-size-raised.h5", "Chunk stores 32 bytes, which cannot hold its 16" },
        { "tree-off-grid.h5", "Chunk lies off the chunk grid" },
        { "tree-element-offset.h5", damagedIndex },
        { "tree-address-past-end.h5", "Chunk lies outside the file" },
        { "tree-signature.h5", damagedIndex },
        { "tree-level.h5", damagedIndex },
        // HDF5 finds a chunk by descending the keys: it read the swapped
        // records as 0 1 2 3 and four fill values, the repeated one as
        // 4 5 6 7 and four fill values.
        { "tree-swapped.h5", "Dataset's chunk index lists the chunk at (0) out of order" },
        { "tree-twice.h5", "Dataset's chunk index lists the chunk at (0) twice" },
        // The root's key that leads to the leaf holding chunk 57 raised to
        // 58: HDF5 read the fill value there.
        { "tree-inner-key.h5", "Dataset's chunk index lists the chunk at (57) out of order" },
    };
    const auto open = [](const std::string& name) {
        const std::string path = (std::filesystem::path(LUMF_CHUNKED_FIXTURES) / name).string();
        return hdf5::Handle(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    };
    const std::vector<std::int32_t> sound { 10, 11, 12, 13, 14, 15, 16, 17 };
    {
        const hdf5::Handle file = open("tree-sound.h5");
        EXPECT_EQ(readIntegers(file.get(), "Data"),
            (std::vector<std::int32_t> { 0, 1, 2, 3, 4, 5, 6, 7 }));
        EXPECT_EQ(readIntegers(file.get(), "Sound"), sound);
    }
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        const hdf5::Handle file = open(name);
        ASSERT_TRUE(file);
        EXPECT_EQ(readIntegers(file.get(), "Data"), std::nullopt);
        EXPECT_EQ(getLastFailure().rfind(reason + " (object \"/Data\"", 0), 0u) << getLastFailure();
        EXPECT_EQ(readIntegers(file.get(), "Sound"), sound);
    }
}

/// The fixture `name`, `change` applied to its bytes, in `folder`.
std::filesystem::path alteredFixture(const std::filesystem::path& folder, const std::string& name,
    const std::function<void(std::string&)>& change)
{
    std::string bytes = bytesOf(std::filesystem::path(LUMF_CHUNKED_FIXTURES) / name);
    change(bytes);
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

/// Where the block of `signature` starts, once in the file.
std::size_t blockOf(const std::string& bytes, const std::string& signature)
{
    const std::size_t at = bytes.find(signature);
    EXPECT_NE(at, std::string::npos) << signature;
    EXPECT_EQ(bytes.find(signature, at + 1), std::string::npos) << signature;
    return at == std::string::npos ? 0 : at;
}

/// Where the checksum of the block at `at` lies: the first place whose four
/// bytes are the lookup3 hash of the block's bytes before them.
std::size_t checksumOf(const std::string& bytes, std::size_t at)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t end = at + 8; end + 4 <= bytes.size() && end < at + 4096; ++end)
        if (hdf5::lookup3Hash(data + at, end - at) == hdf5::littleEndian(data + end, 4))
            return end;
    ADD_FAILURE() << "no checksum after " << at;
    return 0;
}

/// Writes `value` over `bytes` at `at`, little-endian, in `count` bytes,
/// and the checksum of its block at `block` anew.
void writeChecked(
    std::string& bytes, std::size_t block, std::size_t at, std::uint64_t value, std::size_t count)
{
    const std::size_t checksum = checksumOf(bytes, block);
    for (std::size_t index = 0; index < count; ++index)
        bytes[at + index] = char(value >> 8 * index);
    const std::uint32_t sum = hdf5::lookup3Hash(
        reinterpret_cast<const unsigned char*>(bytes.data()) + block, checksum - block);
    for (std::size_t index = 0; index < 4; ++index)
        bytes[checksum + index] = char(sum >> 8 * index);
}

TEST(ChunkStorage, TheNewerIndexesReadEveryChunkInOnePass)
{
    // Each index is walked from the file's bytes, every chunk it records
    // once, at the place its record gives.
    const hdf5::Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_EARLIEST, H5F_LIBVER_LATEST), 0);
    const std::string path
        = (std::filesystem::path(LUMF_CHUNKED_FIXTURES) / "newer-indexes.h5").string();
    const hdf5::Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get()), H5Fclose);
    ASSERT_TRUE(file);
    const struct {
        const char* dataset;
        hdf5::ChunkIndexPlace::Kind kind;
        hdf5::ChunkGrid grid;
    } cases[] = {
        { "fixed", hdf5::ChunkIndexPlace::Kind::fixedArray, { { 1 }, { 8 }, 0, 4, false } },
        { "extensible", hdf5::ChunkIndexPlace::Kind::extensibleArray,
            { { 1 }, { 1 }, 0, 4, false } },
        { "btree2", hdf5::ChunkIndexPlace::Kind::version2Tree,
            { { 1, 1 }, { 1, 1 }, 0, 4, false } },
    };
    for (const auto& [name, kind, grid] : cases) {
        SCOPED_TRACE(name);
        const hdf5::Handle dataset(H5Dopen2(file.get(), name, H5P_DEFAULT), H5Dclose);
        const hdf5::StoredFile* stored = hdf5::storedFileOf(dataset.get());
        ASSERT_NE(stored, nullptr);
        H5O_info_t info {};
        ASSERT_GE(H5Oget_info2(dataset.get(), &info, H5O_INFO_BASIC), 0);
        const std::optional<hdf5::ChunkIndexPlace> index
            = hdf5::chunkIndexOf(*stored, info.addr, grid.chunk.size());
        ASSERT_TRUE(index);
        ASSERT_EQ(index->kind, kind);
        std::vector<std::uint64_t> places;
        std::string refusal;
        const auto visit = [&](const hdf5::TreeChunk& chunk) {
            places.push_back(
                grid.chunk.size() == 2 ? chunk.offset[0] * 4 + chunk.offset[1] : chunk.offset[0]);
            return chunk.size == 4 && chunk.filterMask == 0;
        };
        const bool walked = kind == hdf5::ChunkIndexPlace::Kind::fixedArray
            ? hdf5::forEachFixedArrayChunk(*stored, index->address, grid, visit)
            : kind == hdf5::ChunkIndexPlace::Kind::extensibleArray
            ? hdf5::forEachExtensibleArrayChunk(*stored, index->address, grid, visit)
            : hdf5::forEachVersion2TreeChunk(*stored, index->address, grid, visit, refusal);
        EXPECT_TRUE(walked);
        EXPECT_EQ(refusal, "");
        std::sort(places.begin(), places.end());
        EXPECT_EQ(places, (std::vector<std::uint64_t> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    }
}

TEST(ChunkStorage, TheNewerArraysPlaceChunksAsTheirLargestExtentCountsThem)
{
    // Chunks of 2 x 2 of a 3 x 5 grid: a fixed array counts them over its
    // largest extent (4 x 7), an extensible array along its unlimited
    // second axis first.
    const hdf5::Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_EARLIEST, H5F_LIBVER_LATEST), 0);
    const std::string path
        = (std::filesystem::path(LUMF_CHUNKED_FIXTURES) / "newer-grids.h5").string();
    const hdf5::Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get()), H5Fclose);
    ASSERT_TRUE(file);
    std::vector<std::int32_t> grid(15);
    std::iota(grid.begin(), grid.end(), 100);
    for (const char* name : { "fixed-2d", "extensible-2d", "extensible-2d-deflate" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readIntegers(file.get(), name), grid) << getLastFailure();
    }
}

TEST(ChunkStorage, DamagedNewerIndexesAreRefusedWithTheReason)
{
    // Each file alters one block of one index: its signature, a byte under
    // its checksum, or (with the checksum made anew) a count, an address or
    // the place a record names.
    const std::string damaged = "Dataset's chunk index is damaged or records more than "
        + std::to_string(hdf5::maxIndexedChunks) + " chunks";
    const std::string outside = "Chunk lies outside the file";
    enum class Change { signature, unsummed, summed };
    const struct {
        const char* signature;
        Change change;
        std::size_t at;
        std::uint64_t value;
        std::size_t count;
        const char* dataset;
        std::string reason;
    } cases[] = {
        { "FAHD", Change::signature, 0, 'X', 1, "fixed", damaged },
        { "FADB", Change::signature, 0, 'X', 1, "fixed", damaged },
        { "EAHD", Change::signature, 0, 'X', 1, "extensible", damaged },
        { "EAIB", Change::signature, 0, 'X', 1, "extensible", damaged },
        { "EADB", Change::signature, 0, 'X', 1, "extensible", damaged },
        { "BTHD", Change::signature, 0, 'X', 1, "btree2", damaged },
        { "BTLF", Change::signature, 0, 'X', 1, "btree2", damaged },
        { "FADB", Change::unsummed, 14, 0x40, 1, "fixed", damaged },
        { "EAIB", Change::unsummed, 14, 0x40, 1, "extensible", damaged },
        { "EADB", Change::unsummed, 18, 0x40, 1, "extensible", damaged },
        { "BTLF", Change::unsummed, 6, 0x40, 1, "btree2", damaged },
        // The fixed array's element count; the index block's address.
        { "FAHD", Change::summed, 8, std::uint64_t(1) << 40, 8, "fixed", damaged },
        { "FAHD", Change::summed, 8, 9, 8, "fixed", damaged },
        { "EAHD", Change::summed, 60, 0, 8, "extensible", damaged },
        // The root's record count; a chunk's address past the file's end.
        { "BTHD", Change::summed, 24, 9, 2, "btree2", damaged },
        { "BTHD", Change::summed, 24, 0xFFFF, 2, "btree2", damaged },
        { "BTLF", Change::summed, 6, 0xFFFFFF, 8, "btree2", outside },
        { "FADB", Change::summed, 14, 0xFFFFFF, 8, "fixed", outside },
        { "EAIB", Change::summed, 14, 0xFFFFFF, 8, "extensible", outside },
        { "EADB", Change::summed, 18, 0xFFFFFF, 8, "extensible", outside },
        // The leaf's records of chunks (0, 0), (0, 1), ... each an address
        // and a place in chunks along both axes: the second's place made
        // the first's, the first's moved past the second.
        { "BTLF", Change::summed, 6 + 24 + 16, 0, 8, "btree2",
            "Dataset's chunk index lists the chunk at (0, 0) twice" },
        { "BTLF", Change::summed, 6 + 16, 2, 8, "btree2",
            "Dataset's chunk index lists the chunk at (0, 1) out of order" },
    };
    const hdf5::Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_EARLIEST, H5F_LIBVER_LATEST), 0);
    for (const auto& [signature, change, at, value, count, dataset, reason] : cases) {
        SCOPED_TRACE(std::string(signature) + " at " + std::to_string(at));
        const MIRAVEL::utils::test::ScratchFolder folder;
        const std::filesystem::path path
            = alteredFixture(folder.path(), "newer-indexes.h5", [&](std::string& bytes) {
                  const std::size_t block = blockOf(bytes, signature);
                  if (change == Change::summed) {
                      writeChecked(bytes, block, block + at, value, count);
                      return;
                  }
                  for (std::size_t index = 0; index < count; ++index)
                      bytes[block + at + index]
                          = char(bytes[block + at + index] ^ char(value >> 8 * index));
              });
        const hdf5::Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get()), H5Fclose);
        ASSERT_TRUE(file);
        EXPECT_EQ(readIntegers(file.get(), dataset), std::nullopt);
        EXPECT_EQ(getLastFailure().rfind(reason + " (object \"/" + dataset + "\"", 0), 0u)
            << getLastFailure();
    }
}

/// `file` opened read-only, able to read every format.
hdf5::Handle openReadOnly(const std::filesystem::path& file)
{
    const hdf5::Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (H5Pset_libver_bounds(access.get(), H5F_LIBVER_EARLIEST, H5F_LIBVER_LATEST) < 0)
        return hdf5::Handle();
    return hdf5::Handle(H5Fopen(file.c_str(), H5F_ACC_RDONLY, access.get()), H5Fclose);
}

TEST(ChunkStorage, AVersion2TreeWhoseRootMisplacesItsChildrenIsRefused)
{
    // 2 x 100 one-element chunks: a root node whose records lie between
    // those of its leaves. Its first record moved one chunk on names the
    // first chunk of the leaf after it, which HDF5's descent would not
    // find any more.
    const std::string name = "newer-deep-tree.h5";
    std::vector<std::int32_t> written(200);
    std::iota(written.begin(), written.end(), 0);
    {
        const hdf5::Handle file = openReadOnly(std::filesystem::path(LUMF_CHUNKED_FIXTURES) / name);
        EXPECT_EQ(readIntegers(file.get(), "btree2"), written) << getLastFailure();
    }
    const MIRAVEL::utils::test::ScratchFolder folder;
    std::string moved;
    const std::filesystem::path path = alteredFixture(folder.path(), name, [&](std::string& bytes) {
        // Signature, version and type, then the first record: an
        // address and the chunk's place along each axis.
        const std::size_t root = blockOf(bytes, "BTIN");
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::uint64_t row = hdf5::littleEndian(data + root + 14, 8);
        const std::uint64_t column = hdf5::littleEndian(data + root + 22, 8) + 1;
        moved = "(" + std::to_string(row) + ", " + std::to_string(column) + ")";
        writeChecked(bytes, root, root + 22, column, 8);
    });
    const hdf5::Handle file = openReadOnly(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(readIntegers(file.get(), "btree2"), std::nullopt);
    EXPECT_EQ(
        getLastFailure().rfind(
            "Dataset's chunk index lists the chunk at " + moved + " twice (object \"/btree2\"", 0),
        0u)
        << getLastFailure();
}

/// The fixture `name` whose dataset "node/d" (64-bit integers) declares
/// elements of `size` bytes in its datatype, in `folder`.
std::filesystem::path withElementSize(
    const std::filesystem::path& folder, const std::string& name, std::uint32_t size)
{
    return alteredFixture(folder, name, [&](std::string& bytes) {
        // Class and version, flags, size; offset and precision.
        const std::string datatype("\x10\x08\x00\x00\x08\x00\x00\x00\x00\x00\x40\x00", 12);
        const std::size_t at = blockOf(bytes, datatype);
        // Where the header keeps a checksum, it is made anew.
        const std::size_t header = bytes.rfind("OHDR", at);
        if (header != std::string::npos && at - header < 512) {
            writeChecked(bytes, header, at + 4, size, 4);
        } else {
            for (std::size_t index = 0; index < 4; ++index)
                bytes[at + 4 + index] = char(size >> 8 * index);
        }
    });
}

TEST(ChunkStorage, FillValuesSmallerThanTheirDatatypeAreRefusedBeforeHdf5CopiesThem)
{
    // HDF5 1.10 copies as many bytes out of a stored fill value as the
    // datatype declares: an integer dataset of fill value -7 (8 bytes)
    // given elements of 4 GiB - 1 crashed in that copy, one of 16 KiB took
    // heap bytes for the places no chunk holds. The files hold more than
    // 16 KiB, not 4 GiB.
    const std::string elementsPastFile
        = "Dataset's elements of 4294967295 bytes are larger than its file of ";
    const std::string fillSmaller
        = "Damaged dataset: a fill value of 8 bytes for elements of 16384 bytes";
    const struct {
        const char* file;
        std::uint32_t size;
        std::string reason;
    } cases[] = {
        // An extensible array in an object header with a checksum.
        { "fill-values-latest.h5", 16384, fillSmaller },
        { "fill-values-latest.h5", 0xFFFFFFFF, elementsPastFile },
        // A version 1 B-tree in a header without one.
        { "fill-values-earliest.h5", 16384, fillSmaller },
        { "fill-values-earliest.h5", 0xFFFFFFFF, elementsPastFile },
    };
    for (const char* name : { "fill-values-latest.h5", "fill-values-earliest.h5" }) {
        SCOPED_TRACE(name);
        const hdf5::Handle file = openReadOnly(std::filesystem::path(LUMF_CHUNKED_FIXTURES) / name);
        EXPECT_EQ(readIntegers(file.get(), "node/d"),
            (std::vector<std::int32_t> { 5, 6, -7, -7, -7, -7 }))
            << getLastFailure();
    }
    for (const auto& [name, size, reason] : cases) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(size));
        const MIRAVEL::utils::test::ScratchFolder folder;
        const hdf5::Handle file = openReadOnly(withElementSize(folder.path(), name, size));
        ASSERT_TRUE(file);
        const hdf5::Handle dataset(H5Dopen2(file.get(), "node/d", H5P_DEFAULT), H5Dclose);
        ASSERT_TRUE(dataset);
        const hdf5::Handle type(H5Dget_type(dataset.get()), H5Tclose);
        ASSERT_EQ(H5Tget_size(type.get()), size);
        std::vector<std::int32_t> values(6, 99);
        EXPECT_FALSE(hdf5::readWholeDataset(
            dataset.get(), { "/node/d", "?" }, H5T_NATIVE_INT32, values.data()));
        EXPECT_EQ(getLastFailure().rfind(reason, 0), 0u) << getLastFailure();
        EXPECT_NE(getLastFailure().find("(object \"/node/d\""), std::string::npos);
    }
}

TEST(ChunkStorage, UnwrittenContiguousDataWhoseFillValueIsSmallerThanItsDatatypeIsRefused)
{
    // A contiguous dataset never written reads as its fill value, which
    // HDF5 1.10 copies out by its datatype's size as it does for chunks: a
    // read of the node's data took heap bytes past the value, or crashed.
    for (const char* name : { "fill-contiguous-latest.lumf", "fill-contiguous-earliest.lumf" }) {
        SCOPED_TRACE(name);
        const std::unique_ptr<LumfFile> sound = openChunked(name);
        const LumfBaseNode* node = sound->getNodeByPath("node");
        ASSERT_NE(node, nullptr);
        std::vector<std::int32_t> values(6, 99);
        EXPECT_TRUE(node->readIntData("d", values.data(), values.size())) << getLastFailure();
        EXPECT_EQ(values, std::vector<std::int32_t>(6, -7));
        for (const std::uint32_t size : { 16384u, 0xFFFFFFFFu }) {
            SCOPED_TRACE(size);
            const MIRAVEL::utils::test::ScratchFolder folder;
            LumfFile file(withElementSize(folder.path(), name, size), false, true, false);
            const LumfBaseNode* altered = file.getNodeByPath("node");
            ASSERT_NE(altered, nullptr) << getLastFailure();
            EXPECT_FALSE(altered->readIntData("d", values.data(), values.size()));
            const std::string refusal = getLastFailure();
            const std::string reason = size == 16384
                ? "Damaged dataset: a fill value of 8 bytes for elements of 16384 bytes"
                : "Damaged dataset: elements of 4294967295 bytes, more than its file of ";
            EXPECT_EQ(refusal.rfind(reason, 0), 0u) << refusal;
            EXPECT_NE(refusal.find("(object \"/node/d\""), std::string::npos);
        }
    }
}

TEST(ChunkStorage, PartialEdgeChunksStoredUnfilteredReadAsWritten)
{
    // Datasets made with HDF5's H5D_CHUNK_DONT_FILTER_PARTIAL_CHUNKS store
    // their partial edge chunks without the filters and record no sign of
    // it in the chunk; they were refused without a reason.
    const hdf5::Handle file
        = openReadOnly(std::filesystem::path(LUMF_CHUNKED_FIXTURES) / "unfiltered-edges.h5");
    ASSERT_TRUE(file);
    const struct {
        const char* name;
        std::size_t count;
    } datasets[] = {
        { "single-whole", 4 },
        { "fixed-partial", 10 },
        { "fixed-whole", 12 },
        { "fixed-2d-partial", 35 },
        { "extensible-partial", 10 },
        { "extensible-whole", 12 },
        { "extensible-2d-partial", 35 },
        { "btree2-partial", 35 },
        { "btree2-whole", 24 },
    };
    for (const char* filters : { "deflate", "shuffle-deflate" }) {
        for (const auto& [name, count] : datasets) {
            const std::string path = std::string(name) + "-" + filters;
            SCOPED_TRACE(path);
            std::vector<std::int32_t> written(count);
            std::iota(written.begin(), written.end(), 0);
            EXPECT_EQ(readIntegers(file.get(), path.c_str()), written) << getLastFailure();
        }
    }
}

/// The field `name` of /proc/self/status, in KiB.
std::uint64_t statusKilobytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string field;
    std::uint64_t value = 0;
    while (status >> field)
        if (field == name + ":" && status >> value)
            return value;
    return 0;
}

TEST(ChunkStorage, ReadingManyDeclaredChunksKeepsMemoryNearTheResult)
{
    // 2^26 one-byte chunks declared, 64 written: the reader listed 8 bytes
    // for every selected chunk along the axis, 512 MiB for a 64 MiB result.
    const std::string path
        = (std::filesystem::path(LUMF_CHUNKED_FIXTURES) / "many-chunks-earliest.h5").string();
    // In a child, whose peak resident memory starts at what it has when
    // forked.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<std::uint8_t> values(std::size_t(1) << 26, 0);
        const std::uint64_t before = statusKilobytes("VmRSS");
        const hdf5::Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        const hdf5::Handle dataset(
            file ? H5Dopen2(file.get(), "tree-bytes", H5P_DEFAULT) : -1, H5Dclose);
        if (!dataset
            || !hdf5::readWholeDataset(
                dataset.get(), { "/tree-bytes", "?" }, H5T_NATIVE_UINT8, values.data()))
            _exit(2);
        if (values[0] != 1 || values[std::size_t(63) << 20] != 64 || values[1] != 7
            || values.back() != 7)
            _exit(3);
        // Less than half the result's 64 MiB on top of it.
        _exit(statusKilobytes("VmHWM") - before < 32 * 1024 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: not read, 3: wrong values, 4: too much memory";
}

} // namespace
} // namespace lumf
