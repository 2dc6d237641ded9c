#pragma once

#include <H5Ipublic.h>

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace lumf {

class LumfBaseNode;

/// One open material file: an HDF5 file on disk or a read-only file image in
/// memory, with the node tree of its groups.
///
/// The constructors never throw for a file that cannot be opened: callers
/// ask `isOpen`. The object owns the HDF5 file, its property lists and the
/// root node (and through it the tree). Not copyable; one thread at a time.
class LumfFile {
public:
    LumfFile(const boost::filesystem::path& path, bool create, bool readOnly, bool lazy);
    LumfFile(const char* data, std::size_t size, bool lazy);
    ~LumfFile();
    LumfFile(const LumfFile&) = delete;
    LumfFile& operator=(const LumfFile&) = delete;

    bool isOpen() const;
    bool isReadOnly() const noexcept { return m_readOnly; }
    bool isLazy() const noexcept { return m_lazy; }
    const boost::filesystem::path& getPath() const noexcept { return m_path; }
    LumfBaseNode* getRootNode() const noexcept { return m_root.get(); }
    hid_t getFileId() const noexcept { return m_fileId; }
    hid_t getDatasetCreationPlist() const noexcept { return m_datasetCreationPlist; }
    hid_t getGroupCreationPlist() const noexcept { return m_groupCreationPlist; }
    int getCompressionLevel() const;

private:
    struct RootDeleter {
        void operator()(LumfBaseNode* node) const;
    };

    boost::filesystem::path m_path;
    std::unique_ptr<LumfBaseNode, RootDeleter> m_root;
    bool m_lazy = false;
    bool m_readOnly = false;
    hid_t m_fileId = 0;
    hid_t m_datasetCreationPlist = -1;
    hid_t m_groupCreationPlist = -1;
};

} // namespace lumf
