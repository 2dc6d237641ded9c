#pragma once

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Export.h>

#include <memory>

namespace kelvane {

namespace collectionstorage {
template <class T> struct Fields;
} // namespace collectionstorage

/// The integer counterpart of `cDataCollection`, without a descriptor: index
/// lists and per-item codes. Built with item size 1; `resize` may reshape it.
/// Same storage rules as the double collection, except that running out of
/// memory is answered with status 2 (the collection is then empty) instead
/// of an exception.
///
/// Ownership: owns its storage. Thread safety: none.
/// Throws: `std::bad_alloc` from the constructors and `operator=`;
/// `CheckFailure` "(itemNum < mNumItems) && (itemNum >=0)" and
/// "(position < mNumItems*mItemSize) && (position >= 0)" from the accessors;
/// `CheckFailure` "(numItems >= 0) && (itemSize >= 0)" from the constructor
/// and `resize` for a negative shape, before anything changes.
class KELVANE_EXPORT cDataCollectionInt {
public:
    /// Room for `numItems` single values (`itemSize` is not used), copied
    /// from `values` or zeroed with 0 items held.
    cDataCollectionInt(int numItems, int itemSize, const int* values);
    cDataCollectionInt(const cDataCollectionInt& other);
    cDataCollectionInt& operator=(const cDataCollectionInt& other);
    virtual ~cDataCollectionInt();

    /// Reshapes as `cDataCollection::resize` does: 0, or 2 when memory runs out.
    int resize(int numItems, int itemSize);
    /// `resize`, then numItems * itemSize values copied from `values`.
    virtual int resizeAndCopy(int numItems, int itemSize, const int* values);
    /// Appends one item: 0, or 2 when memory runs out (nothing changes then).
    int addItem(const int* values);

    int getNumItems() const { return m_numItems; }
    int getItemSize() const { return m_itemSize; }
    int getCapacity() const { return m_capacity; }
    int* data() { return m_data.get(); }
    const int* data() const { return m_data.get(); }

    const int* getItem(int itemNum) const
    {
        checkItem(itemNum);
        return m_data.get() + static_cast<long long>(itemNum) * m_itemSize;
    }
    /// The first value of an item.
    int getValue(int itemNum) const { return *getItem(itemNum); }
    int& itemRef(int itemNum)
    {
        checkItem(itemNum);
        return m_data[static_cast<long long>(itemNum) * m_itemSize];
    }
    int& at(int position)
    {
        KV_CHECK(position < static_cast<long long>(m_numItems) * m_itemSize && position >= 0,
            "(position < mNumItems*mItemSize) && (position >= 0)");
        return m_data[position];
    }

protected:
    int m_numItems = 0;
    int m_itemSize = 1;
    int m_capacity = 0;
    std::unique_ptr<int[]> m_data;

private:
    /// The fields as the storage rules shared with the double collection see them.
    collectionstorage::Fields<int> fields();
    void checkItem(int itemNum) const
    {
        KV_CHECK(itemNum < m_numItems && itemNum >= 0, "(itemNum < mNumItems) && (itemNum >=0)");
    }
};

} // namespace kelvane
