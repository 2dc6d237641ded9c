#include "StoredStringLength.h"

#include "ChunkedRead.h"
#include "GlobalHeapCheck.h"
#include "Hdf5Support.h"
#include "metadata/CheckedProduct.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace lumf::hdf5 {

namespace {

constexpr const char* storedFormTag = "lumf: variable-length string as stored";
/// A 32-bit length and index around an address, which HDF5 stores in at
/// most 16 bytes.
constexpr std::size_t largestStoredFormSize = 4 + 16 + 4;
constexpr const char* storedFormWithSetTag
    = "lumf: variable-length string as stored, then its character set";

/// Which of our opaque types `type` is.
enum class StoredFormKind { none, plain, withCharacterSet };

StoredFormKind storedFormKind(hid_t type)
{
    if (H5Tget_class(type) != H5T_OPAQUE)
        return StoredFormKind::none;
    char* tag = H5Tget_tag(type);
    StoredFormKind kind = StoredFormKind::none;
    if (tag && std::strcmp(tag, storedFormTag) == 0)
        kind = StoredFormKind::plain;
    else if (tag && std::strcmp(tag, storedFormWithSetTag) == 0)
        kind = StoredFormKind::withCharacterSet;
    H5free_memory(tag);
    return kind;
}

/// Appends the character set of the stored strings to each of the `count`
/// stored forms of `sourceSize` bytes packed in `buffer`, one byte each,
/// moving them apart from the last one on so that none is overwritten.
herr_t appendCharacterSet(hid_t source, std::size_t sourceSize, std::size_t count, void* buffer)
{
    const H5T_cset_t set = H5Tget_cset(source);
    if (set < 0)
        return -1;
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (std::size_t index = count; index-- > 0;) {
        unsigned char* target = bytes + index * (sourceSize + 1);
        std::memmove(target, bytes + index * sourceSize, sourceSize);
        target[sourceSize] = static_cast<unsigned char>(set);
    }
    return 0;
}

/// The conversion of a stored variable-length string into one of our opaque
/// types: the plain stored form (length, then the heap address of the text)
/// is already what the buffer holds; the form with the character set gets
/// one byte more. Refuses every other pair of types, so that HDF5 keeps its
/// own conversions for them, and any size but that of the stored form.
herr_t keepStoredForm(hid_t source, hid_t target, H5T_cdata_t* data, size_t count, size_t stride,
    size_t, void* buffer, void*, hid_t)
{
    switch (data->command) {
    case H5T_CONV_INIT: {
        // The kind of target is kept with the conversion path.
        const StoredFormKind kind = storedFormKind(target);
        if (H5Tis_variable_str(source) <= 0 || kind == StoredFormKind::none)
            return -1;
        data->priv = reinterpret_cast<void*>(static_cast<std::uintptr_t>(kind));
        return 0;
    }
    case H5T_CONV_CONV: {
        const auto kind = static_cast<StoredFormKind>(reinterpret_cast<std::uintptr_t>(data->priv));
        const std::size_t sourceSize = H5Tget_size(source);
        const std::size_t targetSize = H5Tget_size(target);
        if (sourceSize == 0 || stride != 0)
            return -1;
        if (kind == StoredFormKind::plain)
            return targetSize == sourceSize ? 0 : -1;
        if (targetSize != sourceSize + 1)
            return -1;
        return appendCharacterSet(source, sourceSize, count, buffer);
    }
    default:
        return 0;
    }
}

bool registerStoredForm()
{
    const Handle text(H5Tcopy(H5T_C_S1), H5Tclose);
    const Handle opaque(H5Tcreate(H5T_OPAQUE, 1), H5Tclose);
    return text && opaque && H5Tset_size(text.get(), H5T_VARIABLE) >= 0
        && H5Tset_tag(opaque.get(), storedFormTag) >= 0
        && H5Tregister(
               H5T_PERS_SOFT, "lumf stored string form", text.get(), opaque.get(), &keepStoredForm)
        >= 0;
}

/// The bytes of one stored string in `file`: a 32-bit length, then the
/// address of its heap collection and the index of the text in it. The
/// address size of the last file asked is kept by the file's identifier,
/// which HDF5 hands out once per opening and never again, since asking for
/// it copies the file's whole creation property list.
std::size_t storedFormSize(hid_t file)
{
    thread_local hid_t lastFile = H5I_INVALID_HID;
    thread_local std::size_t lastAddressSize = 0;
    if (file == lastFile && lastAddressSize > 0)
        return 4 + lastAddressSize + 4;
    const Handle creation(H5Fget_create_plist(file), H5Pclose);
    std::size_t addressSize = 0;
    if (!creation || H5Pget_sizes(creation.get(), &addressSize, nullptr) < 0)
        return 0;
    lastFile = file;
    lastAddressSize = addressSize;
    return 4 + addressSize + 4;
}

/// The opaque type of stored strings of `elementSize` bytes, with the tag
/// `tag`. Process-wide and never changed, like the link-access list (HDF5
/// frees them when the library shuts down); one per size and tag.
hid_t storedFormType(std::size_t elementSize, const char* tag)
{
    static std::mutex mutex;
    static std::map<std::pair<std::size_t, const char*>, hid_t> types;
    const std::lock_guard<std::mutex> guard(mutex);
    const auto found = types.find({ elementSize, tag });
    if (found != types.end())
        return found->second;
    const hid_t type = H5Tcreate(H5T_OPAQUE, elementSize);
    if (type < 0)
        return H5I_INVALID_HID;
    if (H5Tset_tag(type, tag) < 0) {
        H5Tclose(type);
        return H5I_INVALID_HID;
    }
    types.emplace(std::make_pair(elementSize, tag), type);
    return type;
}

/// The size of one character of the strings of the stored type `type`.
/// HDF5 converts a text into a buffer of its declared length times this
/// size, which the file states freely: 0 when it cannot be read.
std::size_t storedCharacterSize(hid_t typeId)
{
    const Handle type(typeId, H5Tclose);
    if (!type)
        return 0;
    const Handle character(H5Tget_super(type.get()), H5Tclose);
    return character ? H5Tget_size(character.get()) : 0;
}

/// Reads the stored forms of `count` strings of `object` by `read` into
/// `stored`, as elements of the opaque type `form`, `elementSize` bytes each
/// (of which the stored form takes `formSize`). Why they may not be read
/// further: their lengths, in characters of `characterSize` bytes, declare
/// more than `fileSize` bytes in all, or HDF5 cannot read the text one
/// refers to; empty when they may.
template <class Read>
std::string lengthsFault(hid_t object, std::uint64_t count, hid_t form, std::size_t formSize,
    std::size_t elementSize, std::size_t characterSize, std::uint64_t fileSize,
    std::vector<unsigned char>& stored, Read read)
{
    // A 32-bit length and index around the address.
    if (form < 0 || fileSize == 0 || formSize <= 8 || characterSize == 0)
        return "Stored texts cannot be checked";
    const std::uint64_t mostCharacters = fileSize / characterSize;
    stored.assign(count * elementSize, 0);
    if (!read(form, stored.data()))
        return "Stored texts' references cannot be read";
    std::uint64_t total = 0;
    for (std::uint64_t index = 0; index < count; ++index) {
        const StoredHeapReference reference
            = decodeStoredReference(stored.data() + index * elementSize, formSize - 8);
        total += reference.length;
        if (total > mostCharacters)
            return "Stored texts declare more characters than the file's "
                + std::to_string(fileSize) + " bytes hold";
        if (!heapReferenceIsSound(object, reference))
            return "Stored text " + std::to_string(index)
                + " refers to a global heap entry that cannot be read safely";
    }
    return {};
}

bool isStoredFormRegistered()
{
    static const bool registered = registerStoredForm();
    return registered;
}

} // namespace

std::uint64_t readFileSize(hid_t object)
{
    QuietErrors quiet;
    const Handle file(H5Iget_file_id(object), H5Fclose);
    hsize_t fileSize = 0;
    if (!file || H5Fget_filesize(file.get(), &fileSize) < 0)
        return 0;
    return fileSize;
}

std::optional<H5T_cset_t> storedStringCharacterSet(hid_t attribute, std::uint64_t fileSize)
{
    QuietErrors quiet;
    // The whole attribute as stored is taken for the stored form of one
    // string, which spares asking the file for its address size and the
    // attribute for its dataspace: the conversion refuses what is
    // no variable-length string and every size but that of one stored form,
    // so the read fails for any other number of elements, and a null
    // dataspace stores nothing. HDF5 converts into a cleared buffer of the
    // element count times the size of the form, which grows with the square
    // of the count, so more bytes than one string takes are refused first.
    const std::size_t formSize = H5Aget_storage_size(attribute);
    if (formSize == 0 || formSize > largestStoredFormSize || !isStoredFormRegistered())
        return std::nullopt;
    const hid_t form = storedFormType(formSize + 1, storedFormWithSetTag);
    std::vector<unsigned char> stored;
    if (!lengthsFault(attribute, 1, form, formSize, formSize + 1,
            storedCharacterSize(H5Aget_type(attribute)), fileSize, stored,
            [attribute](hid_t type, void* buffer) { return H5Aread(attribute, type, buffer) >= 0; })
             .empty())
        return std::nullopt;
    return static_cast<H5T_cset_t>(stored[formSize]);
}

std::string storedStringLengthsFault(hid_t dataset, const ObjectPlace& place, std::uint64_t count)
{
    QuietErrors quiet;
    const Handle file(H5Iget_file_id(dataset), H5Fclose);
    hsize_t fileSize = 0;
    if (!file || H5Fget_filesize(file.get(), &fileSize) < 0)
        return "Dataset's file size cannot be read";
    const std::size_t formSize = storedFormSize(file.get());
    if (formSize == 0 || !isStoredFormRegistered())
        return "Stored texts cannot be checked";
    // The stored forms of chunked data are copied out of the chunks as they
    // are, every chunk checked to hold exactly its elements' forms, so that
    // HDF5's own read of the texts afterwards finds each chunk as declared.
    // HDF5 copies those of compact and contiguous data out of the stored
    // bytes by their count, whatever those bytes hold: they must hold them
    // all.
    const bool chunked = isChunked(dataset);
    if (!chunked) {
        const std::optional<std::uint64_t> declared
            = detail::checkedProduct(std::array { count, std::uint64_t(formSize) });
        const std::uint64_t storedSize = H5Dget_storage_size(dataset);
        if (!declared || storedSize < *declared)
            return "Dataset stores " + std::to_string(storedSize) + " bytes, the references of its "
                + std::to_string(count) + " texts take "
                + (declared ? std::to_string(*declared) : "more than 2^64");
    }
    std::vector<unsigned char> stored;
    return lengthsFault(dataset, count, storedFormType(formSize, storedFormTag), formSize, formSize,
        storedCharacterSize(H5Dget_type(dataset)), fileSize, stored,
        [dataset, &place, chunked, formSize](hid_t type, void* buffer) {
            return chunked ? readChunkedStoredForm(dataset, place, formSize, buffer)
                           : H5Dread(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer) >= 0;
        });
}

std::string storedAttributeTextsFault(hid_t attribute)
{
    QuietErrors quiet;
    const Handle file(H5Iget_file_id(attribute), H5Fclose);
    const Handle space(H5Aget_space(attribute), H5Sclose);
    hsize_t fileSize = 0;
    const hssize_t count = space ? H5Sget_simple_extent_npoints(space.get()) : -1;
    if (!file || H5Fget_filesize(file.get(), &fileSize) < 0 || count < 0)
        return "Attribute's texts cannot be checked";
    // An empty dataspace stores nothing to read.
    if (count == 0)
        return {};
    const std::size_t formSize = storedFormSize(file.get());
    if (formSize == 0 || !isStoredFormRegistered())
        return "Stored texts cannot be checked";
    // HDF5 reads the attribute's stored bytes by the count of its
    // elements: they must hold them all.
    const std::optional<std::uint64_t> declared
        = detail::checkedProduct(std::array { std::uint64_t(count), std::uint64_t(formSize) });
    if (!declared || H5Aget_storage_size(attribute) != *declared)
        return "Attribute stores " + std::to_string(H5Aget_storage_size(attribute))
            + " bytes for the references of its " + std::to_string(count) + " texts";
    std::vector<unsigned char> stored;
    return lengthsFault(attribute, std::uint64_t(count), storedFormType(formSize, storedFormTag),
        formSize, formSize, storedCharacterSize(H5Aget_type(attribute)), fileSize, stored,
        [attribute](hid_t type, void* buffer) { return H5Aread(attribute, type, buffer) >= 0; });
}

bool storedStringLengthsFit(hid_t dataset, const ObjectPlace& place, std::uint64_t count)
{
    return storedStringLengthsFault(dataset, place, count).empty();
}

} // namespace lumf::hdf5
