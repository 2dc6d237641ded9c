#include "DatasetAccess.h"

#include <lumf/MaterialFileError.h>
#include <lumf/node/LumfBaseNode.h>

#include "GroupLinks.h"
#include "NodePlace.h"
#include "file/LastFailureText.h"
#include "hdf5/ChunkedRead.h"
#include "hdf5/ObjectHeaderCheck.h"

#include "metadata/CheckedProduct.h"
#include "resource/LumfLog.h"

#include <ov/base/StringConversion.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace lumf::detail {

namespace {

/// The address of the object that the hard link `name` of `group`, at
/// `place`, leads to; nothing for an empty name, no link or a soft or
/// external link.
std::optional<haddr_t> hardLinkAddress(
    hid_t group, const hdf5::ObjectPlace& place, const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    QuietErrors quiet;
    const htri_t exists = H5Lexists(group, name.c_str(), hdf5::safeLinkAccess());
    hdf5::checkCall(exists, "H5Lexists", place, name);
    if (!exists)
        return std::nullopt;
    H5L_info_t link {};
    hdf5::checkCall(H5Lget_info(group, name.c_str(), &link, hdf5::safeLinkAccess()), "H5Lget_info",
        place, name);
    if (link.type != H5L_TYPE_HARD)
        return std::nullopt;
    return link.u.address;
}

} // namespace

H5O_type_t hardLinkTarget(hid_t group, const hdf5::ObjectPlace& place, const std::string& name)
{
    const std::optional<haddr_t> address = hardLinkAddress(group, place, name);
    if (!address)
        return H5O_TYPE_UNKNOWN;
    QuietErrors quiet;
    // Looked at before HDF5 loads the header, which a damaged one would
    // leave HDF5 unable to shut down.
    if (!hdf5::objectHeaderIsSound(group, *address))
        throw damagedObjectHeader(place.below(name));
    H5O_info_t object {};
    hdf5::checkCall(
        H5Oget_info_by_name2(group, name.c_str(), &object, H5O_INFO_BASIC, hdf5::safeLinkAccess()),
        "H5Oget_info_by_name2", place, name);
    return object.type;
}

namespace {

/// True when the stored bytes of the dataset, of layout `layout`, hold
/// every element its type and dataspace declare. HDF5 1.10 copies that many
/// bytes out of a compact dataset's stored data without comparing the two,
/// so a type whose size was raised in the file reads past the data. A
/// contiguous dataset not yet written has no bytes: it reads as fill values,
/// which HDF5 copies out of the stored fill value by the type's size as
/// well, so that value must be as large (fillValueFitsItsType). Chunks are
/// read into buffers of their own declared size.
bool storesEveryElement(hid_t dataset, const hdf5::ObjectPlace& place, H5D_layout_t layout)
{
    if (layout != H5D_COMPACT && layout != H5D_CONTIGUOUS)
        return true;
    const Handle type(H5Dget_type(dataset), H5Tclose);
    const std::size_t elementSize = type ? H5Tget_size(type.get()) : 0;
    const std::optional<std::uint64_t> declared
        = checkedProduct(std::array { std::uint64_t(elementSize), elementCount(dataset) });
    if (elementSize == 0 || !declared)
        return false;
    const std::uint64_t stored = H5Dget_storage_size(dataset);
    if (stored >= *declared)
        return true;
    return layout == H5D_CONTIGUOUS && stored == 0 && hdf5::fillValueFitsItsType(dataset, place);
}

bool keepsDataInFile(hid_t dataset, const hdf5::ObjectPlace& place)
{
    const Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    if (!creation || H5Pget_external_count(creation.get()) != 0)
        return false;
    const H5D_layout_t layout = H5Pget_layout(creation.get());
    return layout != H5D_VIRTUAL && storesEveryElement(dataset, place, layout);
}

bool isNumberClass(H5T_class_t typeClass)
{
    return typeClass == H5T_INTEGER || typeClass == H5T_FLOAT;
}

} // namespace

namespace {

/// No dataset, for the dataset at `place` whose header holds `fault`; the
/// reason, with the dataset named, logged as an error and kept for
/// getLastFailure, as a refused read keeps its own.
Handle refusedDataset(const hdf5::ObjectPlace& place, const std::string& fault)
{
    const std::string text = "Damaged dataset: " + fault + hdf5::describeObject(place);
    LUMF_LOG(error) << ov::utf8_to_wstring(text);
    setLastFailure(text);
    return Handle();
}

/// Opens what the hard link `name` leads to, known to be a dataset. Its
/// header is looked at first: HDF5's opening copies the dataset's datatype,
/// dataspace, fill value and layout out of it by the sizes they declare.
Handle openLinkedDataset(hid_t group, const hdf5::ObjectPlace& place, const std::string& name)
{
    const std::optional<haddr_t> address = hardLinkAddress(group, place, name);
    if (!address)
        return Handle();
    const std::string fault = hdf5::objectFaultAt(group, *address);
    if (!fault.empty())
        return refusedDataset(place.below(name), fault);
    QuietErrors quiet;
    Handle dataset(H5Oopen(group, name.c_str(), hdf5::safeLinkAccess()), H5Dclose);
    if (!dataset || !keepsDataInFile(dataset.get(), place.below(name)))
        return Handle();
    return dataset;
}

} // namespace

Handle openDataset(const LumfBaseNode& node, const std::string& name)
{
    if (!node.hasDataset(name))
        return Handle();
    return openLinkedDataset(node.getGroupId(), placeOf(node), name);
}

bool storedTypeFits(hid_t stored, hid_t memory)
{
    const H5T_class_t storedClass = H5Tget_class(stored);
    const H5T_class_t memoryClass = H5Tget_class(memory);
    if (storedClass == H5T_NO_CLASS || memoryClass == H5T_NO_CLASS)
        return false;
    if (isNumberClass(memoryClass))
        return isNumberClass(storedClass);
    return storedClass == memoryClass;
}

std::uint64_t elementCount(hid_t dataset)
{
    const Handle space(H5Dget_space(dataset), H5Sclose);
    if (!space)
        return 0;
    const hssize_t count = H5Sget_simple_extent_npoints(space.get());
    return count > 0 ? std::uint64_t(count) : 0;
}

bool fitsStoredSize(hid_t dataset, std::uint64_t bytes)
{
    // Deflate expands at most about 1032:1; small buffers are always fine.
    constexpr std::uint64_t maxExpansion = 1100;
    constexpr std::uint64_t alwaysFine = std::uint64_t(1) << 20;
    if (bytes <= alwaysFine)
        return true;
    std::uint64_t stored = H5Dget_storage_size(dataset);
    const Handle file(H5Iget_file_id(dataset), H5Fclose);
    hsize_t fileSize = 0;
    if (file && H5Fget_filesize(file.get(), &fileSize) >= 0)
        stored = std::min<std::uint64_t>(stored, fileSize);
    return stored > 0 && bytes / maxExpansion <= stored;
}

namespace {

hid_t makeVariableStringType(bool utf8)
{
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    H5Tset_cset(type, utf8 ? H5T_CSET_UTF8 : H5T_CSET_ASCII);
    return type;
}

} // namespace

hid_t variableStringType(bool utf8)
{
    static const hid_t utf8Type = makeVariableStringType(true);
    static const hid_t asciiType = makeVariableStringType(false);
    return utf8 ? utf8Type : asciiType;
}

} // namespace lumf::detail
