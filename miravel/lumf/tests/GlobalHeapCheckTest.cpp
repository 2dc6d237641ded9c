#include "CoreFixtures.h"
#include "FileImageBytes.h"

#include "hdf5/Hdf5Support.h"
#include "hdf5/StoredStringLength.h"

#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/StoredString.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using lumf::hdf5::Handle;
using MIRAVEL::utils::test::ScratchFolder;

constexpr const char* commentText = "hello world";
constexpr const char* nameText = "names!";

hid_t textType()
{
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    return type;
}

/// A file whose group "g" holds the text attribute "lumf.comment" and the
/// text dataset "Names" of one element, both in the same global heap
/// collection.
void writeTexts(const std::filesystem::path& path)
{
    const Handle file(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), H5Fclose);
    const Handle group(
        H5Gcreate2(file.get(), "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    const Handle type(textType(), H5Tclose);
    const Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
    const Handle attribute(
        H5Acreate2(group.get(), "lumf.comment", type.get(), scalar.get(), H5P_DEFAULT, H5P_DEFAULT),
        H5Aclose);
    ASSERT_GE(H5Awrite(attribute.get(), type.get(), &commentText), 0);
    const hsize_t one = 1;
    const Handle list(H5Screate_simple(1, &one, nullptr), H5Sclose);
    const Handle dataset(H5Dcreate2(group.get(), "Names", type.get(), list.get(), H5P_DEFAULT,
                             H5P_DEFAULT, H5P_DEFAULT),
        H5Dclose);
    ASSERT_GE(H5Dwrite(dataset.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, &nameText), 0);
}

/// Where the pieces of a written file lie: the collection, the stored
/// forms (length, address, index) of the two texts, and the size of one
/// character in each text's type.
struct Layout {
    std::size_t collection = 0;
    std::size_t comment = 0;
    std::size_t name = 0;
    std::size_t commentCharacter = 0;
    std::size_t nameCharacter = 0;
};

/// Where the character size of the `nth` variable-length string type of
/// `bytes` lies: its class and bit fields, its own size of 16, then the
/// character type's class and bit fields.
std::size_t characterSizeOfType(const std::string& bytes, int nth)
{
    const std::string type("\x19\x01\x00\x00\x10\x00\x00\x00", 8);
    std::size_t at = bytes.find(type);
    for (int skipped = 0; skipped < nth && at != std::string::npos; ++skipped)
        at = bytes.find(type, at + 1);
    return at == std::string::npos ? at : at + 12;
}

Layout layoutOf(const std::string& bytes)
{
    Layout layout;
    layout.collection = bytes.find("GCOL");
    layout.comment = lumf::test::storedTextForm(bytes, std::strlen(commentText), layout.collection);
    layout.name = lumf::test::storedTextForm(bytes, std::strlen(nameText), layout.collection);
    // The attribute is written before the dataset.
    layout.commentCharacter = characterSizeOfType(bytes, 0);
    layout.nameCharacter = characterSizeOfType(bytes, 1);
    return layout;
}

/// What reading gives, from the file and from its image in memory.
struct Read {
    bool comment = false;
    bool name = false;
};

Read readTexts(hid_t file)
{
    const Handle group(H5Gopen2(file, "g", H5P_DEFAULT), H5Gclose);
    Read read;
    lumf::StoredString comment;
    read.comment = lumf::LumfBaseNode::readStringAttribute(group.get(), "lumf.comment", comment);
    if (read.comment) {
        EXPECT_EQ(comment.text, commentText);
    }
    const Handle dataset(H5Dopen2(group.get(), "Names", H5P_DEFAULT), H5Dclose);
    read.name = lumf::hdf5::storedStringLengthsFit(dataset.get(), { "/g/Names", "?" }, 1);
    return read;
}

// A text's bytes lie in a global heap collection, which HDF5 1.10 reads
// unchecked: an index past the collection's objects or an object longer
// than its text crash it, an empty entry of free space makes it walk the
// collection for ever; a character size beyond the file makes it allocate
// what the file cannot hold. Such texts are refused before HDF5 reads them, from a
// file and from its image in memory alike.
TEST(GlobalHeapCheck, TextsWhoseHeapEntriesAreDamagedAreNotRead)
{
    ScratchFolder scratch;
    const auto written = scratch / "texts.h5";
    writeTexts(written);
    const std::string pristine = lumf::test::fileBytes(written);
    const Layout at = layoutOf(pristine);
    ASSERT_NE(at.collection, std::string::npos);
    ASSERT_NE(at.comment, std::string::npos);
    ASSERT_NE(at.name, std::string::npos);
    ASSERT_NE(at.nameCharacter, std::string::npos);
    // The collection header takes 16 bytes, then each object a header of 16
    // bytes (index, count, reserved, size) and its bytes padded to 8.
    const std::size_t firstObject = at.collection + 16;
    const std::size_t objectSize = 8;
    const std::size_t freeSpace = firstObject + 2 * 16 + 16 + 8;
    ASSERT_EQ(pristine.substr(freeSpace, 2), std::string(2, '\0'));

    const struct {
        const char* what;
        std::size_t offset;
        std::uint64_t value;
        int bytes;
        Read expected;
    } cases[] = {
        { "as written", 0, 0, 0, { true, true } },
        { "comment index past the objects", at.comment + 12, 0xffffffffu, 4, { false, true } },
        { "comment index of the free space", at.comment + 12, 0, 4, { false, true } },
        { "name index of the other text", at.name + 12, 1, 4, { true, false } },
        { "first object longer than the file", firstObject + objectSize, std::uint64_t(1) << 40, 8,
            { false, false } },
        { "empty free space", freeSpace + objectSize, 0, 8, { false, false } },
        { "collection without its signature", at.collection, 0x4c4f4347u ^ 1u, 4,
            { false, false } },
        // HDF5 would convert each into a buffer of its length times 1 MiB.
        { "comment characters of 1 MiB", at.commentCharacter, 1u << 20, 4, { false, true } },
        { "name characters of 1 MiB", at.nameCharacter, 1u << 20, 4, { true, false } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = scratch / "damaged.h5";
        // The image is given to HDF5, which takes it as changeable.
        std::string bytes = lumf::test::writeWithField(pristine, c.offset, c.value, c.bytes, path);

        lumf::hdf5::QuietErrors quiet;
        // A file of another program is never opened for changing: a save
        // copies it from one opened read-only.
        {
            const Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
            ASSERT_TRUE(file);
            const Read fromFile = readTexts(file.get());
            EXPECT_EQ(fromFile.comment, c.expected.comment);
            EXPECT_EQ(fromFile.name, c.expected.name);
        }

        const Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
        ASSERT_GE(H5Pset_fapl_core(access.get(), 1 << 16, 0), 0);
        ASSERT_GE(H5Pset_file_image(access.get(), bytes.data(), bytes.size()), 0);
        const Handle image(H5Fopen("image", H5F_ACC_RDONLY, access.get()), H5Fclose);
        ASSERT_TRUE(image);
        const Read fromImage = readTexts(image.get());
        EXPECT_EQ(fromImage.comment, c.expected.comment);
        EXPECT_EQ(fromImage.name, c.expected.name);
    }
}

} // namespace
