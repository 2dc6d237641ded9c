#include "ChildEnd.h"
#include "StoredHeaderBytes.h"

#include "hdf5/Hdf5Support.h"
#include "hdf5/Lookup3Hash.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/MaterialFileError.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/ResourceNodes.h>
#include <miravel/utils/Texture.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// A refusal names the object by the path the reader knows and the file by
// the name the user opened it by. A lazy opening opens groups by their
// address, which gives them no path in HDF5: asked for one, HDF5 walks
// every group of the file, damaged ones included, and a file opened for
// changing is known to HDF5 by a descriptor's name.

namespace {

using lumf::LumfFile;
using lumf::test::storedNumber;
using lumf::test::storeNumber;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

/// One damage to a group that HDF5's walk for a name meets before "/m",
/// which the eager openings refuse.
struct WalkedDamage {
    const char* title;
    /// The damaged group.
    const char* group;
    std::function<void(std::string& bytes, std::uint64_t header)> damage;
    /// Why the eager openings refuse the group.
    std::string fault;
};

/// The version 2 B-tree header of dense link storage that indexes the
/// links by the hash of their names (record type 5).
std::size_t nameIndexHeader(const std::string& bytes)
{
    const std::size_t found = bytes.find(std::string("BTHD\0\x05", 6));
    EXPECT_NE(found, std::string::npos);
    return found == std::string::npos ? 0 : found;
}

const WalkedDamage walkedDamages[] = {
    { "a dense group whose name index counts a record more", "/g",
        [](std::string& bytes, std::uint64_t) {
            // The root's record count follows the root's address; the
            // header's checksum covers its first 34 bytes.
            const std::size_t header = nameIndexHeader(bytes);
            storeNumber(bytes, header + 24, 2, storedNumber(bytes, header + 24, 2) + 1);
            storeNumber(bytes, header + 34, 4,
                lumf::hdf5::lookup3Hash(
                    reinterpret_cast<const unsigned char*>(bytes.data()) + header, 34));
        },
        "dense link storage with a B-tree whose record counts do not match its records" },
    { "a link message of unknown version", "/a",
        [](std::string& bytes, std::uint64_t header) {
            // A hard link of an ASCII name without creation order: its
            // version and flags come right before the name's length.
            const std::size_t name = bytes.find("\x05"
                                                "child",
                header);
            ASSERT_LT(name, lumf::test::firstChunkEnd(bytes, header));
            ASSERT_EQ(bytes[name - 2], 1);
            ASSERT_EQ(bytes[name - 1], 0);
            bytes[name - 2] = 9;
            lumf::test::resealHeader(bytes, header);
        },
        "a link message of unknown version 9" },
};

/// Writes the texture node "t" below `parent`: its "Data" is kept in chunks
/// through the filter "scaleoffset", whose reads are refused.
void writeScaledTexture(hid_t parent)
{
    const lumf::hdf5::Handle node(
        H5Gcreate2(parent, "t", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    ASSERT_TRUE(node);
    const lumf::hdf5::Handle text(H5Tcopy(H5T_C_S1), H5Tclose);
    ASSERT_GE(H5Tset_size(text.get(), H5T_VARIABLE), 0);
    const lumf::hdf5::Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
    const lumf::hdf5::Handle type(
        H5Acreate2(node.get(), "lumf.type", text.get(), scalar.get(), H5P_DEFAULT, H5P_DEFAULT),
        H5Aclose);
    const char* key = "com.orvane.Data";
    ASSERT_GE(H5Awrite(type.get(), text.get(), &key), 0);
    const hsize_t extents[] = { 4, 4 };
    const lumf::hdf5::Handle space(H5Screate_simple(2, extents, nullptr), H5Sclose);
    const lumf::hdf5::Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    ASSERT_GE(H5Pset_chunk(creation.get(), 2, extents), 0);
    ASSERT_GE(H5Pset_scaleoffset(creation.get(), H5Z_SO_FLOAT_DSCALE, 2), 0);
    const lumf::hdf5::Handle data(H5Dcreate2(node.get(), "Data", H5T_NATIVE_FLOAT, space.get(),
                                      H5P_DEFAULT, creation.get(), H5P_DEFAULT),
        H5Dclose);
    const std::array<float, 16> values {};
    ASSERT_GE(
        H5Dwrite(data.get(), H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
}

/// Writes a material file in the format the project writes: "/a" holds the
/// group "child", "/g" twelve child groups in dense storage, "/m" the
/// dataset "d" of four integers and the texture "t"; then damages it as
/// `damage` says. A walk of the file in name order meets "/a" and "/g"
/// before "/m".
void writeDamaged(const std::filesystem::path& path, const WalkedDamage& damage)
{
    {
        const lumf::hdf5::Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
        ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_V18, H5F_LIBVER_V18), 0);
        const lumf::hdf5::Handle file = lumf::test::createVersion100File(path, access.get());
        ASSERT_TRUE(file);
        const auto makeGroup = [](hid_t parent, const std::string& name) {
            return lumf::hdf5::Handle(
                H5Gcreate2(parent, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
        };
        const lumf::hdf5::Handle a = makeGroup(file.get(), "a");
        ASSERT_TRUE(a && makeGroup(a.get(), "child"));
        const lumf::hdf5::Handle g = makeGroup(file.get(), "g");
        for (int index = 0; index < 12; ++index)
            ASSERT_TRUE(makeGroup(g.get(), "child" + std::to_string(100 + index)));
        const lumf::hdf5::Handle m = makeGroup(file.get(), "m");
        const hsize_t extent = 4;
        const lumf::hdf5::Handle space(H5Screate_simple(1, &extent, nullptr), H5Sclose);
        const lumf::hdf5::Handle d(H5Dcreate2(m.get(), "d", H5T_NATIVE_INT32, space.get(),
                                       H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
            H5Dclose);
        const std::array<std::int32_t, 4> values { 1, 2, 3, 4 };
        ASSERT_GE(
            H5Dwrite(d.get(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
        writeScaledTexture(m.get());
    }
    const std::uint64_t header = lumf::test::headerAddress(path, damage.group);
    ASSERT_NE(header, 0u);
    std::string bytes = fileBytes(path);
    damage.damage(bytes, header);
    writeFileBytes(path, bytes);
}

/// " (object "<object>" in file "<path>")".
std::string placed(const std::string& object, const std::filesystem::path& path)
{
    return " (object \"" + object + "\" in file \"" + path.string() + "\")";
}

/// The text the eager opening of `path` (read-only, or for changing) left,
/// "opened" when it opened.
std::string eagerRefusal(const std::filesystem::path& path, bool readOnly)
{
    const LumfFile file(path, false, readOnly, false);
    return file.isOpen() ? "opened" : lumf::getLastFailure();
}

/// The text a refused read of "/m/d" left in a lazy opening of `path`: the
/// read asks for three elements of the four stored. "read" when it was not
/// refused; the exception's text when the walk to "/m" threw.
std::string lazyReadRefusal(const std::filesystem::path& path)
{
    try {
        const LumfFile lazy(path, false, true, true);
        const lumf::LumfBaseNode* material = lazy.isOpen() ? lazy.getNodeByPath("m") : nullptr;
        if (!material)
            return "no /m";
        std::array<std::int32_t, 3> values {};
        if (material->readData("d", values.data(), values.size(), H5T_NATIVE_INT32))
            return "read";
        return lumf::getLastFailure();
    } catch (const lumf::MaterialFileError& error) {
        return error.what();
    }
}

/// The text a refused read of the texture "/m/t" left in a lazy opening of
/// `path`, read as a material's textures are; "read" when it was not
/// refused, the exception's text when the walk to the texture threw.
std::string lazyTextureRefusal(const std::filesystem::path& path)
{
    try {
        const LumfFile lazy(path, false, true, true);
        const auto* texture = lazy.isOpen()
            ? dynamic_cast<const lumf::LumfDataNode*>(lazy.getNodeByPath("m/t"))
            : nullptr;
        if (!texture)
            return "no /m/t";
        MIRAVEL::utils::Texture<float> image;
        if (texture->readTexture(image, 0, false))
            return "read";
        return lumf::getLastFailure();
    } catch (const lumf::MaterialFileError& error) {
        return error.what();
    }
}

} // namespace

TEST(RefusalPlaces, ARefusedLazyReadNamesItsObjectWithoutHdf5WalkingTheDamagedFile)
{
    ScratchFolder scratch;
    for (const WalkedDamage& damage : walkedDamages) {
        SCOPED_TRACE(damage.title);
        const auto path = scratch / (std::string(damage.title) + ".lumf");
        writeDamaged(path, damage);
        const std::string refusedGroup
            = "Damaged group: " + damage.fault + placed(damage.group, path);
        const std::string refusedRead
            = "Dataset holds 4 elements, the read asks for 3" + placed("/m/d", path);
        const std::string refusedTexture = "texture data: \"Data\" could not be read as floats: "
                                           "Dataset uses the filter \"scaleoffset\", which cannot "
                                           "be read"
            + placed("/m/t/Data", path);
        const lumf::test::ChildEnd end
            = lumf::test::endOfChild(scratch / (std::string(damage.title) + ".stderr"), [&] {
                  // The eager openings, the one for changing too, refuse the
                  // damage; the lazy one never reaches it.
                  const std::string readOnly = eagerRefusal(path, true);
                  const std::string forChanging = eagerRefusal(path, false);
                  const std::string lazy = lazyReadRefusal(path);
                  const std::string texture = lazyTextureRefusal(path);
                  EXPECT_EQ(readOnly, refusedGroup);
                  EXPECT_EQ(forChanging, refusedGroup);
                  EXPECT_EQ(lazy, refusedRead);
                  EXPECT_EQ(texture, refusedTexture);
                  return lumf::test::reportAfterShutdown(readOnly == refusedGroup
                      && forChanging == refusedGroup && lazy == refusedRead
                      && texture == refusedTexture);
              });
        EXPECT_EQ(end.report, 0) << end.printed;
        EXPECT_EQ(end.printed.find(lumf::test::shutdownLoop), std::string::npos) << end.printed;
    }
}
