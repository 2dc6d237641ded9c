#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/node/NodeClassesFwd.h>

#include <H5Ipublic.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace boost {
template <class T> class shared_ptr;
} // namespace boost

namespace MIRAVEL::utils {
class FileChange;
class FileReadLock;
} // namespace MIRAVEL::utils

namespace lumf {

class ColorSpecCacheEntry;

namespace detail {
struct GroupOutlines;
} // namespace detail

/// One open material file: an HDF5 file on disk or a read-only file image in
/// memory, with the node tree of its groups and a cache of colour
/// specifications.
///
/// The constructors never throw for a file that cannot be opened: they log
/// one line on the "Lumf" channel and leave an object without a root node, so
/// callers ask `isOpen`. A path-opened object holds the file's entry of
/// `FileLockTable` (shared when read-only, exclusive when writable) for its
/// whole life; a constructor may therefore wait for other objects of the same
/// file to go away, but fails at once instead of waiting for an object its own
/// thread holds. A writable object also holds the file against changes by
/// other programs until it is closed (utils/FileChange.h): its opening waits
/// a few seconds for another program's change to end and then starts from
/// that change's result, or fails with "another program is changing the
/// file" ("another program has the file open for writing" where a program
/// has it open through HDF5). A read-only object holds the file against
/// programs that would write it (utils/FileReadLock.h) until it is closed:
/// its opening waits as long for a program that has the file open for
/// writing, and then fails with that reason. The object owns the HDF5 file,
/// its property lists and the root node (and through it the tree), and
/// shares the cached entries. Not copyable; one thread at a time.
class LumfFile final {
public:
    /// Base of every cached colour specification (kept here for callers).
    using ColorSpecCacheEntry = lumf::ColorSpecCacheEntry;

    /// Groups met through more than one hard link during one reading.
    using VisitedGroups = std::map<std::uint64_t, LumfBaseNode*>;

    /// Opens `path`, or creates it when it does not exist or `create` is set
    /// (refused for `readOnly`). Files above the current version, and
    /// unversioned files that are read-only or not empty, do not open.
    LumfFile(const std::filesystem::path& path, bool create, bool readOnly, bool lazy);
    /// Opens a complete HDF5 file image, read-only, without a path or a lock.
    /// HDF5 copies the image; the caller keeps its buffer.
    LumfFile(const char* data, std::size_t size, bool lazy);
    ~LumfFile();
    /// Closes the file (the destructor does the same). A writable file, new
    /// or a copy of the existing one, is written beside its path and moved
    /// over it only here, after a complete write; a file whose owner, group,
    /// mode or other hard links a copy cannot keep, or whose folder takes no
    /// new file, is changed in place after a backup (utils/FileChange.h).
    /// False, logged and kept for getLastFailure, when the file could not be
    /// written or closed ("File could not be written completely (<the
    /// system's reason>); a previous file was kept."), any previous file at
    /// the path then kept unchanged, or when the written file could not take
    /// the path's place ("File could not be saved: <reason>.", such as
    /// another program having made a file there since this one was created).
    bool close();
    LumfFile(const LumfFile&) = delete;
    LumfFile& operator=(const LumfFile&) = delete;

    bool isOpen() const;
    /// False only for an open file whose root has a child.
    bool isEmpty() const;
    bool isReadOnly() const noexcept { return m_readOnly; }
    bool isLazy() const noexcept { return m_lazy; }
    const std::filesystem::path& getPath() const noexcept { return m_path; }
    LumfBaseNode* getRootNode() const noexcept { return m_root.get(); }
    hid_t getFileId() const noexcept { return m_fileId; }
    /// The creation lists of new datasets and groups; -1 on a read-only file
    /// (until a compression level is set), which creates nothing.
    hid_t getDatasetCreationPlist() const noexcept { return m_datasetCreationPlist; }
    hid_t getGroupCreationPlist() const noexcept { return m_groupCreationPlist; }
    /// The bytes the file holds, which bound what a text stored in it may
    /// declare; 0 when not open or unknown. A read-only file, which cannot
    /// grow, asks HDF5 once.
    std::uint64_t getFileSize() const;
    /// Counts the writes made through the nodes (each writer that is not
    /// refused counts once), so that values kept from the file can tell when
    /// they must be read again.
    std::uint64_t getChangeCount() const noexcept { return m_changeCount; }
    void countChange() noexcept { ++m_changeCount; }

    /// Shuffle and deflate at `level` (1 to 9) for datasets created later, or
    /// none for 0 and below. Above 9: logged "Compression level must be <= 9."
    /// and false, nothing changed.
    bool setCompressionLevel(int level);
    /// The deflate level of new datasets, 0 without compression.
    int getCompressionLevel() const;

    // --- format version: root attributes "lumf.version.major/minor/revision" --------
    int getVersionMajor() const;
    int getVersionMinor() const;
    int getVersionRevision() const;
    LumfVersion getVersion() const;
    /// Writes the three attributes; nothing without an open root group, refused
    /// and logged on a read-only file.
    void setVersion(const LumfVersion& version);
    /// Major version at most 0 and minor at most 5.
    bool isVersionUnsupported() const;

    // --- nodes ----------------------------------------------------------------------
    LumfBaseNode* getNodeByPath(const std::string& path) const;
    LumfBaseNode* getNodeByPathIfOpen(const std::string& path) const;
    /// "/"-joined names from the root's child down to `node`; empty for null
    /// and for the root. Built from parent pointers alone.
    std::string getNodePath(const LumfBaseNode* node) const;

    // --- root collections: null unless open; a child of another class counts as
    // absent. With `create` a missing one is made (replacing a child of that name
    // and another class); never on a read-only file.
    using ColorSpecsNode = LumfCollectionNode<LumfColorSpecNode, LumfBaseNode>;
    using DeviceSpecsNode = LumfCollectionNode<LumfDeviceSpecNode, LumfBaseNode>;
    using MaterialsNode = LumfCollectionNode<LumfMaterialNode, LumfBaseNode>;

    ColorSpecsNode* getColorSpecsNode(bool create);
    ColorSpecsNode* findColorSpecsNode() const;
    DeviceSpecsNode* findDeviceSpecsNode() const;
    MaterialsNode* getMaterialsNode(bool create);
    MaterialsNode* findMaterialsNode() const;
    LumfResourceCollectionNode* getResourcesNode(bool create);
    LumfResourceCollectionNode* findResourcesNode() const;
    /// Children of the material collection; 0 without one.
    std::size_t getNumMaterials() const;
    LumfMaterialNode* getMaterial(const std::string& name) const;
    LumfMaterialNode* getMaterial(std::size_t index, bool creationOrder) const;

    /// The eager reader: gives `node` its group and a reference and, unless
    /// the file is lazy, reads every group below it. Throws std::runtime_error
    /// "Cannot read group info for <path>, status code <n>".
    static void buildNodeTree(
        LumfFile* file, hid_t groupId, LumfBaseNode* node, VisitedGroups& visited);

    // --- colour-specification cache -------------------------------------------------
    boost::shared_ptr<ColorSpecCacheEntry> getCachedColorSpec(const std::string& key) const;
    /// Stores `entry` under `key`, detaching an entry cached there before.
    void cacheColorSpec(
        const std::string& key, const boost::shared_ptr<ColorSpecCacheEntry>& entry);
    void removeCachedColorSpec(const std::string& key);

    // --- materials and versions -----------------------------------------------------
    /// Stamps the version needed to read the least demanding representation
    /// among the materials: never below 1.0.0, and at least 1.1.0 once some
    /// material's first representation is newer than 1.0.0. Refused and logged
    /// on a read-only file.
    void updateVersion();
    /// Representation `index` of the material of that name, or null.
    LumfRepresentationNode* getRepresentation(
        const std::string& materialName, std::size_t index) const;
    /// The file-level resource collection of the file of `node`; null for a
    /// null node or one without a file.
    static LumfResourceCollectionNode* getResourcesNodeFor(const LumfBaseNode* node, bool create);
    static LumfResourceCollectionNode* findResourcesNodeFor(const LumfBaseNode* node);

private:
    struct RootDeleter {
        void operator()(LumfBaseNode* node) const;
    };
    /// The cached entries by key (file/ColorSpecCache.h), apart so that the
    /// file's users do not compile the shared pointers.
    struct ColorSpecCache;
    struct ColorSpecCacheDeleter {
        void operator()(ColorSpecCache* cache) const;
    };
    using ColorSpecCachePtr = std::unique_ptr<ColorSpecCache, ColorSpecCacheDeleter>;
    static ColorSpecCachePtr makeColorSpecCache();

    /// A new file that the change writes, holding what the file `received`
    /// (the file at `path` as the change found it) holds, copied once the
    /// checks pass (file/ReceivedFileCopy.h), with the groups the checks
    /// found in `outlines`; negative where HDF5 does not open or create a
    /// file. Throws for a file the checks refuse or a failed write.
    hid_t copyOfReceivedFile(const std::filesystem::path& received,
        const std::filesystem::path& path, detail::GroupOutlines& outlines);
    void createPropertyLists();
    void openFromPath(const std::filesystem::path& path, bool create);
    void openFromMemory(const char* data, std::size_t size);
    /// The version rules of opening an existing file and the tree reading:
    /// of the groups `outlines` describes where given (a save's copy of a
    /// received file), else of those HDF5 lists.
    void checkVersionAndRead(const detail::GroupOutlines* outlines = nullptr);
    /// A root node of that name holding the root group.
    void makeRoot(const std::string& name);
    void detach(const boost::shared_ptr<ColorSpecCacheEntry>& entry);

    std::filesystem::path m_path;
    /// The file a writable opening writes, made the file at m_path by `close`.
    std::unique_ptr<MIRAVEL::utils::FileChange> m_staging;
    /// The hold of a read-only file against programs that would write it.
    std::unique_ptr<MIRAVEL::utils::FileReadLock> m_reading;
    std::unique_ptr<LumfBaseNode, RootDeleter> m_root;
    bool m_lazy = false;
    bool m_readOnly = false;
    /// True for a writable opening that makes a new file: its close saves
    /// it even when nothing was changed after the opening.
    bool m_writesNewContent = false;
    hid_t m_fileId = 0;
    hid_t m_datasetCreationPlist = -1;
    hid_t m_groupCreationPlist = -1;
    ColorSpecCachePtr m_colorSpecCache = makeColorSpecCache();
    bool m_holdsLock = false;
    /// The lock table's key of the path, made once for taking and giving up.
    std::wstring m_lockKey;
    std::thread::id m_lockHolder;
    std::uint64_t m_changeCount = 0;
    mutable std::optional<LumfVersion> m_readOnlyVersion;
    mutable std::uint64_t m_readOnlyFileSize = 0;
};

/// Throws std::runtime_error "Error when performing operation: <step>: <result>"
/// for a negative result.
void checkHdf5Result(const char* step, std::int64_t result);

} // namespace lumf
