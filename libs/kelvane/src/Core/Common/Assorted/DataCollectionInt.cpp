#include <kelvane/Core/Common/Assorted/DataCollectionInt.h>

#include "Core/Common/Assorted/CollectionStorage.h"

#include <algorithm>

namespace kelvane {

namespace storage = collectionstorage;

namespace {
constexpr long long minimumValues = 0;
} // namespace

cDataCollectionInt::cDataCollectionInt(int numItems, int, const int* values)
{
    storage::checkShape(numItems, 1);
    if (numItems > 0) {
        mData = storage::allocate<int>(numItems, minimumValues);
        if (values)
            std::copy_n(values, numItems, mData.get());
        else
            std::fill_n(mData.get(), numItems, 0);
    }
    mNumItems = values ? numItems : 0;
    mCapacity = numItems;
}

cDataCollectionInt::cDataCollectionInt(const cDataCollectionInt& other)
    : mNumItems(other.mNumItems)
    , mItemSize(other.mItemSize)
    , mCapacity(other.mNumItems)
    , mData(storage::allocate<int>(
          storage::valueCount(other.mNumItems, other.mItemSize), minimumValues))
{
    std::copy_n(other.mData.get(), storage::valueCount(mNumItems, mItemSize), mData.get());
}

cDataCollectionInt& cDataCollectionInt::operator=(const cDataCollectionInt& other)
{
    if (this == &other)
        return *this;
    const long long count = storage::valueCount(other.mNumItems, other.mItemSize);
    auto block = storage::allocate<int>(count, minimumValues);
    std::copy_n(other.mData.get(), count, block.get());
    mData = std::move(block);
    mNumItems = other.mNumItems;
    mItemSize = other.mItemSize;
    mCapacity = other.mNumItems;
    return *this;
}

cDataCollectionInt::~cDataCollectionInt() = default;

int cDataCollectionInt::resize(int numItems, int itemSize)
{
    try {
        storage::resize<int>(
            { mNumItems, mItemSize, mCapacity, mData }, numItems, itemSize, minimumValues);
    } catch (const std::bad_alloc&) {
        return 2;
    }
    return 0;
}

int cDataCollectionInt::resizeAndCopy(int numItems, int itemSize, const int* values)
{
    if (const int status = resize(numItems, itemSize))
        return status;
    std::copy_n(values, storage::valueCount(numItems, itemSize), mData.get());
    return 0;
}

int cDataCollectionInt::addItem(const int* values)
{
    return storage::append<int>({ mNumItems, mItemSize, mCapacity, mData }, values, minimumValues)
        ? 0
        : 2;
}

} // namespace kelvane
