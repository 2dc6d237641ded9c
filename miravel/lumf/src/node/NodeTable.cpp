#include <lumf/node/LumfBaseNode.h>

#include "DataTraits.h"
#include "DatasetAccess.h"
#include "NodePlace.h"
#include "hdf5/ChunkedRead.h"

#include <cstring>

namespace lumf {

namespace {

/// One member of the packed memory type that a table is read with.
struct Member {
    std::string name;
    detail::Handle type; // native numeric type, or the stored string type
    std::size_t offset = 0;
};

bool isReadableMemberType(hid_t type)
{
    switch (H5Tget_class(type)) {
    case H5T_INTEGER:
    case H5T_FLOAT:
        return true;
    case H5T_STRING:
        // Variable-length members would leave library buffers to free.
        return H5Tis_variable_str(type) == 0;
    default:
        return false;
    }
}

/// The members of the packed memory type, in stored order: numbers in
/// their native form (HDF5 converts byte order), fixed-length strings as
/// stored. Collection stops at the first member that no column can hold;
/// `complete` tells whether every selected member was taken.
bool collectMembers(hid_t stored, const std::set<std::string>& columns,
    std::vector<Member>& members, std::size_t& rowSize, bool& complete)
{
    const int count = H5Tget_nmembers(stored);
    if (count < 0)
        return false;
    rowSize = 0;
    complete = true;
    for (int index = 0; index < count; ++index) {
        char* rawName = H5Tget_member_name(stored, unsigned(index));
        if (!rawName)
            return false;
        std::string memberName(rawName);
        H5free_memory(rawName);
        if (!columns.empty() && columns.count(memberName) == 0)
            continue;
        const detail::Handle memberType(H5Tget_member_type(stored, unsigned(index)), H5Tclose);
        if (!memberType || !isReadableMemberType(memberType.get())) {
            complete = false;
            return true;
        }
        detail::Handle memoryType = H5Tget_class(memberType.get()) == H5T_STRING
            ? detail::Handle(H5Tcopy(memberType.get()), H5Tclose)
            : detail::Handle(H5Tget_native_type(memberType.get(), H5T_DIR_ASCEND), H5Tclose);
        if (!memoryType)
            return false;
        const std::size_t size = H5Tget_size(memoryType.get());
        members.push_back({ std::move(memberName), std::move(memoryType), rowSize });
        rowSize += size;
    }
    return true;
}

/// The rows' values of the member at `offset` as a column of the first
/// element type whose native type the member's type equals; false when none
/// does.
template <typename... Numbers>
bool makeNumberColumn(hid_t type, const std::vector<unsigned char>& rows, std::size_t rowSize,
    std::size_t offset, std::size_t rowCount, DataColumn& column)
{
    const auto take = [&](auto number) {
        using T = decltype(number);
        if (H5Tequal(type, detail::NativeType<T>::id()) <= 0)
            return false;
        std::vector<T> values(rowCount);
        for (std::size_t row = 0; row < rowCount; ++row)
            std::memcpy(&values[row], rows.data() + row * rowSize + offset, sizeof(T));
        column = DataColumn { std::move(values) };
        return true;
    };
    return (take(Numbers {}) || ...);
}

/// The column of one member, or false for a type that no column holds.
bool makeColumn(const Member& member, std::size_t width, const std::vector<unsigned char>& rows,
    std::size_t rowSize, std::size_t rowCount, DataColumn& column)
{
    const hid_t type = member.type.get();
    const std::size_t at = member.offset;
    if (makeNumberColumn<float, double, std::int8_t, std::int16_t, std::int32_t, std::int64_t,
            std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t>(
            type, rows, rowSize, at, rowCount, column))
        return true;
    if (H5Tget_class(type) != H5T_STRING || H5Tis_variable_str(type) != 0
        || H5Tget_strpad(type) == H5T_STR_SPACEPAD || H5Tget_size(type) != width)
        return false;
    std::vector<std::string> texts(rowCount);
    for (std::size_t row = 0; row < rowCount; ++row) {
        const auto* bytes = reinterpret_cast<const char*>(rows.data() + row * rowSize + at);
        texts[row].assign(bytes, strnlen(bytes, width));
    }
    column = DataColumn { std::move(texts) };
    return true;
}

} // namespace

bool LumfBaseNode::readDataset(
    const std::string& name, DataTable& table, const std::set<std::string>& columns) const
{
    table.clear();
    const detail::Handle dataset = detail::openDataset(*this, name);
    if (!dataset)
        return false;
    detail::QuietErrors quiet;
    const detail::Handle stored(H5Dget_type(dataset.get()), H5Tclose);
    if (!stored || H5Tget_class(stored.get()) != H5T_COMPOUND)
        return false;
    std::vector<Member> members;
    std::size_t rowSize = 0;
    bool complete = true;
    if (!collectMembers(stored.get(), columns, members, rowSize, complete))
        return false;
    if (members.empty())
        return complete && columns.empty();
    const detail::Handle memory(H5Tcreate(H5T_COMPOUND, rowSize), H5Tclose);
    for (const Member& member : members)
        if (H5Tinsert(memory.get(), member.name.c_str(), member.offset, member.type.get()) < 0)
            return false;
    // Every stored row holds at least its members' bytes.
    const std::uint64_t rowCount = detail::elementCount(dataset.get());
    if (!detail::fitsStoredSize(dataset.get(), rowCount * rowSize))
        return false;
    std::vector<unsigned char> rows(rowCount * rowSize);
    if (!hdf5::readWholeDataset(
            dataset.get(), detail::placeOf(*this, name), memory.get(), rows.data()))
        return false;
    for (std::size_t index = 0; index < members.size(); ++index) {
        const std::size_t end = index + 1 < members.size() ? members[index + 1].offset : rowSize;
        DataColumn column;
        if (!makeColumn(
                members[index], end - members[index].offset, rows, rowSize, rowCount, column))
            return false;
        table.emplace(members[index].name, std::move(column));
    }
    return complete;
}

} // namespace lumf
