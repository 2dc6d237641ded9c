#include <lumf/node/LumfBaseNode.h>

#include <lumf/LumfFile.h>

#include <hdf5.h>

#include <Imath/half.h>

#include <cstdio>
#include <utility>

namespace lumf {

namespace {

/// Closes an HDF5 handle with its own close function.
class Handle {
public:
    Handle(hid_t id, herr_t (*close)(hid_t)) noexcept
        : m_id(id)
        , m_close(close)
    {
    }
    ~Handle()
    {
        if (m_id >= 0)
            m_close(m_id);
    }
    Handle(Handle&& other) noexcept
        : m_id(std::exchange(other.m_id, -1))
        , m_close(other.m_close)
    {
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&&) = delete;
    hid_t get() const noexcept { return m_id; }
    explicit operator bool() const noexcept { return m_id >= 0; }

private:
    hid_t m_id;
    herr_t (*m_close)(hid_t);
};

/// Keeps HDF5 from printing its error stack while a missing dataset is probed.
class QuietErrors {
public:
    QuietErrors()
    {
        H5Eget_auto2(H5E_DEFAULT, &m_function, &m_data);
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    }
    ~QuietErrors() { H5Eset_auto2(H5E_DEFAULT, m_function, m_data); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    H5E_auto2_t m_function = nullptr;
    void* m_data = nullptr;
};

bool exists(hid_t group, const std::string& name)
{
    QuietErrors quiet;
    return H5Lexists(group, name.c_str(), H5P_DEFAULT) > 0;
}

Handle openDataset(hid_t group, const std::string& name)
{
    if (!exists(group, name))
        return Handle(-1, H5Dclose);
    QuietErrors quiet;
    return Handle(H5Dopen2(group, name.c_str(), H5P_DEFAULT), H5Dclose);
}

/// IEEE 754 binary16, which HDF5 1.10 has no predefined type for.
Handle halfType()
{
    Handle type(H5Tcopy(H5T_IEEE_F32LE), H5Tclose);
    H5Tset_fields(type.get(), 15, 10, 5, 0, 10);
    H5Tset_size(type.get(), 2);
    H5Tset_precision(type.get(), 16);
    H5Tset_ebias(type.get(), 15);
    H5Tset_norm(type.get(), H5T_NORM_IMPLIED);
    return type;
}

bool storedAsHalf(hid_t dataset)
{
    Handle type(H5Dget_type(dataset), H5Tclose);
    return type && H5Tget_class(type.get()) == H5T_FLOAT && H5Tget_size(type.get()) == 2;
}

std::uint64_t elementCount(hid_t dataset)
{
    Handle space(H5Dget_space(dataset), H5Sclose);
    if (!space)
        return 0;
    const hssize_t count = H5Sget_simple_extent_npoints(space.get());
    return count > 0 ? std::uint64_t(count) : 0;
}

/// Reads `count` halves of a dataset known to hold exactly that many.
bool readHalves(hid_t dataset, std::vector<std::uint16_t>& bits)
{
    const Handle type = halfType();
    QuietErrors quiet;
    return H5Dread(dataset, type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, bits.data()) >= 0;
}

float halfToFloat(std::uint16_t bits)
{
    Imath::half value;
    value.setBits(bits);
    return float(value);
}

} // namespace

bool LumfBaseNode::readData(
    const std::string& name, void* buffer, std::uint64_t count, hid_t memoryType) const
{
    const Handle dataset = openDataset(m_groupId, name);
    if (!dataset || elementCount(dataset.get()) != count)
        return false;
    QuietErrors quiet;
    return H5Dread(dataset.get(), memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer) >= 0;
}

int LumfBaseNode::getDataRank(const std::string& name) const
{
    const Handle dataset = openDataset(m_groupId, name);
    if (!dataset)
        return 0;
    Handle space(H5Dget_space(dataset.get()), H5Sclose);
    const int rank = space ? H5Sget_simple_extent_ndims(space.get()) : 0;
    if (rank == 0 && elementCount(dataset.get()) > 0)
        return 1;
    return rank > 0 ? rank : 0;
}

std::uint64_t LumfBaseNode::getDataSize(const std::string& name) const
{
    const Handle dataset = openDataset(m_groupId, name);
    return dataset ? elementCount(dataset.get()) : 0;
}

bool LumfBaseNode::readFloatData(const std::string& name, float* buffer, std::uint64_t count) const
{
    const Handle dataset = openDataset(m_groupId, name);
    if (!dataset || elementCount(dataset.get()) != count)
        return false;
    if (storedAsHalf(dataset.get())) {
        std::vector<std::uint16_t> bits(count);
        if (!readHalves(dataset.get(), bits))
            return false;
        for (std::uint64_t i = 0; i < count; ++i)
            buffer[i] = halfToFloat(bits[i]);
        return true;
    }
    QuietErrors quiet;
    return H5Dread(dataset.get(), H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer) >= 0;
}

bool LumfBaseNode::readIntVector(const std::string& name, std::vector<std::int32_t>& values) const
{
    if (getDataRank(name) != 1)
        return false;
    const Handle dataset = openDataset(m_groupId, name);
    const std::uint64_t count = elementCount(dataset.get());
    values.resize(count, 0);
    if (storedAsHalf(dataset.get())) {
        std::vector<std::uint16_t> bits(count);
        if (!readHalves(dataset.get(), bits))
            return false;
        for (std::uint64_t i = 0; i < count; ++i)
            values[i] = static_cast<std::int32_t>(halfToFloat(bits[i]));
        return true;
    }
    QuietErrors quiet;
    return H5Dread(dataset.get(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data())
        >= 0;
}

bool LumfBaseNode::writeData(const std::string& name, const void* data, hid_t memoryType,
    std::size_t elementSize, int rank, const std::uint64_t* dims, const std::uint64_t* chunkDims)
{
    (void)elementSize; // the memory type carries it
    (void)chunkDims;
    const int compressionLevel = m_file ? m_file->getCompressionLevel() : 0;
    if (isFileReadOnly())
        return false;
    if (exists(m_groupId, name) && H5Ldelete(m_groupId, name.c_str(), H5P_DEFAULT) < 0)
        return false;
    std::vector<hsize_t> extent(dims, dims + rank);
    Handle space(rank == 0 ? H5Screate(H5S_SCALAR) : H5Screate_simple(rank, extent.data(), nullptr),
        H5Sclose);
    Handle properties(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    if (rank > 0) {
        std::vector<hsize_t> chunk(extent);
        for (hsize_t& c : chunk)
            c = c == 0 ? 1 : c;
        H5Pset_chunk(properties.get(), rank, chunk.data());
        if (compressionLevel > 0)
            H5Pset_deflate(properties.get(), unsigned(compressionLevel));
    }
    Handle dataset(H5Dcreate2(m_groupId, name.c_str(), memoryType, space.get(), H5P_DEFAULT,
                       properties.get(), H5P_DEFAULT),
        H5Dclose);
    return dataset && H5Dwrite(dataset.get(), memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data) >= 0;
}

bool LumfBaseNode::clearDataType(const std::string& name)
{
    if (isFileReadOnly())
        return false;
    const Handle dataset = openDataset(m_groupId, name);
    if (!dataset)
        return false;
    for (const char* attribute : { "lumf.datatype", "lumf.boolean" }) {
        if (H5Aexists(dataset.get(), attribute) > 0)
            H5Adelete(dataset.get(), attribute);
    }
    return true;
}

bool LumfBaseNode::setDataFlags(const std::string& name, std::int32_t flags)
{
    if (isFileReadOnly())
        return false;
    const Handle dataset = openDataset(m_groupId, name);
    if (!dataset)
        return false;
    if (H5Aexists(dataset.get(), "lumf.flags") > 0)
        H5Adelete(dataset.get(), "lumf.flags");
    Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    Handle attribute(H5Acreate2(dataset.get(), "lumf.flags", H5T_STD_I32LE, space.get(),
                         H5P_DEFAULT, H5P_DEFAULT),
        H5Aclose);
    return attribute && H5Awrite(attribute.get(), H5T_NATIVE_INT32, &flags) >= 0;
}

void LumfBaseNode::removeData(const std::string& name)
{
    if (isFileReadOnly()) {
        std::fputs("File is read-only. No data written or removed.\n", stderr);
        return;
    }
    if (exists(m_groupId, name))
        H5Ldelete(m_groupId, name.c_str(), H5P_DEFAULT);
}

} // namespace lumf
