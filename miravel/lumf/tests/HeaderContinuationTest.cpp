#include "ChildEnd.h"
#include "StoredHeaderBytes.h"

#include "hdf5/Hdf5Support.h"
#include "hdf5/Lookup3Hash.h"
#include "hdf5/ObjectHeaderMessages.h"
#include "hdf5/StoredFile.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A header goes on in continuation chunks that its messages name. A chunk
// named by mistake may lie inside one already read, the header's own first
// one included, which would make the header a loop; or be too short for a
// single message. Headers of the first format have no signature and no
// checksum in their chunks to tell.

namespace {

using lumf::LumfFile;
using lumf::hdf5::HeaderMessage;
using lumf::hdf5::StoredFile;
using lumf::test::storedNumber;
using lumf::test::storeNumber;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

constexpr unsigned nullMessage = 0x00;
constexpr unsigned continuationMessage = 0x10;

struct Place {
    std::uint64_t address;
    std::uint64_t length;
};

// Where the headers of headerImage lie.
constexpr std::uint64_t headerAt = 64;
constexpr std::uint64_t namingChunkAt = 256;
constexpr std::uint64_t lastChunkAt = 384;
constexpr std::uint64_t emptyChunkAt = 448;

/// Stores the header of a message at `at`: its type, the size of its data
/// and its flags, the first format's type two bytes wide and followed by
/// three reserved bytes.
void storeMessageHeader(
    std::string& image, std::size_t at, unsigned version, unsigned type, std::size_t size)
{
    const std::size_t typeWidth = version == 1 ? 2 : 1;
    storeNumber(image, at, typeWidth, type);
    storeNumber(image, at + typeWidth, 2, size);
}

/// Stores a continuation message at `at` that names `chunk`; returns where
/// the message ends.
std::size_t storeContinuation(std::string& image, std::size_t at, unsigned version, Place chunk)
{
    const std::size_t data = at + (version == 1 ? 8 : 4);
    storeMessageHeader(image, at, version, continuationMessage, 16);
    storeNumber(image, data, 8, chunk.address);
    storeNumber(image, data + 8, 8, chunk.length);
    return data + 16;
}

/// Stores the checksum of the `size` bytes at `at` after them.
void seal(std::string& image, std::size_t at, std::size_t size)
{
    storeNumber(image, at + size, 4,
        lumf::hdf5::lookup3Hash(reinterpret_cast<const unsigned char*>(image.data()) + at, size));
}

/// A file image of 512 bytes with 8-byte addresses and lengths, holding an
/// object header of `version` (1, or 2: "OHDR") at `headerAt`. Its first
/// chunk names a continuation chunk at `namingChunkAt`, which names `named`
/// and holds a null message. A chunk at `lastChunkAt` that holds one null
/// message is there to be named, and in the newer format one at
/// `emptyChunkAt` of its signature and checksum alone.
std::string headerImage(unsigned version, Place named)
{
    std::string image(512, '\0');
    if (version == 1) {
        storeNumber(image, headerAt, 1, 1); // version
        storeNumber(image, headerAt + 2, 2, 3); // messages
        storeNumber(image, headerAt + 4, 4, 1); // references
        storeNumber(image, headerAt + 8, 4, 24); // the first chunk's messages
        storeContinuation(image, headerAt + 16, 1, { namingChunkAt, 48 });
        storeMessageHeader(
            image, storeContinuation(image, namingChunkAt, 1, named), 1, nullMessage, 16);
        storeMessageHeader(image, lastChunkAt, 1, nullMessage, 16);
        return image;
    }
    image.replace(headerAt, 4, "OHDR");
    storeNumber(image, headerAt + 4, 1, 2); // version; flags 0: a one-byte chunk size
    storeNumber(image, headerAt + 6, 1, 20);
    seal(image, headerAt,
        storeContinuation(image, headerAt + 7, 2, { namingChunkAt, 36 }) - headerAt);
    image.replace(namingChunkAt, 4, "OCHK");
    const std::size_t nullAt = storeContinuation(image, namingChunkAt + 4, 2, named);
    storeMessageHeader(image, nullAt, 2, nullMessage, 4);
    seal(image, namingChunkAt, 32);
    image.replace(lastChunkAt, 4, "OCHK");
    storeMessageHeader(image, lastChunkAt + 4, 2, nullMessage, 4);
    seal(image, lastChunkAt, 12);
    image.replace(emptyChunkAt, 4, "OCHK");
    seal(image, emptyChunkAt, 4);
    return image;
}

/// `image` as a file whose addresses all lie below its end.
StoredFile storedImage(const std::string& image)
{
    StoredFile file;
    file.image = reinterpret_cast<const unsigned char*>(image.data());
    file.size = image.size();
    file.endOfAddresses = image.size();
    file.addressSize = 8;
    file.lengthSize = 8;
    return file;
}

struct NamedChunk {
    const char* title;
    unsigned version;
    Place named;
    bool sound;
};

// The first chunk of each header lies at 64 and is 40 bytes long (the first
// format) or 31 (the newer one); the chunk that names another lies at 256,
// 48 or 36 bytes long.
const NamedChunk namedChunks[] = {
    { "a chunk of its own", 1, { lastChunkAt, 24 }, true },
    { "the header itself", 1, { headerAt, 40 }, false },
    { "the first chunk's messages", 1, { headerAt + 16, 24 }, false },
    { "bytes that end inside the first chunk", 1, { headerAt - 16, 24 }, false },
    { "the chunk that names it", 1, { namingChunkAt, 48 }, false },
    { "bytes inside the chunk that names it", 1, { namingChunkAt + 24, 24 }, false },
    { "a chunk of length 0", 1, { lastChunkAt, 0 }, false },
    { "a chunk shorter than one message header", 1, { lastChunkAt, 4 }, false },
    { "a chunk of its own, newer format", 2, { lastChunkAt, 16 }, true },
    { "the header itself, newer format", 2, { headerAt, 31 }, false },
    { "the chunk that names it, newer format", 2, { namingChunkAt, 36 }, false },
    { "a chunk of length 0, newer format", 2, { lastChunkAt, 0 }, false },
    { "a chunk of only its signature and checksum", 2, { emptyChunkAt, 8 }, false },
};

std::string damagedRootTitle(const std::string& title)
{
    return "The root header's continuation names " + title;
}

} // namespace

// A read of no bytes succeeds wherever the bytes could lie, and copies
// nothing: an empty vector's storage may be a null pointer.
TEST(StoredFile, AReadOfNoBytesCopiesNothing)
{
    const std::string image = headerImage(1, { lastChunkAt, 24 });
    const StoredFile file = storedImage(image);
    EXPECT_TRUE(file.read(lastChunkAt, 0, nullptr));
    EXPECT_FALSE(file.read(image.size() + 1, 0, nullptr));
    const auto bytes = file.readBytes(lastChunkAt, 0);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->empty());
}

TEST(HeaderContinuation, AChunkThatOverlapsAnotherOrHoldsNoMessageIsRefused)
{
    for (const NamedChunk& chunk : namedChunks) {
        SCOPED_TRACE(chunk.title);
        const std::string image = headerImage(chunk.version, chunk.named);
        std::vector<unsigned> types;
        EXPECT_EQ(lumf::hdf5::visitHeaderMessages(storedImage(image), headerAt,
                      [&](const HeaderMessage& message) {
                          types.push_back(message.type);
                          return true;
                      }),
            chunk.sound);
        if (chunk.sound) {
            // Every chunk was read, the last one too.
            EXPECT_EQ(types,
                (std::vector<unsigned> {
                    continuationMessage, continuationMessage, nullMessage, nullMessage }));
        }
    }
}

namespace {

/// What the continuation message in the first chunk of a root header of
/// the first format is made to name.
struct RootDamage {
    const char* title;
    /// The chunk's address, counted from the root header's; none keeps it.
    std::optional<std::uint64_t> fromHeader;
    /// The chunk's length; none keeps it.
    std::optional<std::uint64_t> length;
};

const RootDamage rootDamages[] = {
    { "the header itself", 0, std::nullopt },
    { "a chunk of length 0", std::nullopt, 0 },
};

/// Writes a material file of version 1.0.0 with the group "g" in HDF5's
/// earliest format, whose root header is of the first format and goes on
/// in a continuation chunk, and damages that header as `damage` says.
void writeDamagedRoot(const std::filesystem::path& path, const RootDamage& damage)
{
    {
        const lumf::hdf5::Handle file = lumf::test::createVersion100File(path);
        ASSERT_TRUE(file);
        const lumf::hdf5::Handle group(
            H5Gcreate2(file.get(), "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
        ASSERT_TRUE(group);
    }
    const std::uint64_t root = lumf::test::headerAddress(path, "/");
    std::string bytes = fileBytes(path);
    ASSERT_NE(root, 0u);
    ASSERT_EQ(bytes[root], 1); // the first format
    const std::size_t end = root + 16 + storedNumber(bytes, root + 8, 4);
    std::size_t at = root + 16;
    while (at + 8 <= end && storedNumber(bytes, at, 2) != continuationMessage)
        at += 8 + storedNumber(bytes, at + 2, 2);
    ASSERT_LE(at + 24, end) << "no continuation in the root's first chunk";
    if (damage.fromHeader)
        storeNumber(bytes, at + 8, 8, root + *damage.fromHeader);
    if (damage.length)
        storeNumber(bytes, at + 16, 8, *damage.length);
    writeFileBytes(path, bytes);
}

/// True when the opening of the file at `path`, by path (read-only and
/// writable) and from its bytes in memory, is refused for its damaged root
/// header before HDF5 opens it.
bool isRefusedAsDamaged(const std::filesystem::path& path)
{
    const std::string described = " (object \"/\" in file \"" + path.string() + "\")";
    const std::string refusal = "File could not be opened: damaged object header";
    for (const bool readOnly : { true, false }) {
        const LumfFile file(path.string(), false, readOnly, false);
        if (file.isOpen() || lumf::getLastFailure() != refusal + described)
            return false;
    }
    const std::string bytes = fileBytes(path);
    const LumfFile fromMemory(bytes.data(), bytes.size(), false);
    return !fromMemory.isOpen() && lumf::getLastFailure() == refusal;
}

} // namespace

// HDF5's opening loads the root header. One whose continuation leads back
// into it makes that fail ("incorrect cache entry type"), and HDF5 then
// cannot shut down; one of length 0 fails too. Both are refused before HDF5
// opens the file, and HDF5 shuts down at the end, leaking nothing.
TEST(HeaderContinuation, ARootHeaderWhoseContinuationIsDamagedIsRefusedBeforeHdf5OpensIt)
{
    ScratchFolder scratch;
    for (const RootDamage& damage : rootDamages) {
        const std::string title = damagedRootTitle(damage.title);
        SCOPED_TRACE(title);
        const auto path = scratch / (title + ".lumf");
        writeDamagedRoot(path, damage);
        const std::string before = fileBytes(path);
        const lumf::test::ChildEnd end = lumf::test::endOfChild(scratch / (title + ".stderr"), [&] {
            const bool refused = isRefusedAsDamaged(path);
            return lumf::test::reportAfterShutdown(refused);
        });
        EXPECT_EQ(end.report, 0) << end.printed;
        EXPECT_EQ(end.printed.find(lumf::test::shutdownLoop), std::string::npos) << end.printed;
        EXPECT_EQ(fileBytes(path), before);
    }
}
