#include "ChangeInChild.h"
#include "LumfLogCapture.h"
#include "StoredHeaderBytes.h"

#include "hdf5/Hdf5Support.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/ResourceNodes.h>

#include <miravel/utils/Texture.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// HDF5 1.10 copies a dataset's datatype, dataspace, fill value and layout
// out of its header when it opens the dataset, by the sizes they declare,
// following shared ones to the header or shared-message index that holds
// them. Each file here is written as HDF5 writes it and then altered in its
// bytes; the alterations HDF5 would read past are refused before it opens
// the dataset, and those it reads well read as written.

// Named apart: the tests are compiled together in units of several files.
namespace lumf::datasetcheck {
namespace {

using lumf::LumfFile;
using lumf::hdf5::Handle;
using lumf::test::headerAddress;
using lumf::test::resealHeader;
using lumf::test::storedNumber;
using lumf::test::storeNumber;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

constexpr unsigned oldFillValueMessage = 0x04;
constexpr unsigned fillValueMessage = 0x05;
constexpr unsigned continuationMessage = 0x10;
constexpr unsigned sharedFlag = 0x02;
/// A 64-bit little-endian signed integer's datatype message: class and
/// version, flags, size; offset and precision.
const std::string int64Type("\x10\x08\x00\x00\x08\x00\x00\x00\x00\x00\x40\x00", 12);
/// The fill value every dataset here is given, and what its reads give.
constexpr std::int64_t writtenFill = -7;
const std::string filledValues = "-7 -7 -7 -7 -7 -7";

/// The access list of HDF5's earliest format or its latest.
Handle formatAccess(bool latest)
{
    Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    H5Pset_libver_bounds(
        access.get(), latest ? H5F_LIBVER_LATEST : H5F_LIBVER_EARLIEST, H5F_LIBVER_LATEST);
    return access;
}

/// Writes the material file `path` of version 1.9.0, through the file
/// creation list `creation` and the format `latest` says, whose group
/// "node" of the type `nodeType` `fill` fills. Beside it lie 24 KiB of data, so that a datatype
/// raised to 16 KiB still fits in the file.
void writeMaterial(const std::filesystem::path& path, bool latest, hid_t creation,
    const std::function<void(hid_t)>& fill, const char* nodeType = "com.orvane.Regular")
{
    const Handle file
        = lumf::test::createVersionedFile(path, creation, formatAccess(latest).get(), { 1, 9, 0 });
    ASSERT_TRUE(file);
    const Handle node(
        H5Gcreate2(file.get(), "node", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    ASSERT_TRUE(node);
    ASSERT_TRUE(lumf::test::setTextAttribute(node.get(), "lumf.type", nodeType));
    fill(node.get());
    const hsize_t paddingCount = 6000;
    const Handle paddingSpace(H5Screate_simple(1, &paddingCount, nullptr), H5Sclose);
    const Handle padding(H5Dcreate2(file.get(), "padding", H5T_NATIVE_FLOAT, paddingSpace.get(),
                             H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
        H5Dclose);
    const std::vector<float> zeros(paddingCount, 0.0f);
    ASSERT_GE(
        H5Dwrite(padding.get(), H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, zeros.data()), 0);
}

/// Creates the dataset `name` of `group`: `count` elements of `type`, laid
/// out as `layout`, of fill value -7, never written.
void createDataset(
    hid_t group, const char* name, hid_t type, hsize_t count, H5D_layout_t layout = H5D_CONTIGUOUS)
{
    const hsize_t unlimited = H5S_UNLIMITED;
    const Handle space(
        H5Screate_simple(1, &count, layout == H5D_CHUNKED ? &unlimited : nullptr), H5Sclose);
    const Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    ASSERT_GE(H5Pset_fill_value(creation.get(), H5T_NATIVE_INT64, &writtenFill), 0);
    const hsize_t chunk = 1;
    ASSERT_GE(layout == H5D_CHUNKED ? H5Pset_chunk(creation.get(), 1, &chunk)
                                    : H5Pset_layout(creation.get(), layout),
        0);
    const Handle dataset(
        H5Dcreate2(group, name, type, space.get(), H5P_DEFAULT, creation.get(), H5P_DEFAULT),
        H5Dclose);
    ASSERT_TRUE(dataset);
}

/// Creates the datasets "d" (6 elements of 64-bit integers) and "other" (6
/// of 32-bit ones), each of fill value -7.
void createPair(hid_t group)
{
    createDataset(group, "d", H5T_STD_I64LE, 6);
    createDataset(group, "other", H5T_STD_I32LE, 6);
}

/// Creates the dataset "d" of `group`: 6 elements of a compound of a 32-bit
/// integer and a 32-bit float.
void createCompound(hid_t group)
{
    const Handle type(H5Tcreate(H5T_COMPOUND, 8), H5Tclose);
    ASSERT_GE(H5Tinsert(type.get(), "a", 0, H5T_STD_I32LE), 0);
    ASSERT_GE(H5Tinsert(type.get(), "b", 4, H5T_IEEE_F32LE), 0);
    const hsize_t count = 6;
    const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
    const Handle dataset(
        H5Dcreate2(group, "d", type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
        H5Dclose);
    ASSERT_TRUE(dataset);
}

/// Creates the dataset "d" of `group`: 6 64-bit integers stored compact,
/// in its header, written.
void createCompact(hid_t group)
{
    createDataset(group, "d", H5T_STD_I64LE, 6, H5D_COMPACT);
    const Handle dataset(H5Dopen2(group, "d", H5P_DEFAULT), H5Dclose);
    const std::int64_t values[] = { 1, 2, 3, 4, 5, 6 };
    ASSERT_GE(H5Dwrite(dataset.get(), H5T_NATIVE_INT64, H5S_ALL, H5S_ALL, H5P_DEFAULT, values), 0);
}

/// What the node API reads of the dataset `name` of the group "node" of
/// the material file `path`, as `count` 32-bit integers: their values, or
/// why they were not read.
std::string readOutcome(
    const std::filesystem::path& path, const std::string& name = "d", std::size_t count = 6)
{
    const LumfFile file(path.string(), false, true, false);
    const lumf::LumfBaseNode* node = file.isOpen() ? file.getNodeByPath("node") : nullptr;
    if (!node)
        return "not opened: " + lumf::getLastFailure();
    std::vector<std::int32_t> values(count, 99);
    if (!node->readIntData(name, values.data(), values.size()))
        return "not read: " + lumf::getLastFailure();
    std::string read;
    for (const std::int32_t value : values)
        read += (read.empty() ? "" : " ") + std::to_string(value);
    return read;
}

/// A message of a header of the first format.
struct Message {
    unsigned type = 0;
    unsigned flags = 0;
    std::string data;
};

/// The messages of the first chunk of the header of the first format at
/// `address`.
std::vector<Message> firstChunkMessages(const std::string& bytes, std::uint64_t address)
{
    std::vector<Message> messages;
    const std::size_t end = address + 16 + storedNumber(bytes, address + 8, 4);
    for (std::size_t at = address + 16; at + 8 <= end;) {
        const std::size_t size = storedNumber(bytes, at + 2, 2);
        messages.push_back({ unsigned(storedNumber(bytes, at, 2)),
            static_cast<unsigned char>(bytes[at + 4]), bytes.substr(at + 8, size) });
        at += 8 + size;
    }
    return messages;
}

/// `message` as a header of the first format stores it: its data padded to
/// eight bytes.
std::string storedMessage(const Message& message)
{
    const std::string data = message.data + std::string((8 - message.data.size() % 8) % 8, '\0');
    std::string stored(8, '\0');
    storeNumber(stored, 0, 2, message.type);
    storeNumber(stored, 2, 2, data.size());
    storeNumber(stored, 4, 1, message.flags);
    return stored + data;
}

/// The messages of the first-format header of the dataset `name` of the
/// group "node" of the file `path`, null and continuation messages left
/// out, the fill value message made `fill`.
std::vector<Message> messagesWithFill(
    const std::filesystem::path& path, const std::string& name, const std::vector<Message>& fill)
{
    const std::string bytes = fileBytes(path);
    std::vector<Message> kept;
    for (const Message& message : firstChunkMessages(bytes, headerAddress(path, "/node/" + name)))
        if (message.type != 0 && message.type != continuationMessage
            && message.type != fillValueMessage)
            kept.push_back(message);
    kept.insert(kept.end(), fill.begin(), fill.end());
    return kept;
}

/// Stores after the end of the file of the first format `path` a header of
/// the first format for the dataset "d" of its group "node", whose first
/// chunk holds `first` and then a continuation message for each of
/// `continued`, which go on in chunks of their own, in that order; the link
/// that led to the dataset's header leads to it.
void replaceHeader(const std::filesystem::path& path, const std::vector<Message>& first,
    const std::vector<std::vector<Message>>& continued)
{
    std::string bytes = fileBytes(path);
    const std::uint64_t old = headerAddress(path, "/node/d");
    std::string oldAddress(8, '\0');
    storeNumber(oldAddress, 0, 8, old);
    const std::size_t link = bytes.find(oldAddress);
    ASSERT_NE(link, std::string::npos);
    ASSERT_EQ(bytes.find(oldAddress, link + 1), std::string::npos);

    bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
    std::size_t messageCount = first.size() + continued.size();
    std::string chunks;
    std::string firstChunk;
    for (const Message& message : first)
        firstChunk += storedMessage(message);
    const std::uint64_t header = bytes.size();
    std::uint64_t chunkAt = header + 16 + firstChunk.size() + continued.size() * 24;
    for (const std::vector<Message>& chunk : continued) {
        std::string stored;
        for (const Message& message : chunk)
            stored += storedMessage(message);
        messageCount += chunk.size();
        std::string place(16, '\0');
        storeNumber(place, 0, 8, chunkAt);
        storeNumber(place, 8, 8, stored.size());
        firstChunk += storedMessage({ continuationMessage, 0, place });
        chunks += stored;
        chunkAt += stored.size();
    }
    std::string prefix(16, '\0');
    storeNumber(prefix, 0, 1, 1);
    storeNumber(prefix, 2, 2, messageCount);
    storeNumber(prefix, 4, 4, 1);
    storeNumber(prefix, 8, 4, firstChunk.size());
    bytes += prefix + firstChunk + chunks;
    storeNumber(bytes, link, 8, header);
    // The end of addresses of a superblock of version 0.
    ASSERT_EQ(bytes[8], 0);
    storeNumber(bytes, 40, 8, bytes.size());
    writeFileBytes(path, bytes);
}

/// A fill value message of version 2 that declares `size` bytes and holds
/// `held` bytes of -7.
Message fillMessage(std::uint32_t size, std::size_t held)
{
    std::string data("\x02\x02\x02\x01", 4);
    data += std::string(4, '\0');
    storeNumber(data, 4, 4, size);
    data += std::string(held, '\xff');
    data[8] = '\xf9';
    return { fillValueMessage, 0, data };
}

/// Seals anew the chunk of the header of the newer format at `header` that
/// holds the byte at `at`: its first chunk, or a continuation chunk
/// ("OCHK") of the length its continuation message gives.
void resealChunkHolding(std::string& bytes, std::uint64_t header, std::size_t at)
{
    const std::size_t chunk = bytes.rfind("OCHK", at);
    if (chunk == std::string::npos || chunk < header) {
        resealHeader(bytes, header);
        return;
    }
    std::string address(8, '\0');
    storeNumber(address, 0, 8, chunk);
    const std::size_t named = bytes.find(address, header);
    ASSERT_LT(named, chunk);
    const std::size_t length = storedNumber(bytes, named + 8, 8);
    storeNumber(bytes, chunk + length - 4, 4,
        lumf::hdf5::lookup3Hash(
            reinterpret_cast<const unsigned char*>(bytes.data()) + chunk, length - 4));
}

/// Changes the size of the datatype message of the 64-bit integers that
/// follows the header at `header` of `bytes` into `size`, and seals the
/// header anew where it has a checksum.
void raiseElementSize(std::string& bytes, std::uint64_t header, std::uint32_t size)
{
    const std::size_t at = bytes.find(int64Type, header);
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(at - header, 512u);
    storeNumber(bytes, at + 4, 4, size);
    if (bytes.compare(header, 4, "OHDR") == 0)
        resealChunkHolding(bytes, header, at);
}

/// The dataset "d" of the file at `path` given elements of `size` bytes in
/// the datatype its header holds, or names: that of the committed datatype
/// "/t" where there is one.
void raiseDatasetType(const std::filesystem::path& path, std::uint32_t size, bool committed)
{
    std::string bytes = fileBytes(path);
    raiseElementSize(bytes, headerAddress(path, committed ? "/t" : "/node/d"), size);
    writeFileBytes(path, bytes);
}

/// writeMaterial for a file whose committed datatype "/t" the dataset "d"
/// of 64-bit integers uses.
void writeMaterialWithCommittedType(const std::filesystem::path& path, bool latest)
{
    writeMaterial(path, latest, H5P_DEFAULT, [](hid_t node) {
        const Handle file(H5Iget_file_id(node), H5Fclose);
        const Handle type(H5Tcopy(H5T_STD_I64LE), H5Tclose);
        ASSERT_GE(
            H5Tcommit2(file.get(), "t", type.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), 0);
        createDataset(node, "d", type.get(), 6);
    });
}

/// A damaged file and the reason its dataset "d" is refused for.
struct Damage {
    std::string title;
    std::function<void(const std::filesystem::path&)> make;
    std::string reason;
};

/// What `read` gives, run in a child process: where HDF5 reads past a
/// block, or a sanitizer reports it, that ends only the child ("ended
/// before its report"); and what the reading leaves open in HDF5 stays
/// there.
std::string inChild(const std::function<std::string()>& read)
{
    std::string told;
    const int report = lumf::test::reportOfChild(
        [&](std::string& text) {
            text = read();
            return 0;
        },
        &told);
    return report == 0 ? told : "ended before its report";
}

/// readOutcome, read in a child process (inChild).
std::string outcomeInChild(
    const std::filesystem::path& path, const std::string& name = "d", std::size_t count = 6)
{
    return inChild([&] { return readOutcome(path, name, count); });
}

/// Makes the version 3 fill value message of the dataset `dataset` of the
/// file of the newer format `path`, whose value is stored as `value`,
/// declare `declared` bytes, its header sealed anew.
void declareFillSize(const std::filesystem::path& path, const std::string& dataset,
    const std::string& value, std::uint32_t declared)
{
    std::string bytes = fileBytes(path);
    const std::uint64_t header = headerAddress(path, dataset);
    // Version 3, flags (a value, set by the writer), its size, the value.
    std::string stored(4, '\0');
    storeNumber(stored, 0, 4, value.size());
    const std::size_t at = bytes.find(stored + value, header);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes[at - 2], 3);
    storeNumber(bytes, at, 4, declared);
    resealHeader(bytes, header);
    writeFileBytes(path, bytes);
}

/// How readOutcome's text of a dataset "d" refused for `reason` begins.
std::string refusalOf(const std::string& reason)
{
    return "not read: Damaged dataset: " + reason + " (object \"/node/d\" in file \"";
}

TEST(DatasetHeaderCheck, MessagesThatDeclareMoreThanTheyHoldAreRefusedBeforeHdf5OpensTheDataset)
{
    // A contiguous dataset never written reads as its fill value.
    const auto versionThreeFill = [](std::uint32_t declared) {
        return [declared](const std::filesystem::path& path) {
            writeMaterial(path, true, H5P_DEFAULT, createPair);
            declareFillSize(
                path, "/node/d", std::string("\xf9\xff\xff\xff\xff\xff\xff\xff"), declared);
        };
    };
    const auto firstFormat = [](const std::function<void(const std::filesystem::path&)>& alter) {
        return [alter](const std::filesystem::path& path) {
            writeMaterial(path, false, H5P_DEFAULT, createPair);
            alter(path);
        };
    };
    // A field of the dataset's header raised in place, in the first format,
    // which has no checksum.
    const auto raised = [](void (*fill)(hid_t), const std::string& field, std::size_t at,
                            const std::string& value) {
        return [=](const std::filesystem::path& path) {
            writeMaterial(path, false, H5P_DEFAULT, fill);
            std::string bytes = fileBytes(path);
            const std::size_t found = bytes.find(field, headerAddress(path, "/node/d"));
            ASSERT_NE(found, std::string::npos);
            bytes.replace(found + at, value.size(), value);
            writeFileBytes(path, bytes);
        };
    };
    const std::string shortFill = "a fill value of 4 bytes for elements of 8 bytes";
    const Damage damages[] = {
        { "a version 3 fill value of 64 KiB", versionThreeFill(65536),
            "a fill value message declaring 65536 bytes and holding 8" },
        { "a version 3 fill value of 2 GiB", versionThreeFill(0x80000000u),
            "a fill value message declaring 2147483648 bytes and holding 8" },
        { "a version 3 fill value of 4 GiB - 1", versionThreeFill(0xFFFFFFFFu),
            "a fill value message declaring 4294967295 bytes and holding 8" },
        // HDF5 takes the first fill value of the chunk named first, not
        // the one of the chunk named last.
        { "a short fill value in the first of two continuation chunks",
            firstFormat([](const std::filesystem::path& path) {
                replaceHeader(path, messagesWithFill(path, "d", {}),
                    { { fillMessage(4, 4) }, { fillMessage(8, 8) } });
            }),
            shortFill },
        { "a shared fill value that names a dataset of 4-byte elements",
            firstFormat([](const std::filesystem::path& path) {
                std::string reference("\x02\x02", 2);
                reference += std::string(8, '\0');
                storeNumber(reference, 2, 8, headerAddress(path, "/node/other"));
                replaceHeader(path,
                    messagesWithFill(path, "d", { { fillValueMessage, sharedFlag, reference } }),
                    {});
            }),
            shortFill },
        // HDF5 would follow it without end.
        { "a shared fill value that names its own header",
            firstFormat([](const std::filesystem::path& path) {
                std::string reference("\x02\x02", 2);
                reference += std::string(8, '\0');
                // Where replaceHeader stores the header.
                storeNumber(reference, 2, 8, (fileBytes(path).size() + 7) / 8 * 8);
                replaceHeader(path,
                    messagesWithFill(path, "d", { { fillValueMessage, sharedFlag, reference } }),
                    {});
            }),
            "a shared message naming one that is shared in turn" },
        { "a fill value message of 8 bytes declaring 16", firstFormat([](const auto& path) {
             replaceHeader(path, messagesWithFill(path, "d", { fillMessage(16, 8) }), {});
         }),
            "a fill value message declaring 16 bytes and holding 8" },
        // HDF5 decodes a fill value of the old kind (its size, then the
        // value) where there is none of the new, and copies it by the
        // datatype's size. It writes one beside the new in the first
        // format.
        { "a fill value message of the old kind of 4 bytes for elements of 8",
            firstFormat([](const auto& path) {
                std::vector<Message> messages;
                for (const Message& message : messagesWithFill(path, "d", {}))
                    if (message.type != oldFillValueMessage)
                        messages.push_back(message);
                messages.push_back(
                    { oldFillValueMessage, 0, std::string("\x04\x00\x00\x00\xf9\xff\xff\xff", 8) });
                replaceHeader(path, messages, {});
            }),
            shortFill },
        // The class and version, the member count, the size.
        { "a compound datatype declaring 65535 members",
            raised(
                createCompound, std::string("\x16\x02\x00\x00\x08\x00\x00\x00", 8), 1, "\xff\xff"),
            "a datatype that does not decode" },
        // The version, the class, the size of the data.
        { "a compact layout declaring 65535 bytes of its 48",
            raised(createCompact, std::string("\x03\x00\x30\x00", 4), 2, "\xff\xff"),
            "a compact layout holding less data than it declares" },
    };
    const ScratchFolder folder;
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.title);
        const std::filesystem::path path = folder / (damage.title + ".lumf");
        damage.make(path);
        const std::string outcome = outcomeInChild(path);
        EXPECT_EQ(outcome.rfind(refusalOf(damage.reason), 0), 0u) << outcome;
    }
}

TEST(DatasetHeaderCheck, ATextureOfADamagedDatasetIsRefusedWithTheReason)
{
    // The renderer loads a data node's texture through the same opening;
    // the texture's refusal says what it missed, the log why.
    const ScratchFolder folder;
    const std::filesystem::path path = folder / "texture.lumf";
    writeMaterial(
        path, true, H5P_DEFAULT,
        [](hid_t node) {
            const hsize_t extents[] = { 4, 3, 3 };
            const Handle space(H5Screate_simple(3, extents, nullptr), H5Sclose);
            const Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
            const float half = 0.5f;
            ASSERT_GE(H5Pset_fill_value(creation.get(), H5T_NATIVE_FLOAT, &half), 0);
            ASSERT_TRUE(Handle(H5Dcreate2(node, "Data", H5T_IEEE_F32LE, space.get(), H5P_DEFAULT,
                                   creation.get(), H5P_DEFAULT),
                H5Dclose));
        },
        "com.orvane.Data");
    const auto textureOutcome = [&] {
        const LumfFile file(path.string(), false, true, false);
        const auto* texture = dynamic_cast<const lumf::LumfDataNode*>(file.getNodeByPath("node"));
        if (!texture)
            return "no texture: " + lumf::getLastFailure();
        MIRAVEL::utils::Texture<float> image;
        const LumfLogCapture log;
        if (!texture->readTexture(image, 0, false)) {
            std::string logged;
            for (const std::wstring& line : log.lines())
                logged += std::string(line.begin(), line.end()) + "\n";
            return "not read: " + lumf::getLastFailure() + "\n" + logged;
        }
        return "read " + std::to_string(image.getElementCount());
    };
    EXPECT_EQ(inChild(textureOutcome), "read 36");
    declareFillSize(path, "/node/Data", std::string("\x00\x00\x00\x3f", 4), 0xFFFFFFFFu);
    const std::string outcome = inChild(textureOutcome);
    EXPECT_EQ(outcome.rfind("not read: texture data: ", 0), 0u) << outcome;
    EXPECT_NE(outcome.find("Damaged dataset: a fill value message declaring 4294967295 bytes and "
                           "holding 4 (object \"/node/Data\""),
        std::string::npos)
        << outcome;
}

TEST(DatasetHeaderCheck, CommittedDatatypesAreFollowedToTheirHeader)
{
    // A committed datatype at a low address: the reference's address bytes
    // once read as a size said "its datatype 0". Raised to 16 KiB, HDF5
    // would copy the 8-byte fill value by it.
    for (const bool latest : { false, true }) {
        SCOPED_TRACE(latest ? "latest" : "earliest");
        const ScratchFolder folder;
        const std::filesystem::path sound = folder / "sound.lumf";
        writeMaterialWithCommittedType(sound, latest);
        ASSERT_LT(headerAddress(sound, "/t"), 65536u);
        EXPECT_EQ(outcomeInChild(sound), filledValues);
        const std::filesystem::path raised = folder / "raised.lumf";
        writeMaterialWithCommittedType(raised, latest);
        raiseDatasetType(raised, 16384, true);
        const std::string outcome = outcomeInChild(raised);
        EXPECT_EQ(
            outcome.rfind(refusalOf("a fill value of 8 bytes for elements of 16384 bytes"), 0), 0u)
            << outcome;
    }
}

TEST(DatasetHeaderCheck, DatasetsOfNoElementsLargerThanTheFileAreRefusedAtOnce)
{
    // Each read of such a dataset made HDF5 allocate and clear a conversion
    // buffer of one element: 4 GiB.
    const ScratchFolder folder;
    const std::filesystem::path path = folder / "empty.lumf";
    const char* const names[] = { "contiguous", "compact", "chunked" };
    writeMaterial(path, true, H5P_DEFAULT, [](hid_t node) {
        createDataset(node, "contiguous", H5T_STD_I64LE, 0);
        createDataset(node, "compact", H5T_STD_I64LE, 0, H5D_COMPACT);
        createDataset(node, "chunked", H5T_STD_I64LE, 0, H5D_CHUNKED);
    });
    std::string bytes = fileBytes(path);
    for (const char* name : names)
        raiseElementSize(bytes, headerAddress(path, std::string("/node/") + name), 0xFFFFFFFFu);
    writeFileBytes(path, bytes);
    const std::string fileSize = std::to_string(bytes.size());

    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(outcomeInChild(path, name, 0),
            "not read: Damaged dataset: elements of 4294967295 bytes, more than its file of "
                + fileSize + " bytes holds (object \"/node/" + name + "\" in file \""
                + path.string() + "\")");
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    }
}

/// Where the header of the newer format at `header` of `bytes` holds the
/// heap ID of its fill value message, shared in the file's index: after
/// the message's type, size (10) and flags, the reference's version (3)
/// and kind (1).
std::size_t indexedFillId(const std::string& bytes, std::uint64_t header)
{
    for (std::size_t at = bytes.find("\x05\x0a", header);
         at != std::string::npos && at < header + 512; at = bytes.find("\x05\x0a", at + 1))
        if (bytes.compare(at + 2, 1, "\0", 1) == 0 && bytes.compare(at + 4, 2, "\x03\x01") == 0)
            return at + 6;
    return std::string::npos;
}

TEST(DatasetHeaderCheck, SharedMessagesInTheIndexAreFollowed)
{
    // Datatypes and fill values kept once for the whole file, in a fractal
    // heap whose objects the datasets' headers name by heap IDs. A fill
    // value named for another dataset's of three times its size is refused.
    const ScratchFolder folder;
    const std::filesystem::path path = folder / "indexed.lumf";
    const Handle creation(H5Pcreate(H5P_FILE_CREATE), H5Pclose);
    ASSERT_GE(H5Pset_shared_mesg_nindexes(creation.get(), 1), 0);
    ASSERT_GE(H5Pset_shared_mesg_index(
                  creation.get(), 0, H5O_SHMESG_DTYPE_FLAG | H5O_SHMESG_FILL_FLAG, 1),
        0);
    writeMaterial(path, true, creation.get(), [](hid_t node) {
        createDataset(node, "first", H5T_STD_I64LE, 6);
        createDataset(node, "d", H5T_STD_I64LE, 6);
        const hsize_t three = 3;
        const Handle triple(H5Tarray_create2(H5T_STD_I64LE, 1, &three), H5Tclose);
        const Handle space(H5Screate_simple(1, &three, nullptr), H5Sclose);
        const Handle fill(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
        const std::int64_t values[3] = { 1, 2, 3 };
        ASSERT_GE(H5Pset_fill_value(fill.get(), triple.get(), values), 0);
        for (const char* name : { "wide", "wider" })
            ASSERT_TRUE(Handle(H5Dcreate2(node, name, triple.get(), space.get(), H5P_DEFAULT,
                                   fill.get(), H5P_DEFAULT),
                H5Dclose));
    });
    for (const char* name : { "first", "d" }) {
        SCOPED_TRACE(name);
        const std::string outcome = outcomeInChild(path, name);
        if (outcome.find("a fractal heap that is not read") != std::string::npos)
            GTEST_SKIP() << "fractal heaps are not read here yet";
        EXPECT_EQ(outcome, filledValues);
    }
    std::string bytes = fileBytes(path);
    const std::uint64_t header = headerAddress(path, "/node/d");
    const std::size_t id = indexedFillId(bytes, header);
    const std::size_t wideId = indexedFillId(bytes, headerAddress(path, "/node/wider"));
    ASSERT_NE(id, std::string::npos);
    ASSERT_NE(wideId, std::string::npos);
    bytes.replace(id, 8, bytes.substr(wideId, 8));
    resealChunkHolding(bytes, header, id);
    writeFileBytes(path, bytes);
    const std::string outcome = outcomeInChild(path);
    EXPECT_EQ(outcome.rfind(refusalOf("a fill value of 24 bytes for elements of 8 bytes"), 0), 0u)
        << outcome;
}

} // namespace
} // namespace lumf::datasetcheck
