#include "ChildEnd.h"
#include "StoredHeaderBytes.h"

#include "hdf5/AttributeMessage.h"
#include "hdf5/Hdf5Support.h"
#include "hdf5/ObjectHeaderMessages.h"
#include "hdf5/StoredFile.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/MaterialFileError.h>
#include <lumf/node/LumfBaseNode.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// HDF5 decodes every attribute message of an object whenever one attribute
// of it is looked for, trusting the sizes of the name, datatype and
// dataspace they declare and copying as much data as their type and
// dataspace say. An object whose attribute message does not decode is
// refused before HDF5 looks at its attributes: a child group where it is
// opened, the root group before its version is read.

namespace {

using lumf::LumfFile;
using lumf::hdf5::Handle;
using lumf::test::headerAddress;
using lumf::test::storedNumber;
using lumf::test::storeNumber;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

/// The attribute message damaged: its place in the file's bytes, its
/// version, and where its datatype and dataspace start within it.
struct AttributePlace {
    std::size_t message = 0;
    unsigned version = 0;
    std::size_t datatype = 0;
    std::size_t dataspace = 0;

    /// Where the dataspace's first extent is stored: after four bytes of
    /// version 2, after eight of version 1.
    std::size_t firstExtent(const std::string& bytes) const
    {
        return dataspace + (bytes[message + dataspace] == 1 ? 8 : 4);
    }
};

/// The formats of the file written: HDF5's earliest, whose attribute
/// messages are of version 1 and whose headers have no checksum, and the
/// one the project writes, of version 3 in checksummed headers.
enum class AttributeFormat { earliest, project };

/// Writes a material file whose group "/g" has the attribute "counts" of
/// four 32-bit integers and holds the group "child".
void writeAttributes(const std::filesystem::path& path, AttributeFormat format)
{
    const Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (format == AttributeFormat::project) {
        ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_V18, H5F_LIBVER_V18), 0);
    }
    const Handle file = lumf::test::createVersion100File(path, access.get());
    ASSERT_TRUE(file);
    const Handle group(
        H5Gcreate2(file.get(), "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    const hsize_t count = 4;
    const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
    const Handle counts(
        H5Acreate2(group.get(), "counts", H5T_STD_I32LE, space.get(), H5P_DEFAULT, H5P_DEFAULT),
        H5Aclose);
    const std::int32_t values[count] = { 1, 2, 3, 4 };
    ASSERT_GE(H5Awrite(counts.get(), H5T_NATIVE_INT32, values), 0);
    const Handle child(
        H5Gcreate2(group.get(), "child", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    ASSERT_TRUE(child);
}

/// Where the attribute message named `name` of the header at `header` lies
/// in `bytes`; its message place 0 when there is none.
AttributePlace attributePlace(const std::string& bytes, std::uint64_t header, const char* name)
{
    AttributePlace place;
    const auto file = lumf::test::unopenedImage(bytes);
    if (!file)
        return place;
    lumf::hdf5::visitHeaderMessages(*file, header, [&](const lumf::hdf5::HeaderMessage& message) {
        if (message.type != lumf::hdf5::attributeMessageType)
            return true;
        const unsigned version = message.data[0];
        const std::size_t nameAt = version == 3 ? 9 : 8;
        if (std::string(reinterpret_cast<const char*>(message.data + nameAt)) != name)
            return true;
        // Version 1 pads each field to eight bytes.
        const auto padded
            = [&](std::size_t size) { return version == 1 ? (size + 7) / 8 * 8 : size; };
        // Chunks are read into copies: the message is found in the file by
        // its bytes, which hold its name.
        const std::size_t found
            = bytes.find(std::string(reinterpret_cast<const char*>(message.data), message.size));
        place.message = found == std::string::npos ? 0 : found;
        place.version = version;
        place.datatype = nameAt + padded(lumf::hdf5::littleEndian(message.data + 2, 2));
        place.dataspace = place.datatype + padded(lumf::hdf5::littleEndian(message.data + 4, 2));
        return false;
    });
    return place;
}

/// One change to an attribute message and why its object is refused.
struct AttributeDamage {
    const char* title;
    std::function<void(std::string& bytes, const AttributePlace& at)> damage;
    std::string fault;
};

const std::string attributeRunsPast = "an attribute message that runs past its size";

const AttributeDamage attributeDamages[] = {
    { "a name size raised",
        [](std::string& bytes, const AttributePlace& at) {
            storeNumber(bytes, at.message + 2, 2, 1000);
        },
        attributeRunsPast },
    { "a datatype size raised",
        [](std::string& bytes, const AttributePlace& at) {
            storeNumber(bytes, at.message + 4, 2, 1000);
        },
        attributeRunsPast },
    { "a dataspace size raised",
        [](std::string& bytes, const AttributePlace& at) {
            storeNumber(bytes, at.message + 6, 2, 1000);
        },
        attributeRunsPast },
    { "a name of size 0",
        [](std::string& bytes, const AttributePlace& at) {
            storeNumber(bytes, at.message + 2, 2, 0);
        },
        "an attribute name that is not a text of its size" },
    { "a name without its NUL",
        [](std::string& bytes, const AttributePlace& at) {
            const std::size_t name = at.message + (at.version == 3 ? 9 : 8);
            bytes[name + storedNumber(bytes, at.message + 2, 2) - 1] = 'x';
        },
        "an attribute name that is not a text of its size" },
    { "an element size raised past the data",
        [](std::string& bytes, const AttributePlace& at) {
            storeNumber(bytes, at.message + at.datatype + 4, 4, 1000);
        },
        "an attribute whose data runs past its message" },
    { "an element count raised past the data",
        [](std::string& bytes, const AttributePlace& at) {
            storeNumber(bytes, at.message + at.firstExtent(bytes), 8, 1000);
        },
        "an attribute whose data runs past its message" },
    { "an unknown version",
        [](std::string& bytes, const AttributePlace& at) { bytes[at.message] = 4; },
        "an attribute message of unknown version 4" },
};

/// Writes the file of `format` to `path` and damages the attribute `name`
/// of the object at `object` as `damage` says, keeping a checksummed
/// header's checksum right.
void writeDamagedAttribute(const std::filesystem::path& path, AttributeFormat format,
    const std::string& object, const char* name, const AttributeDamage& damage)
{
    writeAttributes(path, format);
    const std::uint64_t header = headerAddress(path, object);
    ASSERT_NE(header, 0u);
    std::string bytes = fileBytes(path);
    const AttributePlace place = attributePlace(bytes, header, name);
    ASSERT_NE(place.message, 0u);
    ASSERT_EQ(place.version, format == AttributeFormat::earliest ? 1u : 3u);
    damage.damage(bytes, place);
    if (format == AttributeFormat::project) {
        ASSERT_LT(place.message, lumf::test::firstChunkEnd(bytes, header));
        lumf::test::resealHeader(bytes, header);
    }
    writeFileBytes(path, bytes);
}

/// Whether the opening `file` was refused with `refusal`.
bool refusedAtOpening(const LumfFile& file, const std::string& refusal)
{
    return !file.isOpen() && lumf::getLastFailure().find(refusal) == 0;
}

/// Reads the file whose group "/g" is damaged as the material loading does:
/// whole from its path and from its bytes in memory, and lazily down to
/// "/g", and opens it for changing as a save into it does; true when each
/// is refused for `fault`, the refused save leaving the file as it was.
bool childRefused(const std::filesystem::path& path, const std::string& fault)
{
    const std::string refusal = "Damaged group: " + fault + " (object \"/g\"";
    const std::string bytes = fileBytes(path);
    if (!refusedAtOpening(LumfFile(path.string(), false, true, false), refusal)
        || !refusedAtOpening(LumfFile(bytes.data(), bytes.size(), false), refusal))
        return false;
    if (!refusedAtOpening(LumfFile(path.string(), false, false, false), refusal)
        || fileBytes(path) != bytes)
        return false;
    const LumfFile lazy(path.string(), false, true, true);
    try {
        lazy.getNodeByPath("g");
    } catch (const lumf::MaterialFileError& error) {
        return lazy.isOpen() && std::string(error.what()).find(refusal) == 0;
    }
    return false;
}

/// The same for a file whose root group is damaged: every opening is
/// refused, before the file's version is known.
bool rootRefused(const std::filesystem::path& path, const std::string& fault)
{
    const std::string refusal = "Damaged group: " + fault + " (object \"/\"";
    const std::string bytes = fileBytes(path);
    return refusedAtOpening(LumfFile(path.string(), false, true, false), refusal)
        && refusedAtOpening(LumfFile(bytes.data(), bytes.size(), false), refusal)
        && refusedAtOpening(LumfFile(path.string(), false, true, true), refusal)
        && refusedAtOpening(LumfFile(path.string(), false, false, false), refusal)
        && fileBytes(path) == bytes;
}

/// One damaged file and how its reading must end.
struct DamagedAttributeFile {
    std::filesystem::path path;
    std::string title;
    std::string fault;
};

/// Reads each of `files` in one child process with `refused`; expects each
/// reading refused, and HDF5 shut down at the end without a leak.
template <typename Refused>
void expectRefusedInChild(
    const ScratchFolder& scratch, const std::vector<DamagedAttributeFile>& files, Refused refused)
{
    const lumf::test::ChildEnd end = lumf::test::endOfChild(scratch / "damages.stderr", [&] {
        bool passed = true;
        for (const DamagedAttributeFile& file : files) {
            if (!refused(file.path, file.fault)) {
                std::fprintf(stderr, "Not refused as expected: %s\n", file.title.c_str());
                passed = false;
            }
        }
        return lumf::test::reportAfterShutdown(passed);
    });
    EXPECT_EQ(end.report, 0) << end.printed;
    EXPECT_EQ(end.printed.find(lumf::test::shutdownLoop), std::string::npos) << end.printed;
}

/// Writes a damaged file for each of `damages` in each format, whose
/// attribute `name` of the object at `object` is damaged, titled after
/// `prefix`.
std::vector<DamagedAttributeFile> writeDamagedAttributes(const ScratchFolder& scratch,
    const std::string& object, const char* name, const std::vector<AttributeDamage>& damages,
    const std::string& prefix)
{
    std::vector<DamagedAttributeFile> files;
    for (const AttributeFormat format : { AttributeFormat::earliest, AttributeFormat::project }) {
        for (const AttributeDamage& damage : damages) {
            const std::string title = prefix + damage.title
                + (format == AttributeFormat::earliest ? ", earliest" : ", project");
            const auto path = scratch / (title + ".lumf");
            writeDamagedAttribute(path, format, object, name, damage);
            files.push_back({ path, title, damage.fault });
        }
    }
    return files;
}

} // namespace

// The fixture: the attribute message found is the one written, and reads
// as written.
TEST(AttributeMessages, TheFixtureReadsAsWritten)
{
    ScratchFolder scratch;
    for (const AttributeFormat format : { AttributeFormat::earliest, AttributeFormat::project }) {
        const auto path = scratch / "sound.lumf";
        writeAttributes(path, format);
        {
            const LumfFile file(path.string(), false, true, false);
            ASSERT_TRUE(file.isOpen()) << lumf::getLastFailure();
            EXPECT_TRUE(file.getNodeByPath("g/child"));
        }
        const std::string bytes = fileBytes(path);
        const AttributePlace place = attributePlace(bytes, headerAddress(path, "/g"), "counts");
        ASSERT_NE(place.message, 0u);
        EXPECT_EQ(storedNumber(bytes, place.message + place.firstExtent(bytes), 8), 4u);
        EXPECT_EQ(storedNumber(bytes, place.message + place.datatype + 4, 4), 4u);
    }
}

// A damaged attribute message of a child group is refused with its reason
// where the group is opened, by every reading, in both formats.
TEST(AttributeMessages, AChildGroupWhoseAttributeMessageDoesNotDecodeIsRefused)
{
    ScratchFolder scratch;
    expectRefusedInChild(scratch,
        writeDamagedAttributes(scratch, "/g", "counts",
            { std::begin(attributeDamages), std::end(attributeDamages) }, ""),
        childRefused);
}

// The root group's attributes are read first of all, for the file's
// version: one that does not decode refuses the file.
TEST(AttributeMessages, ARootGroupWhoseAttributeMessageDoesNotDecodeRefusesTheFile)
{
    ScratchFolder scratch;
    expectRefusedInChild(scratch,
        writeDamagedAttributes(scratch, "/", "lumf.version.minor",
            { attributeDamages[0], attributeDamages[5] }, "root, "),
        rootRefused);
}
