/*
 * Keeps items of doubles in one contiguous block, together with an optional description that the
 * collection owns as a clone. Each change of the block goes through the shared storage rules,
 * which work on references to the members lent by fields(). Shortage of memory shows in two ways:
 * appending answers status 2, while construction, copying and reshaping let std::bad_alloc pass to
 * the caller.
 */
#include <kelvane/Core/Common/Assorted/DataCollection.h>

#include "Core/Common/Assorted/CollectionStorage.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace storage = collectionstorage;

namespace {
// A double block is never empty once it exists: callers may hand out
// its address for a shape without values.
constexpr long long minimumDoubleValues = 1;
} // namespace

cDataCollection::cDataCollection(int numItems, int itemSize, const double* values)
{
    storage::reserve<double>(fields(), numItems, itemSize, values, minimumDoubleValues);
}

cDataCollection::cDataCollection(const cDataCollection& other)
    : m_description(other.m_description ? other.m_description->clone() : nullptr)
{
    // Spare capacity of the source is not taken over; the copy's capacity equals its item count.
    storage::copyExactly<double>(
        fields(), other.m_numItems, other.m_itemSize, other.m_data.get(), minimumDoubleValues);
}

cDataCollection& cDataCollection::operator=(const cDataCollection& other)
{
    if (this == &other)
        return *this;
    // Cloned before the storage is touched, so an exception from the clone or from the allocation
    // leaves this collection as it was.
    auto description = other.m_description ? other.m_description->clone() : nullptr;
    storage::copyExactly<double>(
        fields(), other.m_numItems, other.m_itemSize, other.m_data.get(), minimumDoubleValues);
    // A source without a description leaves the present one in place, unlike the copy constructor,
    // which then holds none.
    if (description)
        m_description = std::move(description);
    return *this;
}

cDataCollection::~cDataCollection() = default;

collectionstorage::Fields<double> cDataCollection::fields()
{
    return { m_numItems, m_itemSize, m_capacity, m_data };
}

int cDataCollection::resize(int numItems, int itemSize)
{
    storage::resize<double>(fields(), numItems, itemSize, minimumDoubleValues);
    return 0;
}

int cDataCollection::resizeAndFill(int numItems, int itemSize, double value)
{
    if (const int status = resize(numItems, itemSize))
        return status;
    // Only the values of the new shape are filled; a larger kept block holds old values beyond
    // them.
    std::fill_n(m_data.get(), storage::valueCount(numItems, itemSize), value);
    return 0;
}

int cDataCollection::resizeAndCopy(int numItems, int itemSize, const double* values)
{
    if (const int status = resize(numItems, itemSize))
        return status;
    // `values` must not point into this collection, since resize may already have freed the old
    // block.
    std::copy_n(values, storage::valueCount(numItems, itemSize), m_data.get());
    return 0;
}

int cDataCollection::assign(const cDataCollection& other)
{
    if (this == &other)
        return 0;
    // Reuses a block that is large enough, where operator= allocates a new one on each call.
    if (const int status = resize(other.m_numItems, other.m_itemSize))
        return status;
    std::copy_n(other.m_data.get(), other.valueCount(), m_data.get());
    if (other.m_description
        && !(m_description && m_description->isEqual(other.m_description.get())))
        m_description = other.m_description->clone();
    return 0;
}

int cDataCollection::addItem(const double* values)
{
    // Growing frees the old block before the item is copied in, so `values` must lie outside this
    // collection.
    return storage::append<double>(fields(), values, minimumDoubleValues) ? 0 : 2;
}

int cDataCollection::addItemIfNew(const double* values, bool& added)
{
    // Starting at infinity makes an empty collection accept its first item.
    double smallest = INFINITY;
    for (int item = 0; item < m_numItems; ++item) {
        const double* held = m_data.get() + offsetOf(item);
        double distance = 0.0;
        for (int e = 0; e < m_itemSize; ++e)
            distance += (held[e] - values[e]) * (held[e] - values[e]);
        // A NaN distance never counts as a match.
        if (distance < smallest)
            smallest = distance;
    }
    // Holding (1, 2), a new (1, 2) has distance 0 and is skipped, while (1, 2.5) has 0.25 and is
    // appended.
    added = !(smallest == 0.0);
    return added ? addItem(values) : 0;
}

void cDataCollection::setDescription(const DescriptionStruct* description)
{
    m_description = description ? description->clone() : nullptr;
}

void cDataCollection::copyItemTo(int itemNum, double* destination) const
{
    checkItem(itemNum);
    std::copy_n(m_data.get() + offsetOf(itemNum), m_itemSize, destination);
}

void cDataCollection::setItem(int itemNum, const double* values)
{
    checkItem(itemNum);
    std::copy_n(values, m_itemSize, m_data.get() + offsetOf(itemNum));
}

void cDataCollection::copyItem(int itemNum, const cDataCollection& fromDC, int fromItemNum)
{
    checkItem(itemNum);
    KV_CHECK(fromItemNum < fromDC.m_numItems && fromItemNum >= 0,
        "(fromItemNum < fromDC.mNumItems) && (fromItemNum >=0)");
    // The copy below reads this collection's item size from the source, so a differing size would
    // shift or overrun the items.
    KV_CHECK(m_itemSize == fromDC.m_itemSize, "mItemSize == fromDC.mItemSize");
    std::copy_n(fromDC.m_data.get() + fromDC.offsetOf(fromItemNum), m_itemSize,
        m_data.get() + offsetOf(itemNum));
}

} // namespace kelvane
