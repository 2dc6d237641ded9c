#pragma once

#include "hdf5/Hdf5Support.h"
#include "hdf5/Lookup3Hash.h"
#include "hdf5/StoredFile.h"

#include <hdf5.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Tests damage object headers of a written file in its bytes: these write
// such a file, find a header in it and keep the checksum of one of the
// newer format right, so that only the damage meant tells.

namespace lumf::test {

/// Creates the material file `path` of the version `version` with HDF5
/// itself, through the file creation list `creation` and the access list
/// `access`. Null when it cannot be made.
inline hdf5::Handle createVersionedFile(const std::filesystem::path& path, hid_t creation,
    hid_t access, const std::array<std::int32_t, 3>& version)
{
    hdf5::Handle file(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, creation, access), H5Fclose);
    const hdf5::Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
    const char* const names[]
        = { "lumf.version.major", "lumf.version.minor", "lumf.version.revision" };
    for (std::size_t i = 0; i < 3 && file; ++i) {
        const hdf5::Handle attribute(H5Acreate2(file.get(), names[i], H5T_NATIVE_INT32,
                                         scalar.get(), H5P_DEFAULT, H5P_DEFAULT),
            H5Aclose);
        if (H5Awrite(attribute.get(), H5T_NATIVE_INT32, &version[i]) < 0)
            file = hdf5::Handle();
    }
    return file;
}

/// Creates the material file `path` of version 1.0.0 with HDF5 itself,
/// through the file access list `access`: in HDF5's earliest format unless
/// it asks for another. Null when it cannot be made.
inline hdf5::Handle createVersion100File(
    const std::filesystem::path& path, hid_t access = H5P_DEFAULT)
{
    return createVersionedFile(path, H5P_DEFAULT, access, { 1, 0, 0 });
}

/// Gives `object` the text attribute `name` of variable length, as the
/// project writes types; false when it cannot be written.
inline bool setTextAttribute(hid_t object, const char* name, const char* text)
{
    const hdf5::Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
    H5Tset_size(type.get(), H5T_VARIABLE);
    const hdf5::Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
    const hdf5::Handle attribute(
        H5Acreate2(object, name, type.get(), scalar.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    return attribute && H5Awrite(attribute.get(), type.get(), &text) >= 0;
}

/// The HDF5 address of the header of the object at `path` of the file;
/// 0 when it cannot be found.
inline std::uint64_t headerAddress(const std::filesystem::path& file, const std::string& path)
{
    const hdf5::Handle opened(H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    H5O_info_t info {};
    if (!opened
        || H5Oget_info_by_name2(opened.get(), path.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) < 0)
        return 0;
    return info.addr;
}

/// The unsigned little-endian number of the `size` bytes at `at`.
inline std::uint64_t storedNumber(const std::string& bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

/// Stores `value` little-endian in the `size` bytes at `at`.
inline void storeNumber(std::string& bytes, std::size_t at, std::size_t size, std::uint64_t value)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

/// Where the first chunk of the header of the newer format at `address`
/// ends: past its messages, before its checksum; 0 when there is no such
/// header.
inline std::size_t firstChunkEnd(const std::string& bytes, std::uint64_t address)
{
    if (bytes.compare(address, 4, "OHDR") != 0)
        return 0;
    const unsigned flags = static_cast<unsigned char>(bytes[address + 5]);
    std::size_t at = address + 6;
    if (flags & 0x20)
        at += 16; // times
    if (flags & 0x10)
        at += 4; // attribute storage bounds
    const std::size_t sizeBytes = std::size_t(1) << (flags & 3);
    return at + sizeBytes + storedNumber(bytes, at, sizeBytes);
}

/// Stores again the checksum of the first chunk of the object header of the
/// newer format at `address`, after its bytes were changed.
inline void resealHeader(std::string& bytes, std::uint64_t address)
{
    const std::size_t end = firstChunkEnd(bytes, address);
    ASSERT_NE(end, 0u);
    ASSERT_LE(end + 4, bytes.size());
    storeNumber(bytes, end, 4,
        hdf5::lookup3Hash(
            reinterpret_cast<const unsigned char*>(bytes.data()) + address, end - address));
}

/// The file image `bytes` as the opening describes it before HDF5 opens it.
inline std::optional<hdf5::StoredFile> unopenedImage(const std::string& bytes)
{
    return hdf5::unopenedFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

} // namespace lumf::test
