#pragma once

#include <hdf5.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// HDF5 1.10 trusts some of the metadata it loads far enough to read out of
// bounds, or to leave itself unable to shut down. The checks that guard it
// look at the file's bytes as stored, through the file's own descriptor or
// image, before HDF5 loads them.

namespace lumf::hdf5 {

class StoredPages;

/// The bytes of one file as stored. A file opened read-only is described
/// once per opening; one open for writing is never described (storedFileOf).
struct StoredFile {
    /// None for a file open for writing, whose bytes change with its next
    /// write, and for one HDF5 has not opened (unopenedFile): no AddressMemo
    /// keeps what they held.
    hid_t id = H5I_INVALID_HID;
    /// False for a writable file.
    bool readOnly = false;
    int descriptor = -1;
    const unsigned char* image = nullptr;
    std::uint64_t size = 0;
    /// Where HDF5's addresses start: after the user block.
    std::uint64_t base = 0;
    /// The end of the addresses the file's superblock gives it (its EOA),
    /// an HDF5 address; none until it is known. HDF5 reads nothing at or
    /// past it, and fails the load of what goes on there: objects there
    /// were written by a save that died before it wrote the superblock, or
    /// over the file by a program that knew less of it (another program's
    /// change of a file it had open meanwhile). Nothing is read there.
    std::uint64_t endOfAddresses = std::numeric_limits<std::uint64_t>::max();
    std::size_t addressSize = 0;
    std::size_t lengthSize = 0;
    /// For a file HDF5 has not opened (unopenedFile): why HDF5 1.10 must
    /// not open it, as a short text; empty when it may.
    std::string refusal;
    /// The pages of a file read through its descriptor whose bytes stay as
    /// they are while it is described (open read-only, or not yet opened),
    /// shared by the copies of its description; none for an image in memory
    /// and for a file open for writing, which are read as asked.
    std::shared_ptr<StoredPages> pages;

    /// Copies `count` bytes from the HDF5 address `address` into `target`;
    /// false when they do not all lie within the file and below its end of
    /// addresses, or cannot be read.
    bool read(std::uint64_t address, std::uint64_t count, unsigned char* target) const;
    /// The `count` bytes at the HDF5 address `address`; nothing when they
    /// do not all lie within the file or cannot be read. A count larger
    /// than the file is refused before anything is allocated for it.
    std::optional<std::vector<unsigned char>> readBytes(
        std::uint64_t address, std::uint64_t count) const;
    /// True when `address` is HDF5's undefined address, all bits of the
    /// file's address size set: where nothing was ever stored.
    bool isUndefinedAddress(std::uint64_t address) const
    {
        return address
            == (addressSize >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << 8 * addressSize) - 1);
    }
    /// True when the `count` bytes at the HDF5 address `address` all lie
    /// before endOfAddresses.
    bool liesBelowEnd(std::uint64_t address, std::uint64_t count) const
    {
        return address <= endOfAddresses && count <= endOfAddresses - address;
    }
};

/// The file of `object`: described once per opening (HDF5 hands out a
/// file's identifier once and never again) when it is open read-only. Null
/// when it cannot be described, and always for a file open for writing: the
/// program's own (isFileWrittenHere, which a check asks first) needs no
/// checks, and any other gets the reason in `refusal` (when given).
const StoredFile* storedFileOf(hid_t object, std::string* refusal = nullptr);

/// Makes `unopened`, the description of a file made before HDF5 opened it
/// as `file` read-only (unopenedFile), the one storedFileOf gives for it in
/// this thread, with the pages read so far: the checks after the opening
/// read no byte the checks before it read. Its descriptor must stay open on
/// that file, and the file's bytes as they were, while `file` is open.
void describeOpenedAs(hid_t file, StoredFile unopened);

/// The program's own file of `object`, open for writing (isFileWrittenHere),
/// as its bytes stand once HDF5 has written out what it holds of it: good
/// for reads made before HDF5 is called again. No check needs it; the chunk
/// reader does, as HDF5's own lookups walk a whole chunk index each. Nothing
/// for any other file, and nothing with `refusal` set (HDF5's reason in it)
/// when HDF5 cannot write the file out.
std::optional<StoredFile> flushedOwnFileOf(hid_t object, std::string& refusal);

/// The file whose bytes `descriptor` reads, described before HDF5 opens it,
/// from the superblock HDF5 would find: at the file's start or after a user
/// block (at 512 bytes, or a larger power of two), where HDF5 looks for it.
/// Nothing where there is none of a version HDF5 1.10 knows: HDF5's opening
/// tells why it refuses such a file. A superblock whose addresses or
/// lengths are not 2, 4 or 8 bytes wide, or whose base address is not where
/// it lies, HDF5 decodes from memory it never set: such a file is described
/// with its `refusal` alone. The descriptor stays the caller's, and open
/// while the description is used.
std::optional<StoredFile> unopenedFile(int descriptor);
/// unopenedFile for the `size` bytes of a file image at `image`, which
/// stay where they are while the description is used.
std::optional<StoredFile> unopenedFile(const unsigned char* image, std::uint64_t size);

/// True when `file` ends before its end of addresses: HDF5's opening
/// refuses it for that ("truncated file") before it loads anything of it.
bool endsBeforeItsEndOfAddresses(const StoredFile& file);

/// False when `file` stores bytes past its end of addresses, where HDF5
/// reads nothing. HDF5 cuts every file it closes to that end, but a file
/// may have been grown after that (say, written over by a program that
/// knew less of it, whose objects then lie there); a reading that follows
/// objects there fails or worse.
bool endsAtItsEndOfAddresses(const StoredFile& file);

/// What a check worked out for the addresses of one file, forgotten when
/// it is asked about another file. Meant as one per thread.
template <typename Value> class AddressMemo {
public:
    /// The value for `address` of `file`: `compute()` the first time.
    template <typename Compute>
    const Value& find(const StoredFile& file, std::uint64_t address, Compute compute)
    {
        // The bytes of a file without an identifier of its own may change
        // before the next question.
        if (file.id == H5I_INVALID_HID) {
            m_unkept = compute();
            return m_unkept;
        }
        if (m_file != file.id) {
            m_values.clear();
            m_file = file.id;
        }
        auto found = m_values.find(address);
        if (found == m_values.end())
            found = m_values.emplace(address, compute()).first;
        return found->second;
    }

private:
    hid_t m_file = H5I_INVALID_HID;
    /// Asked once per object and question in a walk of many thousands.
    std::unordered_map<std::uint64_t, Value> m_values;
    Value m_unkept {};
};

/// The unsigned little-endian number of `count` (at most 8) bytes.
std::uint64_t littleEndian(const unsigned char* bytes, std::size_t count);

} // namespace lumf::hdf5
