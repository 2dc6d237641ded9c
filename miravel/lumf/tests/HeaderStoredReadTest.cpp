#include "CoreFixtures.h"
#include "FileImageBytes.h"

#include "hdf5/Hdf5Support.h"
#include "hdf5/ObjectHeaderCheck.h"
#include "node/StringAttributeReading.h"

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/StoredString.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// The small attributes and the links every opening of a material file asks
// for are read from the bytes of the headers the checks walked, where the
// headers store them as HDF5 writes them. What is read so must be what
// HDF5 reads, in every format HDF5 writes; what is stored otherwise is left
// to HDF5; and a damaged text is still refused.

namespace {

using lumf::hdf5::Handle;
using lumf::hdf5::StoredAttributeRead;
using MIRAVEL::utils::test::ScratchFolder;

const H5F_libver_t writtenFormats[] = { H5F_LIBVER_EARLIEST, H5F_LIBVER_V18, H5F_LIBVER_LATEST };

/// A new file whose objects take the format of `format`: the oldest one
/// (the default, what h5py writes), that of 1.8, or the newest one.
hid_t createFileOfFormat(const std::filesystem::path& path, H5F_libver_t format)
{
    const Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    H5Pset_libver_bounds(
        access.get(), format, format == H5F_LIBVER_EARLIEST ? H5F_LIBVER_LATEST : format);
    return H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.get());
}

hid_t variableTextType(H5T_cset_t set)
{
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    H5Tset_cset(type, set);
    return type;
}

void putTextAttribute(hid_t object, const char* name, const char* text, H5T_cset_t set, hid_t space)
{
    const Handle type(variableTextType(set), H5Tclose);
    const Handle attribute(
        H5Acreate2(object, name, type.get(), space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    ASSERT_TRUE(attribute);
    ASSERT_GE(H5Awrite(attribute.get(), type.get(), &text), 0);
}

template <typename Value>
void putNumberAttribute(hid_t object, const char* name, hid_t type, Value value, hid_t space)
{
    const Handle attribute(
        H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    ASSERT_TRUE(attribute);
    ASSERT_GE(H5Awrite(attribute.get(), type, &value), 0);
}

/// Attributes of every form the readers meet, on the groups "g" (texts) and
/// "n" (numbers) and on the dataset "d".
void putEveryAttributeForm(hid_t file)
{
    const Handle group(H5Gcreate2(file, "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    const Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
    const hsize_t one = 1;
    const hsize_t two = 2;
    const Handle single(H5Screate_simple(1, &one, nullptr), H5Sclose);
    const Handle pair(H5Screate_simple(1, &two, nullptr), H5Sclose);
    putTextAttribute(group.get(), "ascii", "com.orvane.Material", H5T_CSET_ASCII, scalar.get());
    putTextAttribute(group.get(), "utf8", "Gr\xc3\xbcn \xe2\x9c\x93", H5T_CSET_UTF8, scalar.get());
    putTextAttribute(group.get(), "empty", "", H5T_CSET_ASCII, scalar.get());
    putTextAttribute(group.get(), "null", nullptr, H5T_CSET_ASCII, scalar.get());
    putTextAttribute(group.get(), "one of one", "listed", H5T_CSET_ASCII, single.get());
    {
        const Handle type(variableTextType(H5T_CSET_ASCII), H5Tclose);
        const Handle attribute(
            H5Acreate2(group.get(), "two", type.get(), pair.get(), H5P_DEFAULT, H5P_DEFAULT),
            H5Aclose);
        const char* texts[] = { "first", "second" };
        ASSERT_GE(H5Awrite(attribute.get(), type.get(), texts), 0);
    }
    {
        const Handle fixed(H5Tcopy(H5T_C_S1), H5Tclose);
        H5Tset_size(fixed.get(), 6);
        const Handle attribute(
            H5Acreate2(group.get(), "fixed", fixed.get(), scalar.get(), H5P_DEFAULT, H5P_DEFAULT),
            H5Aclose);
        ASSERT_GE(H5Awrite(attribute.get(), fixed.get(), "fixed"), 0);
    }
    // A header of the newer formats keeps 8 attributes at most.
    const Handle numbers(H5Gcreate2(file, "n", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    putNumberAttribute(numbers.get(), "int32", H5T_STD_I32LE, std::int32_t(-123456), scalar.get());
    putNumberAttribute(numbers.get(), "int32 of one", H5T_STD_I32LE, std::int32_t(7), single.get());
    putNumberAttribute(numbers.get(), "big-endian", H5T_STD_I32BE, std::int32_t(-9), scalar.get());
    putNumberAttribute(
        numbers.get(), "unsigned", H5T_STD_U32LE, std::uint32_t(4000000000u), scalar.get());
    putNumberAttribute(numbers.get(), "int64", H5T_STD_I64LE, std::int64_t(1) << 40, scalar.get());
    putNumberAttribute(numbers.get(), "int16", H5T_STD_I16LE, std::int16_t(-3), scalar.get());
    putNumberAttribute(numbers.get(), "double", H5T_IEEE_F64LE, 2.5, scalar.get());
    const Handle dataset(
        H5Dcreate2(file, "d", H5T_NATIVE_INT, scalar.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
        H5Dclose);
    putTextAttribute(dataset.get(), "lumf.datatype", "half", H5T_CSET_ASCII, scalar.get());
}

const char* const askedAttributeNames[]
    = { "ascii", "utf8", "empty", "null", "one of one", "two", "fixed", "int32", "int32 of one",
          "big-endian", "unsigned", "int64", "int16", "double", "missing" };

/// What HDF5's own read of the text attribute `name` gives: nothing for no
/// single variable-length string.
std::optional<lumf::StoredString> textHdf5Reads(hid_t object, const char* name)
{
    lumf::hdf5::QuietErrors quiet;
    if (H5Aexists(object, name) <= 0)
        return std::nullopt;
    const Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
    const Handle stored(H5Aget_type(attribute.get()), H5Tclose);
    const Handle space(H5Aget_space(attribute.get()), H5Sclose);
    if (H5Tis_variable_str(stored.get()) <= 0 || H5Sget_simple_extent_npoints(space.get()) != 1)
        return std::nullopt;
    const H5T_cset_t set = H5Tget_cset(stored.get());
    const Handle memory(variableTextType(set), H5Tclose);
    char* text = nullptr;
    EXPECT_GE(H5Aread(attribute.get(), memory.get(), &text), 0);
    lumf::StoredString value { text ? text : "", set == H5T_CSET_UTF8 };
    H5free_memory(text);
    return value;
}

/// What HDF5's own read of the integer attribute `name` as a native int
/// gives: nothing for no single integer.
std::optional<std::int32_t> numberHdf5Reads(hid_t object, const char* name)
{
    lumf::hdf5::QuietErrors quiet;
    if (H5Aexists(object, name) <= 0)
        return std::nullopt;
    const Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
    std::int32_t value = 0;
    if (!lumf::hdf5::readSingleIntAttribute(attribute.get(), H5T_NATIVE_INT32, &value))
        return std::nullopt;
    return value;
}

haddr_t headerAddressOf(hid_t object)
{
    H5O_info_t info {};
    EXPECT_GE(H5Oget_info2(object, &info, H5O_INFO_BASIC), 0);
    return info.addr;
}

// Each attribute read from the header's bytes reads as HDF5 reads it; one
// the bytes cannot tell is left to HDF5, and never misread as missing.
TEST(HeaderStoredRead, AttributesReadAsHdf5ReadsThem)
{
    ScratchFolder scratch;
    for (const H5F_libver_t newest : writtenFormats) {
        const auto path = scratch / ("attributes" + std::to_string(int(newest)) + ".h5");
        {
            const Handle file(createFileOfFormat(path, newest), H5Fclose);
            ASSERT_TRUE(file);
            putEveryAttributeForm(file.get());
        }
        const Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        ASSERT_TRUE(file);
        for (const char* objectName : { "g", "n", "d" }) {
            const Handle object(H5Oopen(file.get(), objectName, H5P_DEFAULT), H5Oclose);
            const haddr_t address = headerAddressOf(object.get());
            for (const char* name : askedAttributeNames) {
                SCOPED_TRACE(std::string(objectName) + " " + name + ", newest format "
                    + std::to_string(int(newest)));
                const std::optional<lumf::StoredString> expected
                    = textHdf5Reads(object.get(), name);
                std::string text;
                bool utf8 = false;
                const StoredAttributeRead read
                    = lumf::hdf5::readHeaderText(file.get(), address, name, text, utf8);
                if (read == StoredAttributeRead::read) {
                    ASSERT_TRUE(expected);
                    EXPECT_EQ(text, expected->text);
                    EXPECT_EQ(utf8, expected->isUtf8);
                } else if (read == StoredAttributeRead::notRead) {
                    EXPECT_FALSE(expected);
                }
                // The checked read, through the header or through HDF5.
                lumf::StoredString value;
                const bool readByNode = lumf::detail::readStringAttributeOfChecked(
                    nullptr, object.get(), address, name, value);
                EXPECT_EQ(readByNode, expected.has_value());
                if (readByNode && expected) {
                    EXPECT_EQ(value.text, expected->text);
                    EXPECT_EQ(value.isUtf8, expected->isUtf8);
                }

                const std::optional<std::int32_t> number = numberHdf5Reads(object.get(), name);
                std::int32_t stored = 0;
                const StoredAttributeRead readNumber
                    = lumf::hdf5::readHeaderInt32(file.get(), address, name, stored);
                if (readNumber == StoredAttributeRead::read) {
                    ASSERT_TRUE(number);
                    EXPECT_EQ(stored, *number);
                } else if (readNumber == StoredAttributeRead::notRead) {
                    EXPECT_FALSE(number);
                }
            }
        }
        // The plain forms HDF5 writes are read from the bytes, not left to
        // HDF5: that is what spares its calls.
        const Handle group(H5Gopen2(file.get(), "g", H5P_DEFAULT), H5Gclose);
        std::string text;
        bool utf8 = false;
        std::int32_t number = 0;
        for (const char* name : { "ascii", "utf8", "empty", "null", "one of one" }) {
            SCOPED_TRACE(name);
            EXPECT_EQ(lumf::hdf5::readHeaderText(
                          file.get(), headerAddressOf(group.get()), name, text, utf8),
                StoredAttributeRead::read);
        }
        const Handle numbers(H5Gopen2(file.get(), "n", H5P_DEFAULT), H5Gclose);
        EXPECT_EQ(lumf::hdf5::readHeaderInt32(
                      file.get(), headerAddressOf(numbers.get()), "int32", number),
            StoredAttributeRead::read);
        EXPECT_EQ(lumf::hdf5::readHeaderText(
                      file.get(), headerAddressOf(group.get()), "missing", text, utf8),
            StoredAttributeRead::notRead);
    }
}

// Attributes kept in dense storage, which the header's bytes do not hold,
// are HDF5's to read.
TEST(HeaderStoredRead, AttributesInDenseStorageAreLeftToHdf5)
{
    ScratchFolder scratch;
    const auto path = scratch / "dense.h5";
    {
        const Handle file(createFileOfFormat(path, H5F_LIBVER_LATEST), H5Fclose);
        const Handle creation(H5Pcreate(H5P_GROUP_CREATE), H5Pclose);
        H5Pset_attr_phase_change(creation.get(), 0, 0);
        const Handle group(
            H5Gcreate2(file.get(), "g", H5P_DEFAULT, creation.get(), H5P_DEFAULT), H5Gclose);
        const Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
        putTextAttribute(
            group.get(), "lumf.type", "com.orvane.Material", H5T_CSET_ASCII, scalar.get());
    }
    const Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    const Handle group(H5Gopen2(file.get(), "g", H5P_DEFAULT), H5Gclose);
    std::string text;
    bool utf8 = false;
    for (const char* name : { "lumf.type", "missing" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(
            lumf::hdf5::readHeaderText(file.get(), headerAddressOf(group.get()), name, text, utf8),
            StoredAttributeRead::askHdf5);
    }
    lumf::StoredString value;
    ASSERT_TRUE(lumf::detail::readStringAttributeOfChecked(
        nullptr, group.get(), headerAddressOf(group.get()), "lumf.type", value));
    EXPECT_EQ(value.text, "com.orvane.Material");
}

// A text whose stored form or heap entry is damaged is refused by the read
// from the header's bytes as by HDF5's checked one, and no byte is handed
// out that the file does not hold.
TEST(HeaderStoredRead, DamagedTextsAreRefusedWithoutHdf5)
{
    ScratchFolder scratch;
    const auto written = scratch / "texts.h5";
    const char* const longText = "a text of thirty-two characters!";
    const char* const shortText = "short";
    {
        // Headers of the oldest format keep no checksum: a changed stored
        // form is what such a damaged header holds.
        const Handle file(createFileOfFormat(written, H5F_LIBVER_EARLIEST), H5Fclose);
        const Handle group(
            H5Gcreate2(file.get(), "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
        const Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
        putTextAttribute(group.get(), "long", longText, H5T_CSET_ASCII, scalar.get());
        putTextAttribute(group.get(), "short", shortText, H5T_CSET_ASCII, scalar.get());
    }
    const std::string pristine = lumf::test::fileBytes(written);
    const std::size_t collection = pristine.find("GCOL");
    ASSERT_NE(collection, std::string::npos);
    const std::size_t longForm
        = lumf::test::storedTextForm(pristine, std::strlen(longText), collection);
    const std::size_t shortForm
        = lumf::test::storedTextForm(pristine, std::strlen(shortText), collection);
    ASSERT_NE(longForm, std::string::npos);
    ASSERT_NE(shortForm, std::string::npos);
    // The collection's header (16 bytes), then each object: a header of 16
    // bytes (index, count, reserved, size) and its bytes padded to 8.
    const std::size_t firstObject = collection + 16;

    const struct {
        const char* what;
        std::size_t offset;
        std::uint64_t value;
        int bytes;
        /// What the long text's read gives; nothing for a refusal.
        std::optional<std::string> expected;
    } cases[] = {
        { "as written", 0, 0, 0, std::string(longText) },
        { "index past the objects", longForm + 12, 7, 4, std::nullopt },
        { "index of the free space", longForm + 12, 0, 4, std::nullopt },
        // HDF5 would copy the 32 bytes into a buffer of 5.
        { "length shorter than its object", longForm, 5, 4, std::nullopt },
        // HDF5 would allocate and clear 750 MB for it.
        { "length longer than the file", longForm, 750000000, 4, std::nullopt },
        { "collection past the file's end", longForm + 4, std::uint64_t(1) << 40, 8, std::nullopt },
        { "collection without its signature", collection, 0x4c4f4347u ^ 1u, 4, std::nullopt },
        { "first object longer than the file", firstObject + 8, std::uint64_t(1) << 40, 8,
            std::nullopt },
        // The short object read for a longer text: its own bytes, then
        // nothing the file does not hold.
        { "index of a shorter object", longForm + 12, 2, 4, std::string(shortText) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = scratch / "damaged.h5";
        lumf::test::writeWithField(pristine, c.offset, c.value, c.bytes, path);
        lumf::hdf5::QuietErrors quiet;
        const Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        ASSERT_TRUE(file);
        const Handle group(H5Gopen2(file.get(), "g", H5P_DEFAULT), H5Gclose);
        std::string text;
        bool utf8 = false;
        const StoredAttributeRead read = lumf::hdf5::readHeaderText(
            file.get(), headerAddressOf(group.get()), "long", text, utf8);
        EXPECT_EQ(read, c.expected ? StoredAttributeRead::read : StoredAttributeRead::notRead);
        if (c.expected && read == StoredAttributeRead::read) {
            EXPECT_EQ(text, *c.expected);
        }
        // A save takes the texts as they are only where both read.
        EXPECT_EQ(lumf::hdf5::storedAttributesArePlain(file.get(), headerAddressOf(group.get())),
            c.expected.has_value());
        lumf::StoredString value;
        EXPECT_EQ(lumf::LumfBaseNode::readStringAttribute(group.get(), "long", value),
            c.expected.has_value());
        // The other text is not hurt by the damage to this one's form.
        if (c.offset >= longForm && c.offset < longForm + 16) {
            EXPECT_TRUE(lumf::LumfBaseNode::readStringAttribute(group.get(), "short", value));
            EXPECT_EQ(value.text, shortText);
        }
    }
}

/// Whether HDF5 finds every attribute of `object` to hold one signed
/// 32-bit integer or one variable-length text it reads: values a copy
/// takes with no reference, sequence or damaged text to follow.
bool plainAsHdf5FindsThem(hid_t object)
{
    lumf::hdf5::QuietErrors quiet;
    bool plain = true;
    const herr_t walked = H5Aiterate2(
        object, H5_INDEX_NAME, H5_ITER_NATIVE, nullptr,
        [](hid_t owner, const char* name, const H5A_info_t*, void* data) -> herr_t {
            const Handle attribute(H5Aopen(owner, name, H5P_DEFAULT), H5Aclose);
            const Handle type(H5Aget_type(attribute.get()), H5Tclose);
            const Handle space(H5Aget_space(attribute.get()), H5Sclose);
            bool read = false;
            if (H5Sget_simple_extent_npoints(space.get()) == 1
                && H5Tis_variable_str(type.get()) > 0) {
                char* text = nullptr;
                const Handle memory(H5Tcopy(type.get()), H5Tclose);
                read = H5Aread(attribute.get(), memory.get(), &text) >= 0;
                H5free_memory(text);
            } else if (H5Sget_simple_extent_npoints(space.get()) == 1
                && H5Tequal(type.get(), H5T_STD_I32LE) > 0) {
                std::int32_t number = 0;
                read = H5Aread(attribute.get(), H5T_STD_I32LE, &number) >= 0;
            }
            *static_cast<bool*>(data) = *static_cast<bool*>(data) && read;
            return 0;
        },
        &plain);
    return walked >= 0 && plain;
}

/// Puts the attribute "a" of `type` and `space` on `object`, its value
/// zeros (no reference, sequence or text then leads anywhere).
void putZeroAttribute(hid_t object, hid_t type, hid_t space)
{
    const Handle attribute(
        H5Acreate2(object, "a", type, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    ASSERT_TRUE(attribute);
    std::vector<unsigned char> zeros(H5Tget_size(type) * 4, 0);
    ASSERT_GE(H5Awrite(attribute.get(), type, zeros.data()), 0);
}

// A save copies every attribute of every object; where the checked header
// reads them all as values that need no further check, HDF5 is not asked to
// decode them again. That answer must be HDF5's own, in every format, and
// the plain forms HDF5 writes must be found plain.
TEST(HeaderStoredRead, AttributesFoundPlainAreThoseHdf5FindsPlain)
{
    const Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
    const hsize_t one = 1;
    const hsize_t two = 2;
    const Handle single(H5Screate_simple(1, &one, nullptr), H5Sclose);
    const Handle pair(H5Screate_simple(1, &two, nullptr), H5Sclose);
    const Handle text(variableTextType(H5T_CSET_ASCII), H5Tclose);
    const Handle fixedText(H5Tcopy(H5T_C_S1), H5Tclose);
    H5Tset_size(fixedText.get(), 6);
    const Handle sequence(H5Tvlen_create(H5T_NATIVE_INT32), H5Tclose);
    const Handle compound(H5Tcreate(H5T_COMPOUND, sizeof(char*) + 4), H5Tclose);
    H5Tinsert(compound.get(), "text", 0, text.get());
    H5Tinsert(compound.get(), "number", sizeof(char*), H5T_STD_I32LE);
    const struct {
        const char* what;
        /// The attribute's type and shape; none for no attribute.
        hid_t type;
        hid_t space;
        /// Whether the header's bytes tell, and HDF5 is spared.
        bool spared;
    } cases[] = {
        { "no attribute", -1, -1, true },
        { "text", text.get(), scalar.get(), true },
        { "text of one", text.get(), single.get(), true },
        { "two texts", text.get(), pair.get(), false },
        { "fixed-length text", fixedText.get(), scalar.get(), false },
        { "int32", H5T_STD_I32LE, scalar.get(), true },
        { "int32 of one", H5T_STD_I32LE, single.get(), true },
        { "two int32", H5T_STD_I32LE, pair.get(), false },
        { "big-endian int32", H5T_STD_I32BE, scalar.get(), false },
        { "unsigned", H5T_STD_U32LE, scalar.get(), false },
        { "double", H5T_IEEE_F64LE, scalar.get(), false },
        { "reference", H5T_STD_REF_OBJ, scalar.get(), false },
        { "sequence", sequence.get(), scalar.get(), false },
        { "compound with a text", compound.get(), scalar.get(), false },
    };
    ScratchFolder scratch;
    for (const H5F_libver_t newest : writtenFormats) {
        const auto path = scratch / ("plain" + std::to_string(int(newest)) + ".h5");
        {
            const Handle file(createFileOfFormat(path, newest), H5Fclose);
            ASSERT_TRUE(file);
            for (const auto& c : cases) {
                const Handle group(
                    H5Gcreate2(file.get(), c.what, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                    H5Gclose);
                if (c.type >= 0)
                    putZeroAttribute(group.get(), c.type, c.space);
            }
            // A plain attribute beside one that is not.
            const Handle both(
                H5Gcreate2(file.get(), "both", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
            putTextAttribute(both.get(), "text", "plain", H5T_CSET_ASCII, scalar.get());
            putNumberAttribute(both.get(), "double", H5T_IEEE_F64LE, 2.5, scalar.get());
            if (newest != H5F_LIBVER_EARLIEST) {
                // Plain values, kept in dense storage.
                const Handle creation(H5Pcreate(H5P_GROUP_CREATE), H5Pclose);
                H5Pset_attr_phase_change(creation.get(), 0, 0);
                const Handle dense(
                    H5Gcreate2(file.get(), "dense", H5P_DEFAULT, creation.get(), H5P_DEFAULT),
                    H5Gclose);
                putTextAttribute(dense.get(), "text", "plain", H5T_CSET_ASCII, scalar.get());
            }
        }
        const Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        ASSERT_TRUE(file);
        std::vector<std::pair<std::string, bool>> objects;
        for (const auto& c : cases)
            objects.emplace_back(c.what, c.spared);
        objects.emplace_back("both", false);
        if (newest != H5F_LIBVER_EARLIEST)
            objects.emplace_back("dense", false);
        for (const auto& [name, spared] : objects) {
            SCOPED_TRACE(name + ", newest format " + std::to_string(int(newest)));
            const Handle group(H5Gopen2(file.get(), name.c_str(), H5P_DEFAULT), H5Gclose);
            ASSERT_TRUE(group);
            const bool plain
                = lumf::hdf5::storedAttributesArePlain(file.get(), headerAddressOf(group.get()));
            if (plain) {
                EXPECT_TRUE(plainAsHdf5FindsThem(group.get()));
            }
            EXPECT_EQ(plain, spared);
        }
    }
}

/// The links of `group` as HDF5 lists them in name order, each with what
/// its object's query tells.
std::vector<lumf::hdf5::LinkedObject> linksHdf5Lists(hid_t group)
{
    std::vector<lumf::hdf5::LinkedObject> links;
    H5Literate(
        group, H5_INDEX_NAME, H5_ITER_INC, nullptr,
        [](hid_t parent, const char* name, const H5L_info_t* link, void* data) -> herr_t {
            lumf::hdf5::LinkedObject listed { name, H5O_TYPE_UNKNOWN, 0, HADDR_UNDEF };
            if (link->type == H5L_TYPE_HARD) {
                H5O_info_t object {};
                if (H5Oget_info_by_name2(parent, name, &object, H5O_INFO_BASIC, H5P_DEFAULT) < 0)
                    return -1;
                listed = { name, object.type, object.rc, link->u.address };
            }
            static_cast<std::vector<lumf::hdf5::LinkedObject>*>(data)->push_back(listed);
            return 0;
        },
        &links);
    return links;
}

/// A group "g" of 8 links of every kind (the most a group of the newer
/// formats keeps in its header), in an order that is not that of their
/// names, and a group "many" of `manyLinks` groups.
void putEveryLinkKind(hid_t file, int manyLinks)
{
    const Handle creation(H5Pcreate(H5P_GROUP_CREATE), H5Pclose);
    H5Pset_link_creation_order(creation.get(), H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
    const Handle group(H5Gcreate2(file, "g", H5P_DEFAULT, creation.get(), H5P_DEFAULT), H5Gclose);
    for (const char* name : { "zeta", "Alpha", "\xc3\xa9t\xc3\xa9" })
        H5Gclose(H5Gcreate2(group.get(), name, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    H5Lcreate_hard(group.get(), "zeta", group.get(), "again", H5P_DEFAULT, H5P_DEFAULT);
    const Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
    H5Dclose(H5Dcreate2(
        group.get(), "data", H5T_NATIVE_INT, scalar.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    const Handle type(H5Tcopy(H5T_NATIVE_DOUBLE), H5Tclose);
    H5Tcommit2(group.get(), "type", type.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Lcreate_soft("/g/zeta", group.get(), "soft", H5P_DEFAULT, H5P_DEFAULT);
    H5Lcreate_external("other.h5", "/x", group.get(), "external", H5P_DEFAULT, H5P_DEFAULT);
    const Handle many(H5Gcreate2(file, "many", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    for (int link = 0; link < manyLinks; ++link)
        H5Gclose(H5Gcreate2(many.get(), ("m" + std::to_string(link)).c_str(), H5P_DEFAULT,
            H5P_DEFAULT, H5P_DEFAULT));
}

// A group's links listed from its header's bytes are those HDF5 lists, in
// its order, with what HDF5 tells of their objects; a group whose links
// lie elsewhere (dense storage, the oldest format's symbol table) is left
// to HDF5.
TEST(HeaderStoredRead, LinksListAsHdf5ListsThem)
{
    ScratchFolder scratch;
    for (const H5F_libver_t newest : writtenFormats) {
        // Dense from 9 links on in the newer formats.
        for (const int manyLinks : { 3, 12 }) {
            SCOPED_TRACE("newest format " + std::to_string(int(newest)) + ", "
                + std::to_string(manyLinks) + " links");
            const auto path = scratch / "links.h5";
            {
                const Handle file(createFileOfFormat(path, newest), H5Fclose);
                ASSERT_TRUE(file);
                putEveryLinkKind(file.get(), manyLinks);
            }
            const Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
            for (const char* name : { "/", "g", "many" }) {
                SCOPED_TRACE(name);
                const Handle group(H5Gopen2(file.get(), name, H5P_DEFAULT), H5Gclose);
                const std::vector<lumf::hdf5::LinkedObject> expected = linksHdf5Lists(group.get());
                std::vector<lumf::hdf5::LinkedObject> listed;
                const lumf::hdf5::StoredLinksRead read = lumf::hdf5::listLinksInPlace(
                    group.get(), headerAddressOf(group.get()), 32, listed);
                // The oldest format keeps links in a symbol table (a group
                // tracking their creation order takes the newer one); the
                // newer ones move more than 8 to dense storage.
                H5G_info_t info {};
                ASSERT_GE(H5Gget_info(group.get(), &info), 0);
                const bool inPlace = info.storage_type == H5G_STORAGE_TYPE_COMPACT;
                EXPECT_EQ(inPlace,
                    std::string(name) == "g"
                        || (newest != H5F_LIBVER_EARLIEST
                            && (std::string(name) == "/" || manyLinks <= 8)));
                EXPECT_EQ(read,
                    inPlace ? lumf::hdf5::StoredLinksRead::listed
                            : lumf::hdf5::StoredLinksRead::askHdf5);
                if (read != lumf::hdf5::StoredLinksRead::listed)
                    continue;
                ASSERT_EQ(listed.size(), expected.size());
                for (std::size_t link = 0; link < listed.size(); ++link) {
                    SCOPED_TRACE(expected[link].name);
                    EXPECT_EQ(listed[link].name, expected[link].name);
                    EXPECT_EQ(listed[link].kind, expected[link].kind);
                    EXPECT_EQ(listed[link].referenceCount, expected[link].referenceCount);
                    EXPECT_EQ(listed[link].address, expected[link].address);
                }
                std::vector<lumf::hdf5::LinkedObject> few;
                if (expected.size() > 1) {
                    EXPECT_EQ(lumf::hdf5::listLinksInPlace(group.get(),
                                  headerAddressOf(group.get()), expected.size() - 1, few),
                        lumf::hdf5::StoredLinksRead::tooMany);
                }
            }
        }
    }
}

/// The number HDF5 gives the next attribute it opens: it counts up and
/// never hands one out twice.
hid_t nextAttributeIdentifier(hid_t file)
{
    const Handle attribute(H5Aopen(file, "probe", H5P_DEFAULT), H5Aclose);
    return attribute.get();
}

const std::int32_t storedValues[] = { 3, 1, 4 };

/// A material file at `path` holding the material "M" with the volumetric
/// representation "0", which holds `storedValues` as "values".
void writeMaterialFile(const std::filesystem::path& path)
{
    lumf::LumfFile file(path, true, false, false);
    auto* material = dynamic_cast<lumf::LumfMaterialNode*>(file.getMaterialsNode(true)->createChild(
        "M", lumf::LumfMaterialNode::staticTypeKey(), false));
    ASSERT_TRUE(material);
    lumf::LumfBaseNode* representation = material->getRepresentationsNode(true)->createChild(
        "0", lumf::LumfVolumetricRepresentationNode::staticTypeKey(), false);
    ASSERT_TRUE(representation);
    const std::uint64_t count = std::size(storedValues);
    ASSERT_TRUE(representation->writeData(
        "values", storedValues, H5T_NATIVE_INT32, sizeof(std::int32_t), 1, &count));
    file.close();
}

/// The groups of `file` that HDF5 holds open.
ssize_t openGroupsOf(const lumf::LumfFile& file)
{
    return H5Fget_obj_count(file.getFileId(), H5F_OBJ_GROUP);
}

// A lazy read-only opening of a material file, down to its representation,
// learns every group's class and the file's version without opening an
// attribute through HDF5: they are read from the checked headers.
TEST(HeaderStoredRead, AMaterialIsChosenWithoutHdf5AttributeReads)
{
    ScratchFolder scratch;
    const auto path = scratch / "material.lumf";
    writeMaterialFile(path);
    const auto probePath = scratch / "probe.h5";
    const Handle probe(createFileOfFormat(probePath, H5F_LIBVER_V18), H5Fclose);
    {
        const Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
        putNumberAttribute(probe.get(), "probe", H5T_NATIVE_INT, 1, scalar.get());
    }
    const hid_t before = nextAttributeIdentifier(probe.get());
    {
        lumf::LumfFile file(path, false, true, true);
        ASSERT_TRUE(file.isOpen());
        EXPECT_GE(file.getVersion().major, 1);
        auto* material
            = dynamic_cast<lumf::LumfMaterialNode*>(file.getMaterialsNode(false)->getChild("M"));
        ASSERT_TRUE(material);
        const auto* representation = dynamic_cast<lumf::LumfVolumetricRepresentationNode*>(
            lumf::getRepresentation(*material, 0));
        EXPECT_TRUE(representation);
    }
    EXPECT_EQ(nextAttributeIdentifier(probe.get()) - before, 1) << "attributes opened by HDF5";
}

// The groups of a lazy read-only opening, its root and those it reaches
// through links listed from the checked headers, are opened only when HDF5
// is asked about them: the opening, its version and the choice of a
// material and its representation open none. One asked for its data opens
// then, and reads as it is stored.
TEST(HeaderStoredRead, GroupsOpenOnlyForHdf5)
{
    ScratchFolder scratch;
    const auto path = scratch / "material.lumf";
    writeMaterialFile(path);
    lumf::LumfFile file(path, false, true, true);
    ASSERT_TRUE(file.isOpen());
    EXPECT_GE(file.getVersion().major, 1);
    EXPECT_FALSE(file.isEmpty());
    auto* material
        = dynamic_cast<lumf::LumfMaterialNode*>(file.getMaterialsNode(false)->getChild("M"));
    ASSERT_TRUE(material);
    lumf::LumfRepresentationNode* representation = lumf::getRepresentation(*material, 0);
    ASSERT_TRUE(dynamic_cast<lumf::LumfVolumetricRepresentationNode*>(representation));
    EXPECT_EQ(openGroupsOf(file), 0);
    std::int32_t values[std::size(storedValues)] = {};
    ASSERT_TRUE(representation->readIntData("values", values, std::size(values)));
    EXPECT_TRUE(std::equal(std::begin(values), std::end(values), std::begin(storedValues)));
    EXPECT_EQ(openGroupsOf(file), 1);
    EXPECT_GT(representation->getGroupId(), 0);
    EXPECT_GT(file.getRootNode()->getGroupId(), 0);
    EXPECT_EQ(openGroupsOf(file), 2);
}

} // namespace
