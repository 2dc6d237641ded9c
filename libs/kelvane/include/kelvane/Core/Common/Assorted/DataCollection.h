#pragma once

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/ColorTransform/DescriptionStruct.h>
#include <kelvane/Export.h>

#include <memory>

namespace kelvane {

namespace collectionstorage {
template <class T> struct Fields;
} // namespace collectionstorage

/// The container the colour core works on: `getNumItems()` items (colours,
/// spectra, matrix rows) of `getItemSize()` doubles each, stored item after
/// item in one block, optionally tagged with the descriptor that says what
/// the values mean.
///
/// The storage never shrinks: reshaping to as many values or fewer reuses
/// the block (values are reinterpreted, not moved or cleared), and
/// `addItem` grows it geometrically (10 items first, then doubling). The
/// three resizing operations are virtual so that `cMatrixDC` can drop its
/// cached work arrays after each.
///
/// Ownership: the collection owns its storage and a clone of its
/// descriptor. Thread safety: none; one thread at a time.
/// Throws: `std::bad_alloc` when storage cannot be had (constructors,
/// `operator=`, `resize`; the counts are zeroed first where the storage was
/// released); `CheckFailure` from the accessors with the texts
/// "(itemNum < mNumItems) && (itemNum >=0)",
/// "(itemNum < mNumItems) && (itemNum >=0) && (elementNumber < mItemSize) && (elementNumber >= 0)",
/// "(fromItemNum < fromDC.mNumItems) && (fromItemNum >=0)", "mItemSize == fromDC.mItemSize",
/// "(position < mNumItems*mItemSize) && (position >= 0)" and
/// "position < mNumItems*mItemSize", before anything is read or written;
/// `CheckFailure` "(numItems >= 0) && (itemSize >= 0)" from the constructor
/// and `resize` for a negative shape, before anything changes. A shape of
/// more than INT_MAX values counts as memory that cannot be had.
class KELVANE_EXPORT cDataCollection {
public:
    /// Room for `numItems` items. With `values` (numItems * itemSize
    /// doubles) they are copied in and held; without, the storage is zeroed
    /// and the collection holds 0 items.
    cDataCollection(int numItems, int itemSize, const double* values);
    cDataCollection(const cDataCollection& other);
    /// Exact reallocation and copy; keeps this descriptor when `other` has none.
    cDataCollection& operator=(const cDataCollection& other);
    virtual ~cDataCollection();

    /// Reshapes, reusing the storage when it holds enough values; the values
    /// are not initialised. Returns 0.
    virtual int resize(int numItems, int itemSize);
    /// `resize`, then every value becomes `value`.
    virtual int resizeAndFill(int numItems, int itemSize, double value);
    /// `resize`, then numItems * itemSize values are copied from `values`.
    virtual int resizeAndCopy(int numItems, int itemSize, const double* values);

    /// Copies shape and values through the virtual `resize`; keeps an equal
    /// descriptor, else takes a clone of `other`'s when it has one.
    int assign(const cDataCollection& other);
    /// Appends one item of `getItemSize()` values: 0, or 2 when memory runs
    /// out (the collection is then unchanged).
    int addItem(const double* values);
    /// Appends the item unless an item with exactly these values is held;
    /// `added` tells which. Returns the `addItem` status or 0.
    int addItemIfNew(const double* values, bool& added);

    const DescriptionStruct* getDescription() const { return m_description.get(); }
    /// Releases the current descriptor and keeps a clone of `description`
    /// (none for null).
    void setDescription(const DescriptionStruct* description);

    int getNumItems() const { return m_numItems; }
    int getItemSize() const { return m_itemSize; }
    int getCapacity() const { return m_capacity; }
    /// The whole block, item-major; null when no storage was ever needed.
    double* data() { return m_data.get(); }
    const double* data() const { return m_data.get(); }

    double* getItem(int itemNum)
    {
        checkItem(itemNum);
        return m_data.get() + offsetOf(itemNum);
    }
    const double* getItem(int itemNum) const
    {
        checkItem(itemNum);
        return m_data.get() + offsetOf(itemNum);
    }
    double getElement(int itemNum, int elementNumber) const
    {
        checkElement(itemNum, elementNumber);
        return m_data[offsetOf(itemNum) + elementNumber];
    }
    void setElement(int itemNum, int elementNumber, double value)
    {
        checkElement(itemNum, elementNumber);
        m_data[offsetOf(itemNum) + elementNumber] = value;
    }
    void copyItemTo(int itemNum, double* destination) const;
    void setItem(int itemNum, const double* values);
    void copyItem(int itemNum, const cDataCollection& fromDC, int fromItemNum);
    double& at(int position)
    {
        KV_CHECK(position < valueCount() && position >= 0,
            "(position < mNumItems*mItemSize) && (position >= 0)");
        return m_data[position];
    }
    double& at(int itemNum, int elementNumber)
    {
        checkElement(itemNum, elementNumber);
        return m_data[offsetOf(itemNum) + elementNumber];
    }
    /// The value at a flat position; only the upper bound is part of the
    /// documented check, a negative position fails it as well.
    double valueAt(int position) const
    {
        KV_CHECK(position < valueCount() && position >= 0, "position < mNumItems*mItemSize");
        return m_data[position];
    }

protected:
    int m_numItems = 0;
    int m_itemSize = 0;
    int m_capacity = 0;
    std::unique_ptr<double[]> m_data;
    std::unique_ptr<DescriptionStruct> m_description;

private:
    /// The fields as the storage rules shared with the integer collection see them.
    collectionstorage::Fields<double> fields();
    void checkItem(int itemNum) const
    {
        KV_CHECK(itemNum < m_numItems && itemNum >= 0, "(itemNum < mNumItems) && (itemNum >=0)");
    }
    void checkElement(int itemNum, int elementNumber) const
    {
        KV_CHECK(itemNum < m_numItems && itemNum >= 0 && elementNumber < m_itemSize
                && elementNumber >= 0,
            "(itemNum < mNumItems) && (itemNum >=0) && (elementNumber < mItemSize) && "
            "(elementNumber >= 0)");
    }
    long long valueCount() const { return static_cast<long long>(m_numItems) * m_itemSize; }
    long long offsetOf(int itemNum) const { return static_cast<long long>(itemNum) * m_itemSize; }
};

} // namespace kelvane
