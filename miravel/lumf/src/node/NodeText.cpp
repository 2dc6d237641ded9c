#include <lumf/node/LumfBaseNode.h>

#include "DataReadRefusal.h"
#include "DatasetAccess.h"
#include "DatasetLayout.h"
#include "NodePlace.h"
#include "ReadOnlyRefusal.h"
#include "TextTraits.h"
#include "hdf5/ChunkedRead.h"
#include "hdf5/FailedWrites.h"
#include "hdf5/StoredStringLength.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace lumf {

namespace {

/// The stored string type of a dataset, or an empty handle for other data.
detail::Handle storedStringType(hid_t dataset)
{
    detail::Handle type(H5Dget_type(dataset), H5Tclose);
    if (!type || H5Tget_class(type.get()) != H5T_STRING)
        return {};
    return type;
}

bool isUtf8Type(hid_t type)
{
    return H5Tget_cset(type) == H5T_CSET_UTF8;
}

/// Reads every element of the variable-length string dataset `name` of
/// `node`, of `count` elements; a null element gives an empty text.
bool readVariableStrings(const LumfBaseNode& node, const std::string& name, hid_t dataset,
    hid_t stored, std::uint64_t count, std::vector<std::string>& texts)
{
    // A list of no texts is read without HDF5, which would still set up its
    // conversion.
    if (count == 0) {
        texts.clear();
        return true;
    }
    if (!detail::fitsStoredSize(dataset, count * sizeof(char*)))
        return detail::refuseDataRead(node, name,
            "Dataset declares " + std::to_string(count)
                + " texts, more than its stored bytes can hold");
    // A chunk that cannot be read keeps its own, more telling reason.
    const detail::KeptFailures kept;
    const std::string fault
        = hdf5::storedStringLengthsFault(dataset, detail::placeOf(node, name), count);
    if (!fault.empty())
        return kept.any() ? false : detail::refuseDataRead(node, name, fault);
    const hid_t memory = detail::variableStringType(isUtf8Type(stored));
    std::vector<char*> pointers(count, nullptr);
    detail::QuietErrors quiet;
    // HDF5 zeroes a conversion buffer of its default size (1 MiB) for every
    // read of variable-length texts; the few texts of a list need far less.
    const std::uint64_t defaultBufferSize = 1 << 20;
    const std::uint64_t bufferSize = std::clamp<std::uint64_t>(count * 64, 4096, defaultBufferSize);
    const detail::Handle transfer(H5Pcreate(H5P_DATASET_XFER), H5Pclose);
    if (!transfer || H5Pset_buffer(transfer.get(), bufferSize, nullptr, nullptr) < 0)
        return detail::refuseDataRead(
            node, name, hdf5::withHdf5Reason("Texts' transfer cannot be set up"));
    const bool read
        = H5Dread(dataset, memory, H5S_ALL, H5S_ALL, transfer.get(), pointers.data()) >= 0;
    const std::string failure = read ? std::string() : hdf5::withHdf5Reason("Texts cannot be read");
    if (read) {
        texts.clear();
        texts.reserve(count);
        for (const char* pointer : pointers)
            texts.emplace_back(pointer ? pointer : "");
    }
    // Also after a failed read, which may have filled some elements.
    const detail::Handle space(H5Dget_space(dataset), H5Sclose);
    H5Dvlen_reclaim(memory, space.get(), H5P_DEFAULT, pointers.data());
    return read || detail::refuseDataRead(node, name, failure);
}

/// Reads the one element of the fixed-length string dataset `name` of
/// `node`, ending the text at its first NUL or at the stored size.
bool readFixedString(const LumfBaseNode& node, const std::string& name, hid_t dataset, hid_t stored,
    std::string& text)
{
    const std::size_t size = H5Tget_size(stored);
    if (size == 0 || !detail::fitsStoredSize(dataset, size))
        return detail::refuseDataRead(node, name,
            "Dataset's text of " + std::to_string(size)
                + " bytes is empty or more than its stored bytes can hold");
    const detail::Handle memory(H5Tcopy(stored), H5Tclose);
    std::string bytes(size, '\0');
    detail::QuietErrors quiet;
    if (!hdf5::readWholeDataset(dataset, detail::placeOf(node, name), memory.get(), bytes.data()))
        return false;
    text.assign(bytes.c_str());
    return true;
}

/// Reads a string dataset of `group`: a variable-length one (of exactly one
/// element when `single`), or a fixed-length one of exactly one. `list` is
/// left untouched when nothing was read, and the reason kept for
/// getLastFailure.
bool readStringDataset(
    const LumfBaseNode& node, const std::string& name, bool single, StoredStringList& list)
{
    const detail::Handle dataset = detail::openDatasetToRead(node, name);
    if (!dataset)
        return false;
    const std::uint64_t count = detail::elementCount(dataset.get());
    const detail::Handle stored = storedStringType(dataset.get());
    if (!stored)
        return detail::refuseDataRead(node, name, "Dataset holds no texts");
    const bool variable = H5Tis_variable_str(stored.get()) > 0;
    if ((single || !variable) && count != 1)
        return detail::refuseDataRead(node, name,
            "Dataset holds " + std::to_string(count)
                + (variable ? " texts, not the single one asked for"
                            : " fixed-length texts; only a single one can be read"));
    std::vector<std::string> texts;
    const bool read = variable
        ? readVariableStrings(node, name, dataset.get(), stored.get(), count, texts)
        : readFixedString(node, name, dataset.get(), stored.get(), texts.emplace_back());
    if (!read)
        return false;
    list.texts = std::move(texts);
    list.isUtf8 = isUtf8Type(stored.get());
    return true;
}

/// Whole seconds since 1970 of "%Y-%m-%dT%H:%M:%SZ" read as UTC.
bool parseUtcTimestamp(const std::string& text, std::int64_t& seconds)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::tm parts {};
    in >> std::get_time(&parts, "%Y-%m-%dT%H:%M:%S");
    if (in.fail() || in.get() != 'Z')
        return false;
    seconds = std::int64_t(timegm(&parts));
    return true;
}

/// The single text of dataset `name` as a `Text`; false, with `text`
/// untouched, when none can be read.
template <typename Text>
bool readText(const LumfBaseNode& node, const std::string& name, Text& text)
{
    StoredString value;
    if (!node.readStoredStringData(name, value))
        return false;
    text = detail::TextTraits<Text>::fromStored(value);
    return true;
}

template <typename Text>
Text readTextOr(const LumfBaseNode& node, const std::string& name, const Text& fallback)
{
    Text text;
    return readText(node, name, text) ? text : fallback;
}

/// The text list of dataset `name` as `Text`s; false, with `texts`
/// untouched, when none can be read.
template <typename Text>
bool readTextList(const LumfBaseNode& node, const std::string& name, std::vector<Text>& texts)
{
    StoredStringList list;
    if (!node.readStoredStringListData(name, list))
        return false;
    texts = detail::TextTraits<Text>::fromStored(std::move(list));
    return true;
}

} // namespace

bool LumfBaseNode::readStoredStringData(const std::string& name, StoredString& value) const
{
    StoredStringList list;
    if (!readStringDataset(*this, name, true, list))
        return false;
    value.text = std::move(list.texts.front());
    value.isUtf8 = list.isUtf8;
    return true;
}

bool LumfBaseNode::readStoredStringListData(const std::string& name, StoredStringList& list) const
{
    return readStringDataset(*this, name, false, list);
}

bool LumfBaseNode::tryReadStringData(const std::string& name, std::string& text) const
{
    return readText(*this, name, text);
}

bool LumfBaseNode::tryReadWStringData(const std::string& name, std::wstring& text) const
{
    return readText(*this, name, text);
}

std::string LumfBaseNode::readStringData(const std::string& name, const std::string& fallback) const
{
    return readTextOr(*this, name, fallback);
}

std::wstring LumfBaseNode::readWStringData(
    const std::string& name, const std::wstring& fallback) const
{
    return readTextOr(*this, name, fallback);
}

bool LumfBaseNode::readStringListData(
    const std::string& name, std::vector<std::string>& texts) const
{
    return readTextList(*this, name, texts);
}

bool LumfBaseNode::readWStringListData(
    const std::string& name, std::vector<std::wstring>& texts) const
{
    return readTextList(*this, name, texts);
}

bool LumfBaseNode::readTimestamp(const std::string& name, Timestamp& instant) const
{
    if (!(getDataType(name) == DataType::timestamp)) {
        if (hasDataset(name))
            detail::refuseDataRead(*this, name, "Dataset is not marked as a time");
        return false;
    }
    StoredString value;
    if (!readStoredStringData(name, value))
        return false;
    std::int64_t seconds = 0;
    if (!parseUtcTimestamp(value.toLatin1(), seconds))
        return detail::refuseDataRead(
            *this, name, "Dataset's text is no time of the form YYYY-MM-DDTHH:MM:SSZ");
    instant = Timestamp(std::chrono::seconds(seconds));
    return true;
}

bool LumfBaseNode::writeStoredStringData(const std::string& name, const StoredString& text)
{
    if (detail::refusedAsReadOnly(*this) || !removeData(name))
        return false;
    detail::QuietErrors quiet;
    const std::size_t size = text.text.size() + 1;
    const detail::Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
    H5Tset_size(type.get(), size);
    H5Tset_cset(type.get(), text.isUtf8 ? H5T_CSET_UTF8 : H5T_CSET_ASCII);
    const detail::Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    const detail::Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    // An object header holds at most about 64 KiB: a longer text goes
    // contiguous instead of being lost.
    H5Pset_layout(
        creation.get(), size <= detail::compactTextByteLimit ? H5D_COMPACT : H5D_CONTIGUOUS);
    const detail::Handle dataset(H5Dcreate2(getGroupId(), name.c_str(), type.get(), space.get(),
                                     H5P_DEFAULT, creation.get(), H5P_DEFAULT),
        H5Dclose);
    return dataset && hdf5::writeWholeDataset(dataset.get(), type.get(), text.text.c_str());
}

bool LumfBaseNode::writeStringData(const std::string& name, const std::wstring& text)
{
    return writeStoredStringData(name, detail::TextTraits<std::wstring>::toStored(text));
}

bool LumfBaseNode::writeNarrowStringData(const std::string& name, const std::string& text)
{
    return writeStoredStringData(name, detail::TextTraits<std::string>::toStored(text));
}

bool LumfBaseNode::writeStoredStringListData(const std::string& name, const StoredStringList& list)
{
    if (detail::refusedAsReadOnly(*this) || !removeData(name))
        return false;
    if (list.texts.empty())
        return true;
    detail::QuietErrors quiet;
    const hid_t type = detail::variableStringType(list.isUtf8);
    const hsize_t count = list.texts.size();
    const detail::Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
    const detail::Handle dataset(H5Dcreate2(getGroupId(), name.c_str(), type, space.get(),
                                     H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
        H5Dclose);
    if (!dataset)
        return false;
    std::vector<const char*> pointers;
    pointers.reserve(list.texts.size());
    for (const std::string& text : list.texts)
        pointers.push_back(text.c_str());
    return hdf5::writeWholeDataset(dataset.get(), type, pointers.data());
}

bool LumfBaseNode::writeStringListData(
    const std::string& name, const std::vector<std::string>& texts)
{
    return writeStoredStringListData(name, detail::TextTraits<std::string>::toStored(texts));
}

bool LumfBaseNode::writeWStringListData(
    const std::string& name, const std::vector<std::wstring>& texts)
{
    return writeStoredStringListData(name, detail::TextTraits<std::wstring>::toStored(texts));
}

void LumfBaseNode::writeLink(const std::string& name, const std::string& path)
{
    if (path.empty()) {
        removeData(name);
        return;
    }
    writeNarrowStringData(name, path);
    setDataType(name, DataType(DataType::link));
}

} // namespace lumf
