/*
 * Builds new matrices from an existing one by transposing, cutting, joining, repeating or
 * reordering its rows and columns. Values lie row after row in one array, so element (r, c) sits
 * at r * columns + c, and these offsets are computed in 64 bits. The description is carried over
 * as colour space by row, by reorderRows and by a subMatrix that keeps every column.
 */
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
    // Widening before the multiplication keeps the product exact: 70000 * 40000 gives 2800000000,
    // which exceeds INT_MAX and is refused instead of wrapping.
    const long long product = static_cast<long long>(count) * copies;
    if (product > INT_MAX)
        throw std::bad_alloc();
    return static_cast<int>(product);
}

} // namespace

cMatrixDC cMatrixDC::transposed() const
{
    if (m_numItems == 1 || m_itemSize == 1) {
        // A vector reads the same in either shape: only the shape swaps.
        cMatrixDC result(*this);
        // Relies on resize leaving the stored values alone when the element count stays the same.
        result.resize(m_itemSize, m_numItems);
        return result;
    }
    cMatrixDC result;
    result.assignTransposed(*this);
    return result;
}

void cMatrixDC::assignTransposed(const cMatrixDC& source)
{
    // Resizing and writing in place would destroy values still to be read, so a matrix assigned
    // from itself works from a copy.
    if (&source == this) {
        const cMatrixDC copy(source);
        assignTransposed(copy);
        return;
    }
    const int rows = source.m_numItems;
    const int columns = source.m_itemSize;
    resize(columns, rows);
    // In a 2 x 3 source, element (0, 2) moves from offset 2 to offset 0 + 2 * 2 = 4.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            m_data[i + static_cast<long long>(j) * rows]
                = source.m_data[j + static_cast<long long>(i) * columns];
}

cMatrixDC cMatrixDC::row(int i) const
{
    const double* values = getItem(i);
    cMatrixDC result;
    result.resizeAndCopy(1, m_itemSize, values);
    result.setColorSpace(getDescription());
    return result;
}

cMatrixDC cMatrixDC::subMatrix(int firstRow, int lastRow, int firstColumn, int lastColumn) const
{
    const int rows = lastRow - firstRow + 1;
    const int columns = lastColumn - firstColumn + 1;
    // The limits are inclusive, and an empty block has no corners to check. The offsets that index
    // returns are not used.
    if (rows > 0 && columns > 0) {
        // Both corners inside, so every element of the block is.
        index(firstRow, firstColumn);
        index(lastRow, lastColumn);
    }
    cMatrixDC result;
    result.resize(rows, columns);
    for (int r = 0; r < rows; ++r)
        std::copy_n(m_data.get() + static_cast<long long>(firstRow + r) * m_itemSize + firstColumn,
            columns, result.m_data.get() + static_cast<long long>(r) * columns);
    if (firstColumn == 0 && lastColumn == m_itemSize - 1)
        result.setColorSpace(getDescription());
    return result;
}

cMatrixDC cMatrixDC::firstThreeColumns() const
{
    // With no rows the last row is -1, which makes the block empty; otherwise column 2 must exist.
    return subMatrix(0, m_numItems - 1, 0, 2);
}

cMatrixDC cMatrixDC::appendColumns(const cMatrixDC& mat2) const
{
    // The loop reads one row of mat2 for each row of this matrix, so the counts must agree.
    KV_CHECK(numberOfRows() == mat2.numberOfRows(), "numberOfRows() == mat2.numberOfRows()");
    const int columns = m_itemSize + mat2.m_itemSize;
    cMatrixDC result;
    result.resize(m_numItems, columns);
    for (int r = 0; r < m_numItems; ++r) {
        double* out = result.m_data.get() + static_cast<long long>(r) * columns;
        // copy_n returns the end of what it wrote, which is where the row of mat2 begins.
        out = std::copy_n(m_data.get() + static_cast<long long>(r) * m_itemSize, m_itemSize, out);
        std::copy_n(
            mat2.m_data.get() + static_cast<long long>(r) * mat2.m_itemSize, mat2.m_itemSize, out);
    }
    return result;
}

cMatrixDC cMatrixDC::tile(int rowCopies, int columnCopies) const
{
    const int columns = multipliedCount(m_itemSize, columnCopies);
    cMatrixDC result;
    result.resize(multipliedCount(m_numItems, rowCopies), columns);
    for (int p = 0; p < rowCopies; ++p)
        for (int r = 0; r < m_numItems; ++r) {
            const double* source = m_data.get() + static_cast<long long>(r) * m_itemSize;
            // With 2 source rows, row 1 of copy p = 1 lands in result row 1 * 2 + 1 = 3.
            double* out
                = result.m_data.get() + (static_cast<long long>(p) * m_numItems + r) * columns;
            for (int q = 0; q < columnCopies; ++q)
                out = std::copy_n(source, m_itemSize, out);
        }
    return result;
}

// Row i of the result is source row indices[i], so a row may appear twice or not at all. The
// indices need an entry for each row.
cMatrixDC cMatrixDC::reorderRows(const cDataCollectionInt& indices) const
{
    cMatrixDC result;
    result.resize(m_numItems, m_itemSize);
    auto sourceRows
        = std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(std::max(m_numItems, 1)));
    for (int i = 0; i < m_numItems; ++i) {
        sourceRows[i] = indices.getValue(i);
        std::copy_n(getItem(sourceRows[i]), m_itemSize,
            result.m_data.get() + static_cast<long long>(i) * m_itemSize);
    }
    // The result takes ownership of the source row numbers, which tell where each of its rows came
    // from.
    result.m_rowIndex = std::move(sourceRows);
    result.setColorSpace(getDescription());
    return result;
}

} // namespace kelvane
