#include <lumf/LumfFile.h>

#include <lumf/node/LumfRegularNode.h>

#include <hdf5.h>

#include <boost/filesystem/operations.hpp>

namespace lumf {

void LumfFile::RootDeleter::operator()(LumfBaseNode* node) const
{
    delete node;
}

LumfFile::LumfFile(const boost::filesystem::path& path, bool create, bool readOnly, bool lazy)
    : m_lazy(lazy)
    , m_readOnly(readOnly)
{
    m_datasetCreationPlist = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_fill_time(m_datasetCreationPlist, H5D_FILL_TIME_NEVER);
    m_groupCreationPlist = H5Pcreate(H5P_GROUP_CREATE);
    H5Pset_link_creation_order(m_groupCreationPlist, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    H5Pset_libver_bounds(access, H5F_LIBVER_V18, H5F_LIBVER_V18);
    H5Pset_fclose_degree(access, H5F_CLOSE_STRONG);
    const bool exists = boost::filesystem::exists(path);
    if (!exists || create) {
        if (!readOnly)
            m_fileId = H5Fcreate(
                path.c_str(), exists ? H5F_ACC_TRUNC : H5F_ACC_EXCL, H5P_DEFAULT, access);
    } else {
        m_fileId = H5Fopen(path.c_str(), readOnly ? H5F_ACC_RDONLY : H5F_ACC_RDWR, access);
    }
    H5Pclose(access);
    if (m_fileId <= 0)
        return;
    m_path = path;
    m_root.reset(new LumfRegularNode());
    m_root->attach(this, "root");
    m_root->setGroupId(H5Gopen2(m_fileId, "/", H5P_DEFAULT));
    m_root->addRef();
}

LumfFile::LumfFile(const char* /*data*/, std::size_t /*size*/, bool lazy)
    : m_lazy(lazy)
    , m_readOnly(true)
{
}

LumfFile::~LumfFile()
{
    m_root.reset();
    if (m_fileId > 0)
        H5Fclose(m_fileId);
    if (m_datasetCreationPlist > 0)
        H5Pclose(m_datasetCreationPlist);
    if (m_groupCreationPlist > 0)
        H5Pclose(m_groupCreationPlist);
}

bool LumfFile::isOpen() const
{
    return m_root && m_root->getGroupId() > 0;
}

int LumfFile::getCompressionLevel() const
{
    return 0;
}

} // namespace lumf
