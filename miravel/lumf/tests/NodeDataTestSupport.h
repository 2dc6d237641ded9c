#pragma once

#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include "TestTools.h"

#include <hdf5.h>

#include <memory>
#include <string>
#include <vector>

namespace lumf::test {

/// A node of no particular class over a group that a test opened itself.
class TestNode final : public LumfBaseNode {
public:
    const std::string& getTypeKey() const override;
    void adoptParent(LumfBaseNode* parent) { setParent(parent); }
};

/// Opens the group at `path` of `file` as a node; null when it is missing.
std::unique_ptr<TestNode> openGroupNode(LumfFile& file, const std::string& path);

/// A fresh writable material file with a group "node" whose links keep their
/// creation order, as the file's groups do.
class ScratchNodeFile {
public:
    ScratchNodeFile();
    ~ScratchNodeFile();
    ScratchNodeFile(const ScratchNodeFile&) = delete;
    ScratchNodeFile& operator=(const ScratchNodeFile&) = delete;

    LumfFile& file() { return *m_file; }
    LumfBaseNode& node() { return *m_node; }
    std::string path() const { return (m_folder / "node.lumf").string(); }
    std::string folder() const { return m_folder.path().string(); }

    /// Compresses new large datasets with shuffle and deflate at `level`
    /// (0: none).
    void setCompression(int level);
    /// Closes the file and opens it again (read-only, lazily when asked).
    void reopen(bool readOnly, bool lazy = false);
    /// Closes the file; `node` and `file` are unusable afterwards.
    void close();

private:
    MIRAVEL::utils::test::ScratchFolder m_folder;
    std::unique_ptr<LumfFile> m_file;
    std::unique_ptr<TestNode> m_node;
};

/// The h5py fixture, opened read-only, with its group "node".
class FixtureNodeFile {
public:
    explicit FixtureNodeFile(bool lazy = false);
    ~FixtureNodeFile();
    FixtureNodeFile(const FixtureNodeFile&) = delete;
    FixtureNodeFile& operator=(const FixtureNodeFile&) = delete;

    LumfFile& file() { return *m_file; }
    LumfBaseNode& node() { return *m_node; }

private:
    std::unique_ptr<LumfFile> m_file;
    std::unique_ptr<TestNode> m_node;
};

/// Switches logging on for its lifetime and keeps the texts of the warnings
/// logged on the "Lumf" channel.
class LumfWarnings {
public:
    LumfWarnings();
    ~LumfWarnings();
    LumfWarnings(const LumfWarnings&) = delete;
    LumfWarnings& operator=(const LumfWarnings&) = delete;

    std::vector<std::wstring> texts() const;

private:
    struct Sink;
    std::unique_ptr<Sink> m_sink;
};

/// Runs the h5py checks of a file written by the write tests; the script's
/// output when it finds a mismatch, else empty.
std::string checkWrittenFile(const std::string& path);

/// The bytes of a file.
using MIRAVEL::utils::test::fileBytes;

} // namespace lumf::test
