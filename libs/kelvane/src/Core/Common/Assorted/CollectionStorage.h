#pragma once

// The storage rules the double and the integer collections share: how many
// values a shape needs, when a reshape keeps the block, and how the block
// grows when items are appended.

#include <kelvane/Core/Common/Assorted/Check.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace kelvane::collectionstorage {

/// The number of values of a shape, in 64 bits so that no product of two
/// counts overflows.
inline long long valueCount(int numItems, int itemSize)
{
    return static_cast<long long>(numItems) * itemSize;
}

/// Negative counts would let later appends write before the block.
inline void checkShape(int numItems, int itemSize)
{
    KV_CHECK(numItems >= 0 && itemSize >= 0, "(numItems >= 0) && (itemSize >= 0)");
}

/// An uninitialised block of `count` values, at least `minimum`. A count the
/// 32-bit positions of a collection cannot address is as unattainable as
/// memory that is not there.
template <class T> std::unique_ptr<T[]> allocate(long long count, long long minimum)
{
    count = std::max(count, minimum);
    if (count > INT_MAX)
        throw std::bad_alloc();
    return std::make_unique_for_overwrite<T[]>(static_cast<std::size_t>(count));
}

/// The fields of a collection, as the shared rules see them.
template <class T> struct Fields {
    int& numItems;
    int& itemSize;
    int& capacity;
    std::unique_ptr<T[]>& data;
};

/// A new collection's storage: room for `numItems` items holding a copy of
/// `values`, or, without values, zeroed and holding no item yet.
template <class T>
void reserve(Fields<T> fields, int numItems, int itemSize, const T* values, long long minimum)
{
    checkShape(numItems, itemSize);
    if (numItems > 0) {
        const long long count = valueCount(numItems, itemSize);
        fields.data = allocate<T>(count, minimum);
        if (values)
            std::copy_n(values, count, fields.data.get());
        else
            std::fill_n(fields.data.get(), std::max(count, minimum), T {});
    }
    fields.numItems = values ? numItems : 0;
    fields.itemSize = itemSize;
    fields.capacity = numItems;
}

/// Makes the collection an exact copy of a shape and its values, with a
/// block of just that size; unchanged when the allocation fails.
template <class T>
void copyExactly(Fields<T> fields, int numItems, int itemSize, const T* values, long long minimum)
{
    const long long count = valueCount(numItems, itemSize);
    auto block = allocate<T>(count, minimum);
    std::copy_n(values, count, block.get());
    fields.data = std::move(block);
    fields.numItems = numItems;
    fields.itemSize = itemSize;
    fields.capacity = numItems;
}

/// Reshapes: the same shape changes nothing; a block that holds enough
/// values is kept as it is, with the capacity counted in the new item size;
/// otherwise the block is replaced by an uninitialised one of exactly the
/// new shape (`minimum` values at least). When that allocation fails the
/// collection is left empty and `std::bad_alloc` propagates.
template <class T> void resize(Fields<T> fields, int numItems, int itemSize, long long minimum)
{
    checkShape(numItems, itemSize);
    if (numItems == fields.numItems && itemSize == fields.itemSize)
        return;
    if (valueCount(fields.capacity, fields.itemSize) >= valueCount(numItems, itemSize)) {
        fields.capacity = itemSize == 0
            ? 0
            : static_cast<int>(valueCount(fields.capacity, fields.itemSize) / itemSize);
    } else {
        fields.data.reset();
        fields.numItems = fields.itemSize = fields.capacity = 0;
        if (numItems > 0)
            fields.data = allocate<T>(valueCount(numItems, itemSize), minimum);
        fields.capacity = numItems;
    }
    fields.numItems = numItems;
    fields.itemSize = itemSize;
}

/// Appends one item, growing the block to twice the capacity (10 items when
/// there was none). Answers false, changing nothing, when memory runs out.
template <class T> bool append(Fields<T> fields, const T* values, long long minimum)
{
    const long long used = valueCount(fields.numItems, fields.itemSize);
    if (fields.capacity == 0 || fields.numItems == fields.capacity) {
        const long long grown = fields.capacity == 0 ? 10 : 2LL * fields.capacity;
        if (grown > INT_MAX)
            return false;
        std::unique_ptr<T[]> block;
        try {
            block = allocate<T>(valueCount(static_cast<int>(grown), fields.itemSize), minimum);
        } catch (const std::bad_alloc&) {
            return false;
        }
        std::copy_n(fields.data.get(), used, block.get());
        fields.data = std::move(block);
        fields.capacity = static_cast<int>(grown);
    }
    std::copy_n(values, fields.itemSize, fields.data.get() + used);
    ++fields.numItems;
    return true;
}

} // namespace kelvane::collectionstorage
