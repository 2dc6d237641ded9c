#include <kelvane/Core/Common/Assorted/DataCollectionInt.h>
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include <algorithm>
#include <climits>
#include <new>

namespace kelvane {

namespace {

/// The product of a count and a number of copies, refused as memory that
/// cannot be had when no 32-bit shape holds it.
int multipliedCount(int count, int copies)
{
    const long long product = static_cast<long long>(count) * copies;
    if (product > INT_MAX)
        throw std::bad_alloc();
    return static_cast<int>(product);
}

} // namespace

cMatrixDC cMatrixDC::transposed() const
{
    if (mNumItems == 1 || mItemSize == 1) {
        // A vector reads the same in either shape: only the shape swaps.
        cMatrixDC result(*this);
        result.resize(mItemSize, mNumItems);
        return result;
    }
    cMatrixDC result;
    result.assignTransposed(*this);
    return result;
}

void cMatrixDC::assignTransposed(const cMatrixDC& source)
{
    if (&source == this) {
        const cMatrixDC copy(source);
        assignTransposed(copy);
        return;
    }
    const int rows = source.mNumItems;
    const int columns = source.mItemSize;
    resize(columns, rows);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            mData[i + static_cast<long long>(j) * rows]
                = source.mData[j + static_cast<long long>(i) * columns];
}

cMatrixDC cMatrixDC::row(int i) const
{
    const double* values = getItem(i);
    cMatrixDC result;
    result.resizeAndCopy(1, mItemSize, values);
    result.setColorSpace(getDescription());
    return result;
}

cMatrixDC cMatrixDC::subMatrix(int firstRow, int lastRow, int firstColumn, int lastColumn) const
{
    const int rows = lastRow - firstRow + 1;
    const int columns = lastColumn - firstColumn + 1;
    if (rows > 0 && columns > 0) {
        // Both corners inside, so every element of the block is.
        index(firstRow, firstColumn);
        index(lastRow, lastColumn);
    }
    cMatrixDC result;
    result.resize(rows, columns);
    for (int r = 0; r < rows; ++r)
        std::copy_n(mData.get() + static_cast<long long>(firstRow + r) * mItemSize + firstColumn,
            columns, result.mData.get() + static_cast<long long>(r) * columns);
    if (firstColumn == 0 && lastColumn == mItemSize - 1)
        result.setColorSpace(getDescription());
    return result;
}

cMatrixDC cMatrixDC::firstThreeColumns() const
{
    return subMatrix(0, mNumItems - 1, 0, 2);
}

cMatrixDC cMatrixDC::appendColumns(const cMatrixDC& mat2) const
{
    KV_CHECK(numberOfRows() == mat2.numberOfRows(), "numberOfRows() == mat2.numberOfRows()");
    const int columns = mItemSize + mat2.mItemSize;
    cMatrixDC result;
    result.resize(mNumItems, columns);
    for (int r = 0; r < mNumItems; ++r) {
        double* out = result.mData.get() + static_cast<long long>(r) * columns;
        out = std::copy_n(mData.get() + static_cast<long long>(r) * mItemSize, mItemSize, out);
        std::copy_n(
            mat2.mData.get() + static_cast<long long>(r) * mat2.mItemSize, mat2.mItemSize, out);
    }
    return result;
}

cMatrixDC cMatrixDC::tile(int rowCopies, int columnCopies) const
{
    const int columns = multipliedCount(mItemSize, columnCopies);
    cMatrixDC result;
    result.resize(multipliedCount(mNumItems, rowCopies), columns);
    for (int p = 0; p < rowCopies; ++p)
        for (int r = 0; r < mNumItems; ++r) {
            const double* source = mData.get() + static_cast<long long>(r) * mItemSize;
            double* out
                = result.mData.get() + (static_cast<long long>(p) * mNumItems + r) * columns;
            for (int q = 0; q < columnCopies; ++q)
                out = std::copy_n(source, mItemSize, out);
        }
    return result;
}

cMatrixDC cMatrixDC::reorderRows(const cDataCollectionInt& indices) const
{
    cMatrixDC result;
    result.resize(mNumItems, mItemSize);
    auto sourceRows
        = std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(std::max(mNumItems, 1)));
    for (int i = 0; i < mNumItems; ++i) {
        sourceRows[i] = indices.getValue(i);
        std::copy_n(getItem(sourceRows[i]), mItemSize,
            result.mData.get() + static_cast<long long>(i) * mItemSize);
    }
    result.mRowIndex = std::move(sourceRows);
    result.setColorSpace(getDescription());
    return result;
}

} // namespace kelvane
