#include "ChangeInChild.h"
#include "MaterialTestSupport.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/StoredString.h>

#include <hdf5.h>

#include "TestTools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Files that h5py rewrites with libver="latest" are in HDF5 1.10's newest
// format: a version-3 superblock, and groups, links and chunk indexes of
// the newer kinds.

namespace {

using lumf::LumfFile;
using lumf::test::regularTypeKey;
using MIRAVEL::utils::test::ScratchFolder;
namespace tools = MIRAVEL::utils::test;

/// A material file as the project writes it: the material "kept" with
/// numbers, texts and a collection of more children than a group keeps in
/// its header in the newest format.
void writeMaterialWithManyParts(const std::filesystem::path& path)
{
    LumfFile file(path.string(), true, false, false);
    ASSERT_TRUE(file.isOpen());
    lumf::LumfMaterialNode* material = lumf::test::addMaterial(file, "kept");
    ASSERT_NE(material, nullptr);
    const std::vector<float> values = lumf::test::noise(300);
    const std::uint64_t shape[] = { 100, 3 };
    ASSERT_TRUE(material->writeData(
        "Values", values.data(), H5T_NATIVE_FLOAT, sizeof(float), 2, shape, shape));
    ASSERT_TRUE(material->writeStringData("Name", L"Gl\u00e4nzend \u20ac"));
    ASSERT_TRUE(material->writeStringListData("Labels", { "one", "two", "three" }));
    lumf::LumfBaseNode* parts = material->createChild("Parts", regularTypeKey, false);
    ASSERT_NE(parts, nullptr);
    for (int index = 0; index < 12; ++index) {
        lumf::LumfBaseNode* part = parts->createChild(std::to_string(index), regularTypeKey, false);
        ASSERT_NE(part, nullptr);
        const std::int32_t number = index * 7;
        const std::uint64_t one = 1;
        ASSERT_TRUE(part->writeData("Number", &number, H5T_NATIVE_INT32, sizeof number, 1, &one));
    }
    ASSERT_TRUE(file.close());
}

/// Copies the file at `source` into a new file of the newest format at
/// `target` (copy_to_newest_format.py).
bool copyToNewestFormat(const std::filesystem::path& source, const std::filesystem::path& target)
{
    return tools::run(tools::quoted(LUMF_PYTHON) + " "
        + tools::quoted(std::string(LUMF_TEST_FIXTURE_SCRIPTS) + "/copy_to_newest_format.py") + " "
        + tools::quoted(source) + " " + tools::quoted(target));
}

/// The version of the superblock of the file at `path`, which has no user
/// block.
int superblockVersion(const std::filesystem::path& path)
{
    const std::string bytes = tools::fileBytes(path);
    return bytes.size() > 8 ? static_cast<unsigned char>(bytes[8]) : -1;
}

/// What reading `name` of `node` gives, as one line.
std::string describeDataset(const lumf::LumfBaseNode& node, const std::string& name)
{
    std::string line = "  " + name + " kind " + std::to_string(node.getDataKind(name, true)) + ":";
    std::vector<std::string> texts;
    if (node.getDataKind(name, true) == 1) {
        if (!node.readStringListData(name, texts))
            return line + " unreadable\n";
        for (const std::string& text : texts)
            line += " \"" + text + "\"";
        return line + "\n";
    }
    const std::uint64_t count = node.getDataSize(name);
    std::vector<double> values(count);
    if (!node.readData(name, values.data(), count, H5T_NATIVE_DOUBLE))
        return line + " unreadable\n";
    for (const double value : values)
        line += " " + std::to_string(value);
    return line + "\n";
}

/// Every node below `node` with its class and what each dataset reads as,
/// in name order.
std::string describeTree(const lumf::LumfBaseNode& node)
{
    std::string text = "'" + node.getPath() + "' " + node.getTypeKey() + "\n";
    std::vector<std::string> datasets;
    node.getDatasetNames(datasets, false);
    for (const std::string& name : datasets)
        text += describeDataset(node, name);
    for (const std::string& name : node.getChildNames()) {
        const lumf::LumfBaseNode* child = node.getChild(name);
        text += child ? describeTree(*child) : "'" + name + "' unreadable\n";
    }
    return text;
}

/// The version and tree of the file at `path` opened read-only, lazily or
/// whole; the failure when it does not open.
std::string readAll(const std::filesystem::path& path, bool lazy)
{
    const LumfFile file(path.string(), false, true, lazy);
    if (!file.isOpen())
        return "not opened: " + lumf::getLastFailure();
    return "version " + std::to_string(file.getVersionMajor()) + "."
        + std::to_string(file.getVersionMinor()) + "\n" + describeTree(*file.getRootNode());
}

} // namespace

TEST(NewestFormat, AMaterialCopiedIntoTheNewestFormatReadsTheSame)
{
    ScratchFolder scratch;
    const auto written = scratch / "written.lumf";
    const auto newest = scratch / "newest.lumf";
    writeMaterialWithManyParts(written);
    ASSERT_TRUE(copyToNewestFormat(written, newest));
    ASSERT_EQ(superblockVersion(written), 2);
    ASSERT_EQ(superblockVersion(newest), 3);
    const std::string expected = readAll(written, false);
    // What the comparison rests on was read.
    ASSERT_NE(expected.find("/kept/Parts/11' "), std::string::npos) << expected;
    ASSERT_NE(expected.find("\"three\""), std::string::npos) << expected;
    ASSERT_EQ(expected.find("unreadable"), std::string::npos) << expected;
    for (const bool lazy : { false, true }) {
        SCOPED_TRACE(lazy ? "lazy" : "whole");
        EXPECT_EQ(readAll(newest, lazy), expected);
        const std::string bytes = tools::fileBytes(newest);
        const LumfFile image(bytes.data(), bytes.size(), lazy);
        ASSERT_TRUE(image.isOpen()) << lumf::getLastFailure();
        EXPECT_EQ("version 1.0\n" + describeTree(*image.getRootNode()), expected);
    }
}

// A change keeps the file's format: HDF5 writes what it adds in the format
// of the file's superblock, and h5py reads both the old and the new.
TEST(NewestFormat, AChangedFileKeepsItsFormat)
{
    for (const bool newestFormat : { true, false }) {
        for (const bool secondLink : { false, true }) {
            SCOPED_TRACE(newestFormat ? "newest format" : "1.8 format");
            SCOPED_TRACE(secondLink ? "changed in place" : "replaced by a copy");
            ScratchFolder scratch;
            const auto written = scratch / "written.lumf";
            const auto changed = scratch / "changed.lumf";
            writeMaterialWithManyParts(written);
            if (newestFormat)
                ASSERT_TRUE(copyToNewestFormat(written, changed));
            else
                std::filesystem::copy_file(written, changed);
            const int format = superblockVersion(changed);
            ASSERT_EQ(format, newestFormat ? 3 : 2);
            if (secondLink)
                std::filesystem::create_hard_link(changed, scratch / "other.lumf");
            {
                LumfFile file(changed.string(), false, false, false);
                ASSERT_TRUE(file.isOpen()) << lumf::getLastFailure();
                ASSERT_NE(lumf::test::addMaterial(file, "added"), nullptr);
                ASSERT_TRUE(file.close()) << lumf::getLastFailure();
            }
            EXPECT_EQ(superblockVersion(changed), format);
            const LumfFile file(changed.string(), false, true, false);
            const LumfFile original(written.string(), false, true, false);
            ASSERT_TRUE(file.isOpen()) << lumf::getLastFailure();
            EXPECT_NE(file.getMaterial("added"), nullptr);
            const lumf::LumfBaseNode* kept = file.getMaterial("kept");
            ASSERT_NE(kept, nullptr);
            ASSERT_NE(original.getMaterial("kept"), nullptr);
            EXPECT_EQ(describeTree(*kept), describeTree(*original.getMaterial("kept")));
            const std::string listed = tools::capture(tools::quoted(LUMF_PYTHON) + " -c "
                    + tools::quoted("import h5py, sys; f = h5py.File(sys.argv[1], \"r\"); "
                                    "print(sorted(f[\"com.orvane.Materials\"]))")
                    + " " + tools::quoted(changed),
                scratch.path());
            EXPECT_EQ(listed, "['added', 'kept']\n");
        }
    }
}
