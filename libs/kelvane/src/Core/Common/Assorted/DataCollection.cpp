#include <kelvane/Core/Common/Assorted/DataCollection.h>

#include "Core/Common/Assorted/CollectionStorage.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace storage = collectionstorage;

namespace {
// A double block is never empty once it exists: callers may hand out
// its address for a shape without values.
constexpr long long minimumValues = 1;
} // namespace

cDataCollection::cDataCollection(int numItems, int itemSize, const double* values)
{
    storage::reserve<double>(fields(), numItems, itemSize, values, minimumValues);
}

cDataCollection::cDataCollection(const cDataCollection& other)
    : mDescription(other.mDescription ? other.mDescription->clone() : nullptr)
{
    storage::copyExactly<double>(
        fields(), other.mNumItems, other.mItemSize, other.mData.get(), minimumValues);
}

cDataCollection& cDataCollection::operator=(const cDataCollection& other)
{
    if (this == &other)
        return *this;
    auto description = other.mDescription ? other.mDescription->clone() : nullptr;
    storage::copyExactly<double>(
        fields(), other.mNumItems, other.mItemSize, other.mData.get(), minimumValues);
    if (description)
        mDescription = std::move(description);
    return *this;
}

cDataCollection::~cDataCollection() = default;

collectionstorage::Fields<double> cDataCollection::fields()
{
    return { mNumItems, mItemSize, mCapacity, mData };
}

int cDataCollection::resize(int numItems, int itemSize)
{
    storage::resize<double>(fields(), numItems, itemSize, minimumValues);
    return 0;
}

int cDataCollection::resizeAndFill(int numItems, int itemSize, double value)
{
    if (const int status = resize(numItems, itemSize))
        return status;
    std::fill_n(mData.get(), storage::valueCount(numItems, itemSize), value);
    return 0;
}

int cDataCollection::resizeAndCopy(int numItems, int itemSize, const double* values)
{
    if (const int status = resize(numItems, itemSize))
        return status;
    std::copy_n(values, storage::valueCount(numItems, itemSize), mData.get());
    return 0;
}

int cDataCollection::assign(const cDataCollection& other)
{
    if (this == &other)
        return 0;
    if (const int status = resize(other.mNumItems, other.mItemSize))
        return status;
    std::copy_n(other.mData.get(), other.valueCount(), mData.get());
    if (other.mDescription && !(mDescription && mDescription->isEqual(other.mDescription.get())))
        mDescription = other.mDescription->clone();
    return 0;
}

int cDataCollection::addItem(const double* values)
{
    return storage::append<double>(fields(), values, minimumValues) ? 0 : 2;
}

int cDataCollection::addItemIfNew(const double* values, bool& added)
{
    double smallest = INFINITY;
    for (int item = 0; item < mNumItems; ++item) {
        const double* held = mData.get() + offsetOf(item);
        double distance = 0.0;
        for (int e = 0; e < mItemSize; ++e)
            distance += (held[e] - values[e]) * (held[e] - values[e]);
        // A NaN distance never counts as a match.
        if (distance < smallest)
            smallest = distance;
    }
    added = !(smallest == 0.0);
    return added ? addItem(values) : 0;
}

void cDataCollection::setDescription(const DescriptionStruct* description)
{
    mDescription = description ? description->clone() : nullptr;
}

void cDataCollection::copyItemTo(int itemNum, double* destination) const
{
    checkItem(itemNum);
    std::copy_n(mData.get() + offsetOf(itemNum), mItemSize, destination);
}

void cDataCollection::setItem(int itemNum, const double* values)
{
    checkItem(itemNum);
    std::copy_n(values, mItemSize, mData.get() + offsetOf(itemNum));
}

void cDataCollection::copyItem(int itemNum, const cDataCollection& fromDC, int fromItemNum)
{
    checkItem(itemNum);
    KV_CHECK(fromItemNum < fromDC.mNumItems && fromItemNum >= 0,
        "(fromItemNum < fromDC.mNumItems) && (fromItemNum >=0)");
    KV_CHECK(mItemSize == fromDC.mItemSize, "mItemSize == fromDC.mItemSize");
    std::copy_n(fromDC.mData.get() + fromDC.offsetOf(fromItemNum), mItemSize,
        mData.get() + offsetOf(itemNum));
}

} // namespace kelvane
