#include "ReceivedFileCopy.h"

#include <lumf/MaterialFileError.h>

#include "hdf5/ChunkedRead.h"
#include "hdf5/Hdf5ErrorReason.h"
#include "hdf5/Hdf5Support.h"
#include "hdf5/ObjectAddresses.h"
#include "hdf5/ObjectHeaderCheck.h"
#include "hdf5/StoredStringLength.h"
#include "hdf5/WrittenFiles.h"
#include "node/DatasetAccess.h"
#include "node/GroupLinks.h"
#include "node/GroupOutlines.h"
#include "node/NodeTreeReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumf::detail {

namespace {

using hdf5::Handle;

/// The lowest format HDF5 may write into a copy of `source`, which makes
/// the copy's superblock of the source's version: 0 and 1 for the earliest
/// format, 2 for that of 1.8, 3 for that of 1.10.
H5F_libver_t lowestFormatOf(hid_t source)
{
    H5F_info2_t info {};
    if (H5Fget_info2(source, &info) < 0)
        return H5F_LIBVER_V18;
    return info.super.version <= 1 ? H5F_LIBVER_EARLIEST
        : info.super.version == 2  ? H5F_LIBVER_V18
                                   : H5F_LIBVER_V110;
}

/// A creation list for a copy of `source`: its user block's size, its
/// address and length sizes,
/// its B-tree widths, and the root's link and attribute settings (the
/// root is made with the file). Nothing else of the source's list is taken:
/// its free-space and shared-message settings would only make HDF5 keep
/// structures the copy does not need.
Handle creationLike(hid_t source)
{
    Handle made(H5Pcreate(H5P_FILE_CREATE), H5Pclose);
    const Handle stored(H5Fget_create_plist(source), H5Pclose);
    const Handle root(H5Gopen2(source, "/", H5P_DEFAULT), H5Gclose);
    const Handle rootCreation(root ? H5Gget_create_plist(root.get()) : -1, H5Pclose);
    if (!made || !stored || !rootCreation)
        return Handle(-1, H5Pclose);
    std::size_t addressSize = 0;
    std::size_t lengthSize = 0;
    unsigned symbolLeaves = 0;
    unsigned symbolInner = 0;
    unsigned chunkInner = 0;
    unsigned linkOrder = 0;
    unsigned maxCompact = 0;
    unsigned minDense = 0;
    unsigned attributeOrder = 0;
    unsigned maxCompactAttributes = 0;
    unsigned minDenseAttributes = 0;
    hsize_t userBlock = 0;
    const bool read = H5Pget_userblock(stored.get(), &userBlock) >= 0
        && H5Pget_sizes(stored.get(), &addressSize, &lengthSize) >= 0
        && H5Pget_sym_k(stored.get(), &symbolInner, &symbolLeaves) >= 0
        && H5Pget_istore_k(stored.get(), &chunkInner) >= 0
        && H5Pget_link_creation_order(rootCreation.get(), &linkOrder) >= 0
        && H5Pget_link_phase_change(rootCreation.get(), &maxCompact, &minDense) >= 0
        && H5Pget_attr_creation_order(rootCreation.get(), &attributeOrder) >= 0
        && H5Pget_attr_phase_change(rootCreation.get(), &maxCompactAttributes, &minDenseAttributes)
            >= 0;
    const bool set = read && H5Pset_userblock(made.get(), userBlock) >= 0
        && H5Pset_sizes(made.get(), addressSize, lengthSize) >= 0
        && H5Pset_sym_k(made.get(), symbolInner, symbolLeaves) >= 0
        && H5Pset_istore_k(made.get(), chunkInner) >= 0
        && H5Pset_link_creation_order(made.get(), linkOrder) >= 0
        && H5Pset_link_phase_change(made.get(), maxCompact, minDense) >= 0
        && H5Pset_attr_creation_order(made.get(), attributeOrder) >= 0
        && H5Pset_attr_phase_change(made.get(), maxCompactAttributes, minDenseAttributes) >= 0;
    return set ? std::move(made) : Handle(-1, H5Pclose);
}

/// The size of the metadata cache of the received file. The walk loads
/// every header and index of it, and the copy reads them all again; with
/// HDF5's default cache (2 MiB at first) the copy kept loading again what
/// the walk had loaded. The cache grows only with what is loaded. The new
/// file keeps HDF5's default: what the copy writes there is written out as
/// it ages instead of all at the close.
constexpr std::size_t receivedCacheBytes = std::size_t(64) << 20;

/// Sets the metadata cache of the file access list `access` to start at
/// receivedCacheBytes; false where HDF5 refuses.
bool holdsEveryHeaderWalked(hid_t access)
{
    H5AC_cache_config_t config {};
    config.version = H5AC__CURR_CACHE_CONFIG_VERSION;
    if (H5Pget_mdc_config(access, &config) < 0)
        return false;
    config.set_initial_size = true;
    config.initial_size = receivedCacheBytes;
    config.min_size = std::min(config.min_size, receivedCacheBytes);
    config.max_size = std::max(config.max_size, receivedCacheBytes);
    return H5Pset_mdc_config(access, &config) >= 0;
}

/// The access list of a copy of `source`: formats from the source's own up
/// to the newest, a close that takes every open object with it, and none of
/// HDF5's own file locks (the save holds the file, FileChange.h).
Handle accessLike(hid_t source)
{
    Handle made(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (!made || H5Pset_libver_bounds(made.get(), lowestFormatOf(source), H5F_LIBVER_LATEST) < 0
        || H5Pset_fclose_degree(made.get(), H5F_CLOSE_STRONG) < 0
        || H5Pset_file_locking(made.get(), false, true) < 0)
        return Handle(-1, H5Pclose);
    return made;
}

/// What a walk over the received file knows.
struct Walk {
    /// The file's name as the user gave it, for texts.
    std::string fileName;
    std::set<haddr_t> visited;
    /// The groups walked, for the node tree of the copy.
    GroupOutlines outlines;
};

/// The place of the object known as `path` ("" for the root) in the
/// received file.
hdf5::ObjectPlace placeIn(const Walk& walk, const std::string& path)
{
    return { path.empty() ? "/" : path, walk.fileName };
}

[[noreturn]] void refuse(const Walk& walk, const std::string& why, const std::string& path)
{
    throw MaterialFileErrorOf<std::runtime_error>(why + hdf5::describeObject(placeIn(walk, path)));
}

/// Why a copy cannot keep values of `type`: references, which HDF5's copy
/// clears or follows into objects unchecked, and variable-length sequences
/// other than texts, which the checks do not read. Empty when it can.
std::string typeRefusal(hid_t type)
{
    if (H5Tdetect_class(type, H5T_REFERENCE) != 0)
        return "references, which a save cannot copy";
    if (H5Tdetect_class(type, H5T_VLEN) != 0)
        return "variable-length sequences, which a save cannot copy";
    if (H5Tget_class(type) == H5T_COMPOUND && H5Tdetect_class(type, H5T_STRING) > 0) {
        // A text inside a compound may be of variable length; HDF5's copy
        // would follow it into the global heap unchecked.
        const int members = H5Tget_nmembers(type);
        for (int i = 0; i < members; ++i) {
            const Handle member(H5Tget_member_type(type, unsigned(i)), H5Tclose);
            if (!member || H5Tis_variable_str(member.get()) != 0)
                return "variable-length texts inside compound values, which a save cannot copy";
        }
    }
    return {};
}

/// Keeps in `data`, a std::string, why the attribute `name` of `object`
/// cannot be copied, and stops the walk there.
herr_t checkAttribute(hid_t object, const char* name, const H5A_info_t*, void* data)
{
    std::string& refusalOut = *static_cast<std::string*>(data);
    const Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
    const Handle type(attribute ? H5Aget_type(attribute.get()) : -1, H5Tclose);
    if (!type) {
        refusalOut = std::string("Damaged attribute \"") + name + "\": it cannot be opened";
        return -1;
    }
    const std::string refusal = typeRefusal(type.get());
    if (!refusal.empty()) {
        refusalOut = std::string("Attribute \"") + name + "\" holds " + refusal;
        return -1;
    }
    const std::string fault = H5Tis_variable_str(type.get()) > 0
        ? hdf5::storedAttributeTextsFault(attribute.get())
        : "";
    if (!fault.empty()) {
        refusalOut = std::string("Damaged attribute \"") + name + "\": " + fault;
        return -1;
    }
    return 0;
}

/// Refuses an attribute of `object`, whose header lies at `address`,
/// whose value a copy would read from where no check has looked. The
/// attribute messages themselves were checked with the object's header;
/// where those checks read every value as one a copy takes, HDF5 is not
/// asked to decode them all once more.
void checkAttributes(const Walk& walk, hid_t object, haddr_t address, const std::string& path)
{
    if (hdf5::storedAttributesArePlain(object, address))
        return;
    std::string refusal;
    hsize_t at = 0;
    const herr_t result
        = H5Aiterate2(object, H5_INDEX_NAME, H5_ITER_NATIVE, &at, &checkAttribute, &refusal);
    if (!refusal.empty())
        refuse(walk, refusal, path);
    if (result < 0)
        refuse(walk, "Damaged object header: its attributes cannot be read", path);
}

/// Refuses the dataset `dataset`, known as `path`, whose header at
/// `header` was found sound, when what a copy reads of it (its chunk index,
/// its stored texts, its attributes) does not pass the checks. The copy
/// takes each chunk's bytes as stored (values of references and variable
/// length, which it would decode, are refused before), so its chunk index
/// is walked without reading any chunk: the work follows the chunks
/// written, never the extent declared.
void checkDataset(const Walk& walk, hid_t dataset, haddr_t header, const std::string& path)
{
    const Handle type(H5Dget_type(dataset), H5Tclose);
    if (!type)
        refuse(walk, hdf5::withHdf5Reason("Damaged dataset: it cannot be opened"), path);
    const std::string refusal = typeRefusal(type.get());
    if (!refusal.empty())
        refuse(walk, "Dataset holds " + refusal, path);
    // Texts of variable length are read in their stored form (a reference
    // into the global heap each), from their chunks too, by the check below.
    if (H5Tis_variable_str(type.get()) > 0) {
        const std::string textFault
            = hdf5::storedStringLengthsFault(dataset, placeIn(walk, path), elementCount(dataset));
        if (!textFault.empty())
            refuse(walk, "Damaged dataset: " + textFault, path);
    } else if (!hdf5::chunkIndexHoldsItsChunks(
                   dataset, header, placeIn(walk, path), H5Tget_size(type.get()))) {
        refuse(walk, "Damaged dataset: its chunks cannot be read", path);
    }
    checkAttributes(walk, dataset, header, path);
}

/// The refusal of the object that the link `link` of `group` (known as
/// `path`) leads to, whose header has the fault `fault`: named by its kind
/// where HDF5 can tell it from the header.
[[noreturn]] void refuseFaultyObject(const Walk& walk, hid_t group, const std::string& path,
    const HardLink& link, const std::string& fault)
{
    const std::string childPath = path + "/" + link.name;
    H5O_info_t info {};
    switch (
        queryLinkedObject(group, link.name.c_str(), link.address, info, hdf5::safeLinkAccess())) {
    case LinkedObjectQuery::answered:
        break;
    case LinkedObjectQuery::failed:
        refuse(walk, "Damaged object header", childPath);
    case LinkedObjectQuery::nameLeadsElsewhere:
        throw linkNameLeadsElsewhere(placeIn(walk, path), link.name);
    }
    const char* kind = info.type == H5O_TYPE_GROUP ? "group"
        : info.type == H5O_TYPE_DATASET            ? "dataset"
        : info.type == H5O_TYPE_NAMED_DATATYPE     ? "datatype"
                                                   : "object";
    refuse(walk, std::string("Damaged ") + kind + ": " + fault, childPath);
}

/// Checks the group `group`, whose header lies at `address`, known as
/// `path`, and everything below it not walked before; outlines it in
/// `walk`.
void checkGroup(Walk& walk, hid_t group, haddr_t address, const std::string& path)
{
    // An entry of the map stays where it is while others are added.
    GroupOutline& outline = walk.outlines.groups[address];
    outline.typeKey = NodeTreeReader::checkedTypeKey(group, address);
    // The listing refuses a damaged group (its links and attribute
    // messages) before HDF5 decodes any of them. It lists the links in the
    // order the node tree reads them, which then needs no listing of its
    // own: the checks cover either index of a group's links.
    const std::vector<HardLink> links
        = hardLinksOf(group, placeIn(walk, path), linkIndexForTree(group, address));
    checkAttributes(walk, group, address, path);
    for (const HardLink& link : links) {
        if (!walk.visited.insert(link.address).second) {
            if (walk.outlines.groups.count(link.address) != 0)
                outline.children.push_back({ link.name, link.address });
            continue;
        }
        // Each object is checked from its header's bytes first, then opened
        // where that header lies, which tells its kind with no further query:
        // the copy follows the address the link stores, as this walk does.
        const std::string fault = hdf5::objectFaultAt(group, link.address);
        if (!fault.empty())
            refuseFaultyObject(walk, group, path, link, fault);
        if (!nameLeadsTo(group, link.name.c_str(), link.address))
            throw linkNameLeadsElsewhere(placeIn(walk, path), link.name);
        const std::string childPath = path + "/" + link.name;
        const Handle object(H5Oopen_by_addr(group, link.address), H5Oclose);
        if (!object)
            refuse(walk, hdf5::withHdf5Reason("Damaged object header"), childPath);
        switch (H5Iget_type(object.get())) {
        case H5I_GROUP:
            outline.children.push_back({ link.name, link.address });
            checkGroup(walk, object.get(), link.address, childPath);
            break;
        case H5I_DATASET:
            checkDataset(walk, object.get(), link.address, childPath);
            break;
        case H5I_DATATYPE:
            checkAttributes(walk, object.get(), link.address, childPath);
            break;
        default:
            refuse(walk, "An object of a kind HDF5 does not know", childPath);
        }
    }
}

/// Counts, in `outlines`, the links of its groups to each group.
void countLinksToGroups(GroupOutlines& outlines)
{
    for (const auto& entry : outlines.groups)
        for (const OutlinedChild& child : entry.second.children) {
            // Every child is a group walked, outlined before it was linked.
            const auto linked = outlines.groups.find(child.address);
            if (linked != outlines.groups.end())
                ++linked->second.linkCount;
        }
}

/// Throws "File could not be written completely (<reason>)..." where the
/// call writing the new file failed (result negative).
void checkWrite(herr_t result, const char* step)
{
    if (result >= 0)
        return;
    const std::string system = hdf5::systemErrorOnStack();
    const std::string reason = system.empty() ? hdf5::withHdf5Reason(step) : system;
    throw MaterialFileErrorOf<std::runtime_error>(
        "File could not be written completely (" + reason + "); a previous file was kept.");
}

/// The descriptor HDF5 reaches the file `file` through; -1 without one.
int descriptorOf(hid_t file)
{
    void* handle = nullptr;
    return H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) >= 0 && handle ? *static_cast<int*>(handle)
                                                                        : -1;
}

/// Reserves `bytes` on the disk for the new file `target`, about what the
/// copy writes. HDF5 1.10's copy crashes cleaning up after a write the
/// system refuses (a full disk, a file-size limit), so that refusal is
/// met here first, with the system's reason. HDF5 cuts the file to what it
/// wrote when it closes it.
void reserveRoomFor(hid_t target, std::uint64_t bytes)
{
    const int descriptor = descriptorOf(target);
    if (descriptor < 0)
        return;
    const int result = ::posix_fallocate(descriptor, 0, static_cast<off_t>(bytes));
    if (result != 0 && result != EOPNOTSUPP && result != EINVAL)
        throw MaterialFileErrorOf<std::runtime_error>("File could not be written completely ("
            + std::string(std::strerror(result)) + "); a previous file was kept.");
}

/// Copies the user block of `source`, which HDF5 never reads nor writes,
/// into the one of the same size HDF5 left free at the start of `target`.
void copyUserBlock(hid_t source, hid_t target)
{
    const Handle creation(H5Fget_create_plist(source), H5Pclose);
    hsize_t size = 0;
    if (!creation || H5Pget_userblock(creation.get(), &size) < 0 || size == 0)
        return;
    std::vector<char> bytes(std::size_t(size), 0);
    const int from = descriptorOf(source);
    const int to = descriptorOf(target);
    if (from < 0 || to < 0 || ::pread(from, bytes.data(), bytes.size(), 0) != ssize_t(size))
        throw MaterialFileErrorOf<std::runtime_error>(
            "File could not be opened: its user block cannot be read");
    if (::pwrite(to, bytes.data(), bytes.size(), 0) != ssize_t(size))
        throw MaterialFileErrorOf<std::runtime_error>("File could not be written completely ("
            + std::string(std::strerror(errno)) + "); a previous file was kept.");
}

struct LinkNames {
    std::vector<std::string> names;
};

herr_t collectName(hid_t, const char* name, const H5L_info_t*, void* data)
{
    static_cast<LinkNames*>(data)->names.emplace_back(name);
    return 0;
}

herr_t copyAttribute(hid_t from, const char* name, const H5A_info_t*, void* data)
{
    const hid_t to = *static_cast<hid_t*>(data);
    const Handle attribute(H5Aopen(from, name, H5P_DEFAULT), H5Aclose);
    const Handle type(attribute ? H5Aget_type(attribute.get()) : -1, H5Tclose);
    const Handle space(attribute ? H5Aget_space(attribute.get()) : -1, H5Sclose);
    const Handle creation(attribute ? H5Aget_create_plist(attribute.get()) : -1, H5Pclose);
    const hssize_t count = space ? H5Sget_select_npoints(space.get()) : -1;
    if (!type || !space || !creation || count < 0)
        return -1;
    // Read as stored: texts of variable length come as pointers, which the
    // write takes as they are.
    std::vector<unsigned char> value(std::size_t(count) * H5Tget_size(type.get()) + 1);
    if (H5Aread(attribute.get(), type.get(), value.data()) < 0)
        return -1;
    const Handle made(
        H5Acreate2(to, name, type.get(), space.get(), creation.get(), H5P_DEFAULT), H5Aclose);
    const herr_t written = made ? H5Awrite(made.get(), type.get(), value.data()) : -1;
    if (H5Tdetect_class(type.get(), H5T_STRING) > 0 || H5Tdetect_class(type.get(), H5T_VLEN) > 0)
        H5Dvlen_reclaim(type.get(), space.get(), H5P_DEFAULT, value.data());
    return written;
}

} // namespace

hid_t openReceivedFile(const std::filesystem::path& received, hid_t access)
{
    Handle copied(H5Pcopy(access), H5Pclose);
    const hid_t file = H5Fopen(received.c_str(), H5F_ACC_RDONLY,
        copied && holdsEveryHeaderWalked(copied.get()) ? copied.get() : access);
    // Closing the list clears HDF5's reason for a failed opening, which the
    // caller tells.
    const hid_t reason = file < 0 ? H5Eget_current_stack() : H5I_INVALID_HID;
    copied = Handle();
    if (reason >= 0)
        H5Eset_current_stack(reason);
    return file;
}

hid_t createFileLike(hid_t source, const std::filesystem::path& target)
{
    const Handle creation = creationLike(source);
    const Handle access = accessLike(source);
    if (!creation || !access)
        return H5I_INVALID_HID;
    const hid_t file = H5Fcreate(target.c_str(), H5F_ACC_TRUNC, creation.get(), access.get());
    if (file >= 0)
        hdf5::noteFileWrittenHere(file);
    return file;
}

GroupOutlines copyReceivedFile(hid_t source, hid_t target, const std::filesystem::path& named)
{
    hdf5::QuietErrors quiet;
    const Handle sourceRoot(H5Gopen2(source, "/", H5P_DEFAULT), H5Gclose);
    hsize_t size = 0;
    H5Fget_filesize(source, &size);
    Walk walk { named.string(), {}, {} };
    const haddr_t root = hdf5::addressOfObject(sourceRoot.get());
    if (!sourceRoot || root == HADDR_UNDEF)
        refuse(walk, hdf5::withHdf5Reason("Damaged group: the root cannot be opened"), "/");
    walk.outlines.root = root;
    walk.visited.insert(root);
    checkGroup(walk, sourceRoot.get(), root, "");
    countLinksToGroups(walk.outlines);

    // One copy of the whole root keeps objects reached by several links one
    // object. It arrives as a group below the new root, whose links and
    // attributes then move up to the root; all of that happens in the new
    // file alone.
    reserveRoomFor(target, size);
    copyUserBlock(source, target);
    const Handle targetRoot(H5Gopen2(target, "/", H5P_DEFAULT), H5Gclose);
    checkWrite(targetRoot ? 0 : -1, "The new file's root cannot be opened");
    constexpr const char* arrived = "received root";
    checkWrite(H5Ocopy(sourceRoot.get(), ".", targetRoot.get(), arrived, H5P_DEFAULT, H5P_DEFAULT),
        "The received file cannot be copied");
    const Handle copied(H5Gopen2(targetRoot.get(), arrived, H5P_DEFAULT), H5Gclose);
    checkWrite(copied ? 0 : -1, "The copy cannot be opened");
    LinkNames links;
    const H5_index_t order = hdf5::chooseLinkIndex(copied.get(), true);
    checkWrite(H5Literate(copied.get(), order, H5_ITER_INC, nullptr, &collectName, &links),
        "The copy's links cannot be listed");
    for (const std::string& name : links.names)
        checkWrite(H5Lmove(copied.get(), name.c_str(), targetRoot.get(), name.c_str(), H5P_DEFAULT,
                       H5P_DEFAULT),
            "A link cannot be moved to the new root");
    hid_t to = targetRoot.get();
    const H5_index_t attributeOrder = [&] {
        const Handle creation(H5Gget_create_plist(copied.get()), H5Pclose);
        unsigned flags = 0;
        return creation && H5Pget_attr_creation_order(creation.get(), &flags) >= 0
                && (flags & H5P_CRT_ORDER_INDEXED) != 0
            ? H5_INDEX_CRT_ORDER
            : H5_INDEX_NAME;
    }();
    checkWrite(H5Aiterate2(copied.get(), attributeOrder, H5_ITER_INC, nullptr, &copyAttribute, &to),
        "The root's attributes cannot be copied");
    checkWrite(H5Ldelete(targetRoot.get(), arrived, H5P_DEFAULT), "The copy cannot be removed");
    return std::move(walk.outlines);
}

} // namespace lumf::detail
