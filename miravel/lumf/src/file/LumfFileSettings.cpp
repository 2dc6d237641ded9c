#include <lumf/LumfFile.h>

#include <lumf/node/LumfBaseNode.h>

#include "hdf5/ObjectHeaderCheck.h"
#include "node/GroupLinks.h"
#include "node/NodePlace.h"
#include "resource/LumfLog.h"

#include <hdf5.h>

namespace lumf {

namespace {

const char* const versionAttributes[]
    = { "lumf.version.major", "lumf.version.minor", "lumf.version.revision" };

/// The open group of `root`, 0 without one.
hid_t groupOf(const LumfBaseNode* root)
{
    return root ? root->getGroupId() : 0;
}

/// An int attribute of the root group of `file`, through its open root
/// group when there is one; 0 when missing or unreadable. Throws "Damaged
/// group: <why>" when HDF5 could not decode the root's attributes or links
/// (detail::refuseDamagedGroup): a look for one decodes all its attributes.
int readRootInt(const LumfFile& file, const char* name)
{
    const hid_t fileId = file.getFileId();
    if (fileId <= 0)
        return 0;
    const LumfBaseNode* rootNode = file.getRootNode();
    // Where the root's header the checks walked stores the number as HDF5
    // writes it, it is read from there, without a call into HDF5 (nor an
    // opening of the root's group); a root with a fault is left to the
    // refusal below.
    std::int32_t stored = 0;
    switch (rootNode && rootNode->hasGroup() && file.isReadOnly()
            ? hdf5::readHeaderInt32(fileId, rootNode->getGroupAddress(), name, stored)
            : hdf5::StoredAttributeRead::askHdf5) {
    case hdf5::StoredAttributeRead::read:
        return stored;
    case hdf5::StoredAttributeRead::notRead:
        return 0;
    case hdf5::StoredAttributeRead::askHdf5:
        break;
    }
    const hid_t root = groupOf(rootNode);
    detail::refuseDamagedGroup(root > 0 ? root : fileId, detail::rootPlaceOf(file));
    hdf5::QuietErrors quiet;
    // A missing attribute fails to open; no separate look for it.
    const hdf5::Handle attribute(root > 0
            ? H5Aopen(root, name, H5P_DEFAULT)
            : H5Aopen_by_name(fileId, "/", name, H5P_DEFAULT, H5P_DEFAULT),
        H5Aclose);
    // The macro asks the library to be open on every use.
    static const hid_t nativeInt = H5T_NATIVE_INT;
    int value = 0;
    if (!attribute || !hdf5::readSingleIntAttribute(attribute.get(), nativeInt, &value))
        return 0;
    return value;
}

} // namespace

int LumfFile::getVersionMajor() const
{
    return m_readOnly ? getVersion().major : readRootInt(*this, versionAttributes[0]);
}

int LumfFile::getVersionMinor() const
{
    return m_readOnly ? getVersion().minor : readRootInt(*this, versionAttributes[1]);
}

int LumfFile::getVersionRevision() const
{
    return m_readOnly ? getVersion().revision : readRootInt(*this, versionAttributes[2]);
}

LumfVersion LumfFile::getVersion() const
{
    // A read-only file cannot change its version, so it is read once.
    if (m_readOnly && m_readOnlyVersion)
        return *m_readOnlyVersion;
    const LumfVersion version { readRootInt(*this, versionAttributes[0]),
        readRootInt(*this, versionAttributes[1]), readRootInt(*this, versionAttributes[2]) };
    if (m_readOnly && m_fileId > 0)
        m_readOnlyVersion = version;
    return version;
}

void LumfFile::setVersion(const LumfVersion& version)
{
    if (!m_root || m_root->getGroupId() <= 0)
        return;
    const int values[] = { version.major, version.minor, version.revision };
    for (int i = 0; i < 3; ++i)
        m_root->writeScalarAttribute(versionAttributes[i], &values[i], H5T_NATIVE_INT);
}

bool LumfFile::isVersionUnsupported() const
{
    return getVersionMajor() <= 0 && getVersionMinor() <= 5;
}

bool LumfFile::setCompressionLevel(int level)
{
    if (level == getCompressionLevel())
        return true;
    if (level >= 10) {
        LUMF_LOG(warning) << L"Compression level must be <= 9.";
        return false;
    }
    if (m_datasetCreationPlist < 0)
        createPropertyLists();
    hdf5::QuietErrors quiet;
    if (level >= 1) {
        H5Premove_filter(m_datasetCreationPlist, H5Z_FILTER_SHUFFLE);
        H5Premove_filter(m_datasetCreationPlist, H5Z_FILTER_DEFLATE);
        if (H5Pset_shuffle(m_datasetCreationPlist) < 0)
            return false;
        return H5Pset_deflate(m_datasetCreationPlist, unsigned(level)) >= 0;
    }
    const bool shuffleRemoved = H5Premove_filter(m_datasetCreationPlist, H5Z_FILTER_SHUFFLE) >= 0;
    const bool deflateRemoved = H5Premove_filter(m_datasetCreationPlist, H5Z_FILTER_DEFLATE) >= 0;
    return shuffleRemoved && deflateRemoved;
}

int LumfFile::getCompressionLevel() const
{
    hdf5::QuietErrors quiet;
    unsigned flags = 0;
    std::size_t count = 1;
    unsigned values[1] = { 0 };
    unsigned config = 0;
    if (m_datasetCreationPlist < 0
        || H5Pget_filter_by_id2(m_datasetCreationPlist, H5Z_FILTER_DEFLATE, &flags, &count, values,
               0, nullptr, &config)
            < 0
        || count < 1)
        return 0;
    return int(values[0]);
}

} // namespace lumf
