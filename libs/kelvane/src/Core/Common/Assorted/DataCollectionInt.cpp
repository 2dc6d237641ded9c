/*
 * Keeps integers in one contiguous block under the same storage rules as the collection of
 * doubles, but without a description. Reshaping and appending report a lack of memory as status 2,
 * while construction and copying let std::bad_alloc through.
 */
#include <kelvane/Core/Common/Assorted/DataCollectionInt.h>

#include "Core/Common/Assorted/CollectionStorage.h"

#include <algorithm>

namespace kelvane {

namespace storage = collectionstorage;

namespace {
// A shape without values needs no spare entry here, so its block may have length zero.
constexpr long long minimumIntValues = 0;
} // namespace

cDataCollectionInt::cDataCollectionInt(int numItems, int, const int* values)
{
    // The caller's item size is ignored: a new collection has one value per item until a resize or
    // an assignment changes that.
    storage::reserve<int>(fields(), numItems, 1, values, minimumIntValues);
}

cDataCollectionInt::cDataCollectionInt(const cDataCollectionInt& other)
{
    storage::copyExactly<int>(
        fields(), other.m_numItems, other.m_itemSize, other.m_data.get(), minimumIntValues);
}

cDataCollectionInt& cDataCollectionInt::operator=(const cDataCollectionInt& other)
{
    if (this != &other)
        storage::copyExactly<int>(
            fields(), other.m_numItems, other.m_itemSize, other.m_data.get(), minimumIntValues);
    return *this;
}

cDataCollectionInt::~cDataCollectionInt() = default;

collectionstorage::Fields<int> cDataCollectionInt::fields()
{
    return { m_numItems, m_itemSize, m_capacity, m_data };
}

int cDataCollectionInt::resize(int numItems, int itemSize)
{
    try {
        // When this allocation fails the old values are already gone and the collection is empty.
        storage::resize<int>(fields(), numItems, itemSize, minimumIntValues);
    } catch (const std::bad_alloc&) {
        return 2;
    }
    return 0;
}

int cDataCollectionInt::resizeAndCopy(int numItems, int itemSize, const int* values)
{
    if (const int status = resize(numItems, itemSize))
        return status;
    std::copy_n(values, storage::valueCount(numItems, itemSize), m_data.get());
    return 0;
}

int cDataCollectionInt::addItem(const int* values)
{
    return storage::append<int>(fields(), values, minimumIntValues) ? 0 : 2;
}

} // namespace kelvane
