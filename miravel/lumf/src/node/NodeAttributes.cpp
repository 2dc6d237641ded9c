#include <lumf/node/LumfBaseNode.h>

#include <lumf/LumfFile.h>
#include <lumf/MaterialFileError.h>

#include "DatasetAccess.h"
#include "GroupLinks.h"
#include "NodePlace.h"
#include "ReadOnlyRefusal.h"
#include "StringAttributeReading.h"
#include "hdf5/ObjectAddresses.h"
#include "hdf5/ObjectHeaderCheck.h"
#include "hdf5/StoredStringLength.h"

#include <stdexcept>

namespace lumf {

namespace {

constexpr const char* dataTypeAttribute = "lumf.datatype";
constexpr const char* booleanMarker = "lumf.boolean";
constexpr const char* flagsAttribute = "lumf.flags";

/// Refuses `object`, which lies at `place`, before HDF5 looks for one of
/// its attributes, which decodes every attribute message of it, when one
/// does not decode (hdf5::objectFaultOf): throws
/// MaterialFileErrorOf<std::runtime_error> "Damaged group: <why>" or
/// "Damaged dataset: <why>".
void refuseUndecodableAttributes(hid_t object, const hdf5::ObjectPlace& place)
{
    if (H5Iget_type(object) == H5I_GROUP) {
        detail::refuseDamagedGroup(object, place);
        return;
    }
    const std::string fault = hdf5::objectFaultOf(object);
    if (!fault.empty())
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Damaged dataset: " + fault + hdf5::describeObject(place));
}

bool hasAttribute(hid_t object, const hdf5::ObjectPlace& place, const char* name)
{
    refuseUndecodableAttributes(object, place);
    detail::QuietErrors quiet;
    return H5Aexists(object, name) > 0;
}

void deleteAttribute(hid_t object, const hdf5::ObjectPlace& place, const char* name)
{
    if (hasAttribute(object, place, name))
        H5Adelete(object, name);
}

/// An attribute holding exactly one value, opened; empty otherwise.
detail::Handle openSingleValueAttribute(
    hid_t object, const hdf5::ObjectPlace& place, const char* name)
{
    refuseUndecodableAttributes(object, place);
    detail::QuietErrors quiet;
    // A missing attribute fails to open; no separate look for it.
    detail::Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
    if (!attribute)
        return {};
    const detail::Handle space(H5Aget_space(attribute.get()), H5Sclose);
    if (!space || H5Sget_simple_extent_npoints(space.get()) != 1)
        return {};
    return attribute;
}

std::wstring readTextAttribute(const LumfBaseNode& node, const char* name)
{
    StoredString value;
    return detail::readStringAttribute(
               node.getFile(), node.getGroupId(), detail::placeOf(node), name, value)
        ? value.toWString()
        : std::wstring();
}

/// False on a read-only file (refusal logged); otherwise deletes the group's
/// attribute `name`, so that a new one can take its place.
bool clearedForNewAttribute(const LumfBaseNode& node, const std::string& name)
{
    if (detail::refusedAsReadOnly(node))
        return false;
    if (!name.empty())
        deleteAttribute(node.getGroupId(), detail::placeOf(node), name.c_str());
    return true;
}

/// The dataset whose markers are to change; empty on a read-only file
/// (refusal logged) or when there is no such dataset.
detail::Handle openDatasetToChange(const LumfBaseNode& node, const std::string& name)
{
    if (detail::refusedAsReadOnly(node))
        return {};
    return detail::openDataset(node, name);
}

/// The text attribute `name` of `object`, of `file`, read by HDF5 once its
/// stored length and global heap entry are checked.
bool readTextThroughHdf5(const LumfFile* file, hid_t object, const char* name, StoredString& value)
{
    detail::QuietErrors quiet;
    // A missing attribute fails to open; no separate look for it.
    const detail::Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
    if (!attribute)
        return false;
    // HDF5 would allocate and clear the stored length before reading. The
    // check refuses every type but a variable-length string and any number
    // of elements but one, and tells the character set.
    const std::optional<H5T_cset_t> set = hdf5::storedStringCharacterSet(
        attribute.get(), file ? file->getFileSize() : hdf5::readFileSize(attribute.get()));
    if (!set)
        return false;
    const bool utf8 = *set == H5T_CSET_UTF8;
    char* text = nullptr;
    const bool read = H5Aread(attribute.get(), detail::variableStringType(utf8), &text) >= 0;
    if (read) {
        value.text = text ? text : "";
        value.isUtf8 = utf8;
    }
    if (text)
        H5free_memory(text);
    return read;
}

} // namespace

namespace detail {

std::optional<bool> readStoredStringAttributeAt(
    hid_t location, haddr_t address, const char* name, StoredString& value)
{
    // Where the header the checks walked stores the text as HDF5 writes
    // it, it is read from there: the bytes HDF5 would decode, with the
    // checks of HDF5's read, without a call into HDF5.
    std::string stored;
    bool utf8 = false;
    switch (hdf5::readHeaderText(location, address, name, stored, utf8)) {
    case hdf5::StoredAttributeRead::read:
        value.text = std::move(stored);
        value.isUtf8 = utf8;
        return true;
    case hdf5::StoredAttributeRead::notRead:
        return false;
    case hdf5::StoredAttributeRead::askHdf5:
        break;
    }
    return std::nullopt;
}

bool readStringAttribute(const LumfFile* file, hid_t object, const hdf5::ObjectPlace& place,
    const char* name, StoredString& value)
{
    refuseUndecodableAttributes(object, place);
    return readStringAttributeOfChecked(file, object, hdf5::addressOfObject(object), name, value);
}

std::optional<bool> readStoredStringAttribute(
    const LumfFile& file, haddr_t address, const char* name, StoredString& value)
{
    // The program's own writable files are not checked, and not asked.
    if (!file.isReadOnly())
        return std::nullopt;
    return readStoredStringAttributeAt(file.getFileId(), address, name, value);
}

bool readStringAttributeOfChecked(
    const LumfFile* file, hid_t object, haddr_t address, const char* name, StoredString& value)
{
    const std::optional<bool> stored = file
        ? readStoredStringAttribute(*file, address, name, value)
        : readStoredStringAttributeAt(object, address, name, value);
    return stored ? *stored : readTextThroughHdf5(file, object, name, value);
}

} // namespace detail

bool LumfBaseNode::readStringAttribute(hid_t object, const std::string& name, StoredString& value)
{
    // No node tells where the object lies, and HDF5 is not asked: it may
    // have been opened by its address, which has HDF5 walk the whole file
    // for a path.
    return detail::readStringAttribute(nullptr, object, { "?", "?" }, name.c_str(), value);
}

bool LumfBaseNode::writeStringAttribute(
    hid_t object, const std::string& name, const StoredString& value)
{
    detail::QuietErrors quiet;
    const hid_t type = detail::variableStringType(value.isUtf8);
    const detail::Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    const detail::Handle attribute(
        H5Acreate2(object, name.c_str(), type, space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    if (!attribute)
        return false;
    const char* text = value.text.c_str();
    return H5Awrite(attribute.get(), type, &text) >= 0;
}

bool LumfBaseNode::setStringAttribute(const std::string& name, const StoredString& value)
{
    return clearedForNewAttribute(*this, name) && writeStringAttribute(getGroupId(), name, value);
}

bool LumfBaseNode::writeScalarAttribute(const std::string& name, const void* value, hid_t type)
{
    if (!clearedForNewAttribute(*this, name))
        return false;
    detail::QuietErrors quiet;
    const detail::Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    const detail::Handle attribute(
        H5Acreate2(getGroupId(), name.c_str(), type, space.get(), H5P_DEFAULT, H5P_DEFAULT),
        H5Aclose);
    return attribute && H5Awrite(attribute.get(), type, value) >= 0;
}

std::wstring LumfBaseNode::getComment() const
{
    return readTextAttribute(*this, "lumf.comment");
}

std::wstring LumfBaseNode::getId() const
{
    return readTextAttribute(*this, "lumf.id");
}

DataType LumfBaseNode::getDataType(const std::string& name) const
{
    const detail::Handle dataset = detail::openDataset(*this, name);
    if (!dataset)
        return {};
    const hdf5::ObjectPlace place = detail::placeOf(*this, name);
    if (hasAttribute(dataset.get(), place, dataTypeAttribute)) {
        StoredString text;
        if (!detail::readStringAttribute(m_file, dataset.get(), place, dataTypeAttribute, text))
            return {};
        return DataType(text.toWString());
    }
    if (hasAttribute(dataset.get(), place, booleanMarker))
        return DataType(DataType::boolean);
    return {};
}

bool LumfBaseNode::setDataType(const std::string& name, DataType type)
{
    const detail::Handle dataset = openDatasetToChange(*this, name);
    if (!dataset)
        return false;
    const hdf5::ObjectPlace place = detail::placeOf(*this, name);
    deleteAttribute(dataset.get(), place, dataTypeAttribute);
    if (!(type == DataType::boolean))
        deleteAttribute(dataset.get(), place, booleanMarker);
    if (!type.isSet())
        return true;
    return writeStringAttribute(
        dataset.get(), dataTypeAttribute, StoredString::fromWString(type.wstring()));
}

void LumfBaseNode::clearDataType(const std::string& name)
{
    const detail::Handle dataset = openDatasetToChange(*this, name);
    if (!dataset)
        return;
    const hdf5::ObjectPlace place = detail::placeOf(*this, name);
    deleteAttribute(dataset.get(), place, dataTypeAttribute);
    deleteAttribute(dataset.get(), place, booleanMarker);
}

std::int32_t LumfBaseNode::getDataFlags(const std::string& name) const
{
    const detail::Handle dataset = detail::openDataset(*this, name);
    if (!dataset)
        return 0;
    const detail::Handle attribute
        = openSingleValueAttribute(dataset.get(), detail::placeOf(*this, name), flagsAttribute);
    std::int32_t flags = 0;
    detail::QuietErrors quiet;
    if (!attribute || !hdf5::readSingleIntAttribute(attribute.get(), H5T_NATIVE_INT32, &flags))
        return 0;
    return flags;
}

bool LumfBaseNode::setDataFlags(const std::string& name, std::int32_t flags)
{
    const detail::Handle dataset = openDatasetToChange(*this, name);
    if (!dataset)
        return false;
    detail::QuietErrors quiet;
    detail::Handle attribute;
    if (hasAttribute(dataset.get(), detail::placeOf(*this, name), flagsAttribute)) {
        attribute = detail::Handle(H5Aopen(dataset.get(), flagsAttribute, H5P_DEFAULT), H5Aclose);
    } else {
        const detail::Handle space(H5Screate(H5S_SCALAR), H5Sclose);
        attribute = detail::Handle(H5Acreate2(dataset.get(), flagsAttribute, H5T_NATIVE_INT32,
                                       space.get(), H5P_DEFAULT, H5P_DEFAULT),
            H5Aclose);
    }
    return attribute && H5Awrite(attribute.get(), H5T_NATIVE_INT32, &flags) >= 0;
}

int LumfBaseNode::getDataKind(const std::string& name, bool allowHalf, bool* isUtf8) const
{
    if (isUtf8)
        *isUtf8 = false;
    detail::Handle dataset = detail::openDataset(*this, name);
    if (!dataset)
        return 0;
    const detail::Handle stored(H5Dget_type(dataset.get()), H5Tclose);
    const bool half = allowHalf && getDataType(name) == DataType::half;
    switch (H5Tget_class(stored.get())) {
    case H5T_INTEGER:
        if (getDataType(name) == DataType::boolean)
            return 5;
        return half ? 6 : 2;
    case H5T_FLOAT:
        return half ? 6 : 3;
    case H5T_STRING:
        if (isUtf8)
            *isUtf8 = H5Tget_cset(stored.get()) == H5T_CSET_UTF8;
        return 1;
    case H5T_COMPOUND:
        return 4;
    default:
        dataset = detail::Handle();
        throw lumf::MaterialFileErrorOf<std::runtime_error>("Unknown scalar type");
    }
}

} // namespace lumf
