#include <lumf/LumfFile.h>

#include <lumf/FileLockTable.h>
#include <lumf/MaterialFileError.h>
#include <lumf/NodeNames.h>
#include <lumf/node/LumfRegularNode.h>

#include <miravel/utils/FileChange.h>
#include <miravel/utils/FileReadLock.h>
#include <miravel/utils/Logger.h>

#include <ov/base/Error.h>

#include <ov/base/PathText.h>

#include "ColorSpecCache.h"
#include "Hdf5FileClose.h"
#include "LastFailureText.h"
#include "ReceivedFileCopy.h"
#include "hdf5/Hdf5ErrorReason.h"
#include "hdf5/ObjectHeaderCheck.h"
#include "hdf5/StoredFile.h"
#include "hdf5/SuperblockMark.h"
#include "hdf5/WrittenFiles.h"
#include "node/GroupLinks.h"
#include "node/NodePlace.h"
#include "node/NodeTreeReader.h"
#include "resource/LumfLog.h"

#include <hdf5.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace lumf {

namespace {

std::wstring quotedName(const std::filesystem::path& path, bool full)
{
    return MIRAVEL::utils::quotedPathForLog(path, full);
}

/// Exception texts are ASCII; each byte stands for itself.
std::wstring widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

/// Runs `open`; an exception is no failure of ours but of the file: it is
/// logged as one error line after the text `prefix` makes (texts of other
/// exceptions are unknown and not logged), kept for getLastFailure, and the
/// result is false. A success leaves no reason behind, not even one of a
/// read inside it, and makes no prefix.
template <typename Open, typename Prefix> bool openLoggingFailure(Open&& open, Prefix&& prefix)
{
    try {
        open();
        detail::clearLastFailure();
        return true;
    } catch (const std::exception& error) {
        LUMF_LOG(error) << prefix() << widen(error.what());
        detail::setLastFailure(error.what());
    } catch (...) {
        detail::setLastFailure("an exception of unknown type");
    }
    return false;
}

std::string narrow(const std::wstring& text)
{
    std::string result;
    for (const wchar_t c : text)
        result += c < 0x80 ? char(c) : '?';
    return result;
}

/// Where an error of the file at `path` lies: its root, in that file;
/// nothing for a file image in memory, which has no name.
std::string describeRoot(const std::filesystem::path& path)
{
    return path.empty() ? std::string() : hdf5::describeObject("/", path.string());
}

/// "File could not be opened", with HDF5's reason when it gave one.
std::string notOpened(const std::string& reason)
{
    return "File could not be opened" + (reason.empty() ? std::string() : ": " + reason);
}

/// An access list of files opened from a path: formats from the 1.8 one up
/// to `newest`, a close that takes every open object with it, and none of
/// HDF5's own file locks. Those are taken on a descriptor of their own,
/// which would conflict with the ones the change or the reading holds on
/// theirs (FileChange.h, FileReadLock.h), and taken without waiting.
hid_t makePathFileAccess(H5F_libver_t newest)
{
    const hid_t created = H5Pcreate(H5P_FILE_ACCESS);
    H5Pset_libver_bounds(created, H5F_LIBVER_V18, newest);
    H5Pset_fclose_degree(created, H5F_CLOSE_STRONG);
    H5Pset_file_locking(created, false, true);
    return created;
}

// Both lists are process-wide and never changed, like the link-access
// list; HDF5 frees them when the library shuts down.

/// The access list of files this program creates: the oldest format that
/// holds our files, which every reader of 1.8 and later reads.
hid_t newFileAccess()
{
    static const hid_t list = makePathFileAccess(H5F_LIBVER_V18);
    return list;
}

/// The access list of existing files: any format HDF5 writes, its newest
/// included. What a change adds keeps the file's format, since HDF5 raises
/// the format it writes to that of the file's superblock: a file of the
/// newest format gets new objects of that format, a 1.8 file those of 1.8.
hid_t existingFileAccess()
{
    static const hid_t list = makePathFileAccess(H5F_LIBVER_LATEST);
    return list;
}

/// The access list of existing files that passes over a stale write mark
/// of their superblock (SuperblockMark.h) as h5clear does, through HDF5's
/// property "clear_status_flags". A read-only opening leaves the file as it
/// is; a writable one marks it anew for itself and clears the mark at its
/// close, so that the next save leaves a file every HDF5 program opens.
hid_t staleMarkFileAccess()
{
    static const hid_t list = [] {
        const hid_t created = makePathFileAccess(H5F_LIBVER_LATEST);
        hbool_t clear = true;
        H5Pset(created, "clear_status_flags", &clear);
        return created;
    }();
    return list;
}

/// The access list that opens the existing file `stored` (nothing where it
/// could not be described), known as `path`, while the opening holds it
/// with the file lock HDF5 programs take (FileReadLock.h, FileChange.h). No
/// program that takes that lock has the file open for writing then, so a
/// plain write mark of its superblock is one a writer left that died with
/// the file open, and is passed over. A writer in HDF5's single-writer mode
/// (SWMR) drops that lock once it has opened the file and may still be
/// writing: its mark is refused.
hid_t accessOfHeldFile(
    const std::optional<hdf5::StoredFile>& stored, const std::filesystem::path& path)
{
    const hdf5::WriteMark mark
        = stored ? hdf5::superblockWriteMark(*stored) : hdf5::WriteMark::none;
    if (mark == hdf5::WriteMark::swmrWriter)
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            notOpened("another program has the file open for writing as a single writer "
                      "with concurrent readers (SWMR); if none has, h5clear -s clears "
                      "the mark it left")
            + describeRoot(path));
    return mark == hdf5::WriteMark::writer ? staleMarkFileAccess() : existingFileAccess();
}

/// Closes a file whose opening was refused, writing nothing, and forgets
/// its identifier, so that no later call reaches HDF5 through it: HDF5
/// would load what the opening refused, such as a damaged root header.
void discardRefused(hid_t& fileId)
{
    if (fileId > 0) {
        std::string ignored;
        closeHdf5File(fileId, false, ignored);
    }
    fileId = 0;
}

bool pathExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::status(path, error)) && !error;
}

/// The change of the file at `path` that a writable opening writes, which
/// holds the file against other programs' changes until it goes. Throws
/// "File could not be opened: <why>" when the file may not be written,
/// another program is changing it, or neither a copy of it nor a backup can
/// be made, the file then untouched.
std::unique_ptr<MIRAVEL::utils::FileChange> changeOf(
    const std::filesystem::path& path, MIRAVEL::utils::FileChange::Start start)
{
    try {
        return std::make_unique<MIRAVEL::utils::FileChange>(path, start);
    } catch (const ov::Error& error) {
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            std::string("File could not be opened: ") + error.what() + describeRoot(path));
    }
}

/// Refuses, before HDF5 opens it, a file described by `stored` that HDF5
/// would read from memory it never set (StoredFile::refusal), or could not
/// shut down after opening: one whose root header is damaged, which HDF5's
/// opening loads and fails to load (keeping a block it never frees). Data
/// past the end of addresses (a save that died before it wrote the
/// superblock left it) is no reason: the checks of what HDF5 reads see
/// nothing there. Where no superblock was found, or the file is cut short,
/// HDF5's opening refuses it and says why. `path` is empty for a file image
/// in memory.
void refuseBeforeOpening(
    const std::optional<hdf5::StoredFile>& stored, const std::filesystem::path& path)
{
    if (stored && !stored->refusal.empty())
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            notOpened(stored->refusal) + describeRoot(path));
    if (!stored || hdf5::endsBeforeItsEndOfAddresses(*stored))
        return;
    if (!hdf5::rootHeaderIsSound(*stored))
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            notOpened("damaged object header") + describeRoot(path));
}

/// What the checks of an existing file before HDF5 opens it found.
struct CheckedFile {
    /// False when the read lock of the opening holds another file than the
    /// one at the path now (one renamed over the path meanwhile).
    bool isHeld = true;
    /// The list that opens the file.
    hid_t access = H5I_INVALID_HID;
    /// The description the checks read the held file by, its pages read so
    /// far with it; none where no file is held.
    std::optional<hdf5::StoredFile> held;
};

/// Checks the existing file at `path` before HDF5 opens it, refusing it as
/// the file `named` (refuseBeforeOpening), and finds the access list that
/// opens it. A read-only opening passes the read lock `hold` it took, which
/// may hold no file: the file it holds is read through the lock's own
/// descriptor, and must still be the one at the path. A writable opening
/// passes none, as its change holds the file (whole, or the copy that is its
/// own): the file is read through a descriptor of its own. The mark of a
/// file held is taken as stale (accessOfHeldFile); one of a file not held is
/// left to HDF5.
CheckedFile checkBeforeOpening(const std::filesystem::path& path,
    const std::filesystem::path& named, const MIRAVEL::utils::FileReadLock* hold = nullptr)
{
    if (hold && hold->holdsAFile()) {
        std::optional<hdf5::StoredFile> stored = hdf5::unopenedFile(hold->descriptor());
        refuseBeforeOpening(stored, named);
        if (hold->holdsFileAt(path)) {
            const hid_t access = accessOfHeldFile(stored, named);
            return { true, access, std::move(stored) };
        }
        // Another file took the path meanwhile: HDF5 opens that one once the
        // wait ends, so it is checked itself.
    }
    struct Descriptor {
        int value;
        ~Descriptor()
        {
            if (value >= 0)
                ::close(value);
        }
    };
    const Descriptor opened { ::open(path.c_str(), O_RDONLY | O_CLOEXEC) };
    // Where it does not open, HDF5's opening says why.
    if (opened.value < 0)
        return { true, existingFileAccess(), std::nullopt };
    const std::optional<hdf5::StoredFile> stored = hdf5::unopenedFile(opened.value);
    refuseBeforeOpening(stored, named);
    if (hold)
        return { !hold->holdsAFile(), existingFileAccess(), std::nullopt };
    return { true, accessOfHeldFile(stored, named), std::nullopt };
}

/// The descriptor HDF5 reads the file `fileId` through, -1 when its driver
/// has none.
int descriptorOf(hid_t fileId)
{
    void* handle = nullptr;
    if (H5Fget_vfd_handle(fileId, H5P_DEFAULT, &handle) < 0 || !handle)
        return -1;
    return *static_cast<const int*>(handle);
}

/// The file at `path` opened read-only, held against programs that would
/// write it by `hold` (made here) from before HDF5 reads it; a file renamed
/// over the path in between is opened again, until the wait ends. Throws
/// "File could not be opened: Cannot read <path>: another program has the
/// file open for writing" when it is held for writing past the wait, and
/// refuses what checkBeforeOpening refuses (a superblock HDF5 would misread,
/// a damaged root header, the mark of a writer in HDF5's single-writer mode);
/// a negative identifier where HDF5 does not open it.
hid_t openForReading(
    const std::filesystem::path& path, std::unique_ptr<MIRAVEL::utils::FileReadLock>& hold)
{
    const auto deadline
        = std::chrono::steady_clock::now() + MIRAVEL::utils::FileChange::defaultWait;
    for (;;) {
        hold.reset();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        try {
            hold = std::make_unique<MIRAVEL::utils::FileReadLock>(
                path, std::max(left, std::chrono::milliseconds(0)));
        } catch (const ov::Error& error) {
            throw lumf::MaterialFileErrorOf<std::runtime_error>(
                std::string("File could not be opened: ") + error.what() + describeRoot(path));
        }
        CheckedFile checked = checkBeforeOpening(path, path, hold.get());
        if (!checked.isHeld && std::chrono::steady_clock::now() < deadline)
            continue;
        const hid_t fileId = H5Fopen(path.c_str(), H5F_ACC_RDONLY, checked.access);
        const bool opensHeldFile
            = fileId >= 0 && hold->holdsAFile() && hold->holdsFileOf(descriptorOf(fileId));
        // The checks after the opening read what the checks before it read:
        // the held file, whose bytes no writer changes while it is held.
        if (opensHeldFile && checked.held)
            hdf5::describeOpenedAs(fileId, std::move(*checked.held));
        if (fileId < 0 || !hold->holdsAFile() || opensHeldFile
            || std::chrono::steady_clock::now() >= deadline)
            return fileId;
        H5Fclose(fileId);
    }
}

hid_t openRootGroup(hid_t fileId)
{
    hdf5::QuietErrors quiet;
    return H5Gopen2(fileId, "/", H5P_DEFAULT);
}

} // namespace

void LumfFile::RootDeleter::operator()(LumfBaseNode* node) const
{
    delete node;
}

LumfFile::LumfFile(const std::filesystem::path& path, bool create, bool readOnly, bool lazy)
{
    LUMF_LOG(info) << L"Opening Lumf file" << quotedName(path, false);
    detail::clearLastFailure();
    m_lockKey = FileLockTable::makeKey(path);
    if (!FileLockTable::instance().lockKey(m_lockKey, readOnly)) {
        LUMF_LOG(error) << L"Lumf file" << quotedName(path, true)
                        << L": File is already open in this thread in a conflicting mode.";
        detail::setLastFailure(
            "File is already open in this thread in a conflicting mode." + describeRoot(path));
        return;
    }
    m_holdsLock = true;
    m_lockHolder = std::this_thread::get_id();
    m_lazy = lazy;
    m_readOnly = readOnly;
    // A read-only file creates nothing; its lists come when asked for.
    if (!readOnly)
        createPropertyLists();
    const bool opened = openLoggingFailure([&] { openFromPath(path, create); },
        [&] { return L"Lumf file" + quotedName(path, true) + L": "; });
    if (!opened) {
        m_root.reset();
        // A creation that failed halfway is no save.
        discardRefused(m_fileId);
        m_staging.reset();
        m_reading.reset();
        FileLockTable::instance().unlockKey(m_lockKey, readOnly, m_lockHolder);
        m_holdsLock = false;
    }
}

LumfFile::LumfFile(const char* data, std::size_t size, bool lazy)
    : m_lazy(lazy)
    , m_readOnly(true)
{
    detail::clearLastFailure();
    const bool opened = openLoggingFailure(
        [&] { openFromMemory(data, size); }, [] { return L"In memory Lumf file failed: "; });
    if (!opened) {
        m_root.reset();
        discardRefused(m_fileId);
    }
}

LumfFile::~LumfFile()
{
    LUMF_LOG(info) << L"Closing Lumf file" << quotedName(m_path, false);
    close();
    if (m_datasetCreationPlist > 0)
        H5Pclose(m_datasetCreationPlist);
    if (m_groupCreationPlist > 0)
        H5Pclose(m_groupCreationPlist);
}

bool LumfFile::close()
{
    for (const auto& [key, entry] : m_colorSpecCache->entries)
        detach(entry);
    m_colorSpecCache->entries.clear();
    m_root.reset();
    bool written = true;
    std::string writeError;
    const bool keepsWrites = !m_readOnly && (m_writesNewContent || m_changeCount > 0);
    if (m_fileId > 0)
        written = closeHdf5File(m_fileId, keepsWrites, writeError);
    m_fileId = 0;
    m_reading.reset();
    m_readOnlyVersion.reset();
    m_readOnlyFileSize = 0;
    std::string failure;
    if (!written)
        failure = "File could not be written completely"
            + (writeError.empty() ? std::string() : " (" + writeError + ")")
            + "; a previous file was kept.";
    if (m_staging) {
        // Undone with the object unless committed; the lock on the file goes
        // with it, after the HDF5 file is closed. A change that wrote
        // nothing into an existing file leaves it as it was.
        if (written && keepsWrites && !m_staging->commit()) {
            written = false;
            failure = "File could not be saved: " + m_staging->failure() + ".";
        }
        m_staging.reset();
    }
    if (!written) {
        LUMF_LOG(error) << L"Lumf file" << quotedName(m_path, true) << L": " << widen(failure);
        detail::setLastFailure(failure);
    }
    if (m_holdsLock)
        FileLockTable::instance().unlockKey(m_lockKey, m_readOnly, m_lockHolder);
    m_holdsLock = false;
    return written;
}

void LumfFile::createPropertyLists()
{
    m_datasetCreationPlist = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_fill_time(m_datasetCreationPlist, H5D_FILL_TIME_NEVER);
    m_groupCreationPlist = H5Pcreate(H5P_GROUP_CREATE);
    H5Pset_link_creation_order(m_groupCreationPlist, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
}

void LumfFile::openFromPath(const std::filesystem::path& path, bool create)
{
    bool isNew = create;
    // The groups of a received file, found by the checks before its copy.
    std::optional<detail::GroupOutlines> outlines;
    // Why a file that is no HDF5 file is refused, where HDF5 is not asked.
    std::string notHdf5;
    {
        hdf5::QuietErrors quiet;
        if (m_readOnly) {
            if (create)
                throw lumf::MaterialFileErrorOf<std::runtime_error>(
                    "Tried to create new read-only file.");
            // Refuses what is no HDF5 file by itself, an empty one included.
            m_fileId = openForReading(path, m_reading);
        } else {
            // Changes go to a new file of our own that close moves over the
            // file, or writes over it after a backup, so that a write failing
            // half way (a full disk) leaves the file as it was; what the file
            // held is copied into it, never changed by HDF5. Whether there is
            // a file, and what it holds, is looked at only once the change
            // holds it against other programs: a writer before us may have
            // made it or changed it meanwhile.
            m_staging = changeOf(path, MIRAVEL::utils::FileChange::Start::empty);
            isNew = create || m_staging->makesFile();
            m_writesNewContent = isNew;
            const std::filesystem::path& received = m_staging->originalPath();
            // Asked first because a writable opening turns an empty file
            // into a new HDF5 file instead of refusing it.
            const htri_t isHdf5 = isNew ? 0 : H5Fis_hdf5(received.c_str());
            if (isNew) {
                m_fileId = H5Fcreate(
                    m_staging->path().c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, newFileAccess());
                if (m_fileId > 0)
                    hdf5::noteFileWrittenHere(m_fileId);
            } else if (isHdf5 > 0) {
                m_fileId = copyOfReceivedFile(received, path, outlines.emplace());
            } else if (isHdf5 == 0) {
                std::error_code unknownSize;
                notHdf5 = std::filesystem::file_size(received, unknownSize) == 0
                    ? "file is empty"
                    : "file signature not found";
            }
        }
    }
    if (m_fileId < 1) {
        const std::string reason = notHdf5.empty() ? hdf5::errorStackReason() : notHdf5;
        // The failed opening's error stack would stay with the thread (and
        // be lost with it) until its next HDF5 call, which may never come.
        H5Eclear2(H5E_DEFAULT);
        m_staging.reset();
        m_reading.reset();
        if (m_readOnly && !pathExists(path))
            throw lumf::MaterialFileErrorOf<std::runtime_error>(
                "Tried to create new read-only file.");
        throw lumf::MaterialFileErrorOf<std::runtime_error>(notOpened(reason) + describeRoot(path));
    }
    m_path = path;
    makeRoot("root (" + makeValidNodeName(ov::path_to_display_wstring(path.stem())) + ")");
    if (!m_readOnly)
        setCompressionLevel(1);
    if (isNew) {
        VisitedGroups visited;
        buildNodeTree(this, m_root->getGroupId(), m_root.get(), visited);
        setVersion({ 1, 0, 0 });
    } else {
        checkVersionAndRead(outlines ? &*outlines : nullptr);
    }
}

hid_t LumfFile::copyOfReceivedFile(const std::filesystem::path& received,
    const std::filesystem::path& path, detail::GroupOutlines& outlines)
{
    // The change holds the file against every program that takes HDF5's
    // file lock, and the file is only read: HDF5 never writes, nor reworks
    // for writing, a structure of it.
    const CheckedFile checked = checkBeforeOpening(received, path);
    hid_t source = detail::openReceivedFile(received, checked.access);
    if (source < 0)
        return source;
    hid_t copy = detail::createFileLike(source, m_staging->path());
    try {
        if (copy > 0)
            outlines = detail::copyReceivedFile(source, copy, path);
    } catch (...) {
        discardRefused(copy);
        discardRefused(source);
        throw;
    }
    std::string ignored;
    closeHdf5File(source, false, ignored);
    return copy;
}

void LumfFile::openFromMemory(const char* data, std::size_t size)
{
    refuseBeforeOpening(hdf5::unopenedFile(reinterpret_cast<const unsigned char*>(data), size), {});
    const hid_t accessId = H5Pcreate(H5P_FILE_ACCESS);
    checkHdf5Result("Create file access property list", accessId);
    const hdf5::Handle access(accessId, H5Pclose);
    checkHdf5Result("Set HDF5 library version bounds",
        H5Pset_libver_bounds(access.get(), H5F_LIBVER_V18, H5F_LIBVER_LATEST));
    checkHdf5Result(
        "Set HDF5 close strategy", H5Pset_fclose_degree(access.get(), H5F_CLOSE_STRONG));
    checkHdf5Result("Set HDF5 to use CORE driver", H5Pset_fapl_core(access.get(), 0x100000, 0));
    checkHdf5Result(
        "Set HDF5 memory buffer", H5Pset_file_image(access.get(), const_cast<char*>(data), size));
    const std::string name = "file_image_" + std::to_string(reinterpret_cast<std::uintptr_t>(data));
    {
        hdf5::QuietErrors quiet;
        m_fileId = H5Fopen(name.c_str(), H5F_ACC_RDONLY, access.get());
    }
    if (m_fileId < 1) {
        const std::string reason = hdf5::errorStackReason();
        H5Eclear2(H5E_DEFAULT);
        throw lumf::MaterialFileErrorOf<std::runtime_error>(notOpened(reason));
    }
    makeRoot("root");
    checkVersionAndRead();
}

void LumfFile::makeRoot(const std::string& name)
{
    m_root.reset(new LumfRegularNode());
    m_root->attach(this, name);
    // Its header, and the end of the file, were checked before HDF5 opened
    // it (refuseBeforeOpening), and HDF5's opening loaded that header. A
    // lazy read-only file opens the root's group, as every group, only when
    // HDF5 is asked about it: what a listing reads of it, its checked bytes
    // tell.
    if (m_lazy && m_readOnly) {
        if (const std::optional<haddr_t> root = hdf5::storedRootAddress(m_fileId)) {
            m_root->setUnopenedGroup(*root);
            return;
        }
    }
    // The root owns its group from here on.
    m_root->setGroupId(openRootGroup(m_fileId));
    if (m_root->getGroupId() <= 0)
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            notOpened(hdf5::errorStackReason()) + describeRoot(m_path));
}

void LumfFile::checkVersionAndRead(const detail::GroupOutlines* outlines)
{
    const LumfVersion version = getVersion();
    const LumfVersion current = getCurrentVersion();
    if (!(version > LumfVersion { 0, 0, 0 })) {
        if (m_readOnly || detail::countLinks(m_root->getGroupId(), detail::rootPlaceOf(*this)) > 0)
            throw lumf::MaterialFileErrorOf<std::runtime_error>(
                "Unversioned Lumf files are not supported anymore!" + describeRoot(m_path));
        setVersion({ 1, 0, 0 });
        countChange();
    } else if (version > current) {
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            narrow(L"File has unsupported Lumf version " + version.toString(true)
                + L"! (The highest fully-supported Lumf version is " + current.toString(true)
                + L")")
            + describeRoot(m_path));
    } else if (version.major < 1) {
        if (isVersionUnsupported())
            LUMF_LOG(error) << L"File has unsupported Lumf version " << version.toString(false)
                            << L"! (The current Lumf version is " << current.major << L".x)";
        else
            LUMF_LOG(warning) << L"File has deprecated Lumf version " << version.toString(false)
                              << L" (The current Lumf version is " << current.major << L".x)";
    }
    // A save's copy holds the groups its checks walked, copied by HDF5 from
    // them: its links need no second listing.
    if (outlines) {
        NodeTreeReader::buildTreeFromOutlines(this, m_root->getGroupId(), m_root.get(), *outlines);
        return;
    }
    // A lazy file reads every group on first use, its root's own included.
    if (m_lazy) {
        m_root->addRef();
        return;
    }
    VisitedGroups visited;
    buildNodeTree(this, m_root->getGroupId(), m_root.get(), visited);
}

bool LumfFile::isOpen() const
{
    return m_root && m_root->hasGroup();
}

bool LumfFile::isEmpty() const
{
    return !isOpen() || m_root->getNumChildren() == 0;
}

std::uint64_t LumfFile::getFileSize() const
{
    if (m_readOnlyFileSize > 0)
        return m_readOnlyFileSize;
    if (m_fileId <= 0)
        return 0;
    hsize_t size = 0;
    {
        hdf5::QuietErrors quiet;
        if (H5Fget_filesize(m_fileId, &size) < 0)
            size = 0;
    }
    if (m_readOnly)
        m_readOnlyFileSize = size;
    return size;
}

void LumfFile::buildNodeTree(
    LumfFile* file, hid_t groupId, LumfBaseNode* node, VisitedGroups& visited)
{
    NodeTreeReader::buildTree(file, groupId, node, visited);
}

void checkHdf5Result(const char* step, std::int64_t result)
{
    if (result < 0)
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            std::string("Error when performing operation: ") + step + ": "
            + std::to_string(result));
}

} // namespace lumf
