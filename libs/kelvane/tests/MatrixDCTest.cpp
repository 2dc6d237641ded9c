/*
 * Runs cMatrixDC on matrices small enough to work out by hand and compares the elements exactly,
 * row after row. Matrices come from matrixOf and are read back through valuesOf, while
 * failedCheckOf turns a refused call into the text of its failed check. Beside the numbers, the
 * tests watch two things a matrix can carry along: the colour space set by setColorSpace, seen as
 * a description that is null or not, and the work arrays behind rowIndex and rowScale. Whether a
 * result keeps them depends on the operation, so several tests attach a Lab space first and then
 * look for it.
 */
#include "CheckCapture.h"
#include "MatrixSupport.h"

#include <kelvane/Core/Common/Assorted/DataCollectionInt.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kelvane {
namespace {

using test::failedCheckOf;
using test::matrixOf;
using test::valuesOf;

// Ordered comparisons with NaN are false, which the maxima test depends on. A NaN result has to be
// tested with std::isnan, because EXPECT_EQ fails even on two NaNs.
const double quietNaN = std::numeric_limits<double>::quiet_NaN();

// ASSERT macros need a function returning void, so a failed setType is reported with EXPECT: it
// fails the calling test, which still goes on with the struct.
ColorSpaceStruct labSpace()
{
    ColorSpaceStruct lab;
    EXPECT_TRUE(lab.setType(kSpaceLab));
    return lab;
}

// Reads getNumItems() consecutive ints, which fits collections with one int per item, such as
// those built here with an item size of 1.
std::vector<int> indicesOf(const cDataCollectionInt& indices)
{
    return std::vector<int>(indices.data(), indices.data() + indices.getNumItems());
}

TEST(MatrixDC, DefaultIsEmpty)
{
    const cMatrixDC m;
    EXPECT_EQ(m.numberOfRows(), 0);
    EXPECT_EQ(m.numberOfColumns(), 0);
    EXPECT_EQ(m.data(), nullptr);
    EXPECT_EQ(m.getDescription(), nullptr);
    EXPECT_EQ(m.rowIndex(), nullptr);
    EXPECT_EQ(m.rowScale(), nullptr);
}

TEST(MatrixDC, Generators)
{
    cMatrixDC m;
    // Both ends are included, so five points from 0 to 1 lie 1 / (5 - 1) = 0.25 apart, a step that
    // doubles hold exactly.
    m.linspace(0, 1, 5);
    EXPECT_EQ(m.numberOfColumns(), 1);
    EXPECT_EQ(valuesOf(m), (std::vector<double> { 0, 0.25, 0.5, 0.75, 1 }));
    // One point leaves no interval to divide the range by, and the element comes out as NaN, not
    // as the start value. Zero points give no rows but still one column.
    m.linspace(0, 1, 1);
    ASSERT_EQ(m.numberOfRows(), 1);
    EXPECT_TRUE(std::isnan(m.getElement(0, 0)));
    m.linspace(0, 1, 0);
    EXPECT_EQ(m.numberOfRows(), 0);
    EXPECT_EQ(m.numberOfColumns(), 1);

    m.identity(3);
    EXPECT_EQ(valuesOf(m), (std::vector<double> { 1, 0, 0, 0, 1, 0, 0, 0, 1 }));
    m.ones(2, 3);
    EXPECT_EQ(valuesOf(m), std::vector<double>(6, 1.0));
}

TEST(MatrixDC, IndexChecksRowsThenColumns)
{
    const cMatrixDC m = matrixOf(2, 3, { 1, 2, 3, 4, 5, 6 });
    EXPECT_EQ(m.index(1, 2), 5);
    // The order of the checks decides which text a doubly wrong pair reports: (2, -1) breaks the
    // upper row limit and the lower column limit, and the row is named.
    const struct {
        int r, c;
        const char* text;
    } cases[] = {
        { -1, -1, "r >= 0" },
        { 2, -1, "r < mNumItems" },
        { 0, -1, "c >= 0" },
        { 0, 3, "c < mItemSize" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(failedCheckOf([&] { m.index(c.r, c.c); }), c.text) << c.r << ", " << c.c;
}

TEST(MatrixDC, WorkArraysTravelWithCopiesAndDropOnEveryResize)
{
    // The zero in the top left corner can't serve as a pivot, so the decomposition has to exchange
    // rows.
    cMatrixDC lu = matrixOf(3, 3, { 0, 2, 1, 4, 1, 0, 1, 1, 5 });
    double parity = 0;
    ASSERT_EQ(lu.luDecompose(parity), 0);
    ASSERT_NE(lu.rowIndex(), nullptr);

    const cMatrixDC copy(lu);
    // Starts as 1 x 1 without a factorisation, so the assignment has to replace the size as well
    // as the work arrays.
    cMatrixDC assigned = matrixOf(1, 1, { 7 });
    assigned = lu;
    const cMatrixDC* const copies[] = { &copy, &assigned };
    for (const cMatrixDC* m : copies) {
        ASSERT_NE(m->rowIndex(), nullptr);
        ASSERT_NE(m->rowScale(), nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m->rowIndex()[i], lu.rowIndex()[i]);
            EXPECT_EQ(m->rowScale()[i], lu.rowScale()[i]);
        }
    }

    // Resizing to the size the matrix already has still drops both arrays, while the nine factors
    // stay in place. The copy made earlier keeps its own arrays.
    const std::vector<double> factors = valuesOf(lu);
    lu.resize(3, 3);
    EXPECT_EQ(lu.rowIndex(), nullptr);
    EXPECT_EQ(lu.rowScale(), nullptr);
    EXPECT_EQ(valuesOf(lu), factors);
    EXPECT_NE(copy.rowIndex(), nullptr);

    cMatrixDC filled(copy);
    filled.resizeAndFill(3, 3, 0.0);
    EXPECT_EQ(filled.rowIndex(), nullptr);
    cMatrixDC copied(copy);
    copied.resizeAndCopy(1, 2, factors.data());
    EXPECT_EQ(copied.rowScale(), nullptr);
}

TEST(MatrixDC, SetColorSpaceKeepsAnEqualOne)
{
    const ColorSpaceStruct lab = labSpace();
    cMatrixDC m = matrixOf(1, 3, { 50, 0, 0 });
    m.setColorSpace(&lab);
    const DescriptionStruct* held = m.getDescription();
    ASSERT_NE(held, nullptr);
    // Equal content at another address: the held description must keep its address, so a pointer
    // taken from getDescription() stays usable across such a call. Passing null removes the
    // description.
    const ColorSpaceStruct sameLab = labSpace();
    m.setColorSpace(&sameLab);
    EXPECT_EQ(m.getDescription(), held);
    m.setColorSpace(nullptr);
    EXPECT_EQ(m.getDescription(), nullptr);
}

TEST(MatrixDC, ElementwiseOperators)
{
    const ColorSpaceStruct lab = labSpace();
    cMatrixDC a = matrixOf(2, 2, { 1, 2, 3, 4 });
    a.setColorSpace(&lab);
    const cMatrixDC b = matrixOf(2, 2, { 10, 20, 30, 40 });

    const cMatrixDC sum = a + b;
    EXPECT_EQ(valuesOf(sum), (std::vector<double> { 11, 22, 33, 44 }));
    EXPECT_NE(sum.getDescription(), nullptr); // starts as a copy of the left operand
    EXPECT_EQ(valuesOf(b - a), (std::vector<double> { 9, 18, 27, 36 }));
    EXPECT_EQ(valuesOf(a.elementProduct(b)), (std::vector<double> { 10, 40, 90, 160 }));

    // The steps build on each other: adding and then subtracting a gives b back, and multiplying
    // by a and then dividing by b leaves a. Small integers keep these round trips exact.
    cMatrixDC c = b;
    EXPECT_TRUE(c += a);
    EXPECT_EQ(valuesOf(c), (std::vector<double> { 11, 22, 33, 44 }));
    EXPECT_TRUE(c -= a);
    EXPECT_EQ(valuesOf(c), valuesOf(b));
    EXPECT_TRUE(c.elementMultiply(a));
    EXPECT_EQ(valuesOf(c), (std::vector<double> { 10, 40, 90, 160 }));
    c.elementDivide(b);
    EXPECT_EQ(valuesOf(c), valuesOf(a));
    // At this point c equals a, so the powers are 1^0 = 1, 2^2 = 4, 3^0.5 and 4^-1 = 0.25.
    c.elementRaise(matrixOf(2, 2, { 0, 2, 0.5, -1 }));
    EXPECT_EQ(valuesOf(c), (std::vector<double> { 1, 4, std::sqrt(3.0), 0.25 }));

    EXPECT_EQ(a.sum(), 10);
    EXPECT_EQ(valuesOf(a.rowSums()), (std::vector<double> { 3, 7 }));
}

TEST(MatrixDC, ProductAndVectorProduct)
{
    const ColorSpaceStruct lab = labSpace();
    cMatrixDC a = matrixOf(2, 3, { 1, 2, 3, 4, 5, 6 });
    a.setColorSpace(&lab);
    // The first row gives 1*1 + 2*0 + 3*1 = 4 and 1*0 + 2*1 + 3*1 = 5. Unlike a sum, the product
    // doesn't take over the left operand's colour space.
    const cMatrixDC product = a * matrixOf(3, 2, { 1, 0, 0, 1, 1, 1 });
    EXPECT_EQ(product.numberOfRows(), 2);
    EXPECT_EQ(valuesOf(product), (std::vector<double> { 4, 5, 10, 11 }));
    EXPECT_EQ(product.getDescription(), nullptr);

    // Every second value of the array is a column's weight.
    const double values[] = { 1, -7, 10, -7, 100 };
    cMatrixDC v;
    // With stride 2 the weights are values[0], values[2] and values[4], so the first row becomes
    // 1*1 + 2*10 + 3*100 = 321. A wrong stride would mix in a -7. The last weight sits at index 4,
    // so five values are enough.
    EXPECT_EQ(v.multiplyVector(a, values, 2), 0);
    EXPECT_EQ(valuesOf(v), (std::vector<double> { 321, 654 }));
}

// The operations that loop over this matrix must refuse another shape
// before reading the other one; AddressSanitizer would see a read past it.
TEST(MatrixDC, MismatchedShapesAreRefusedBeforeAnythingIsRead)
{
    const std::vector<double> original = { 1, 2, 3, 4, 5, 6 };
    cMatrixDC big = matrixOf(2, 3, { 1, 2, 3, 4, 5, 6 });
    const cMatrixDC small = matrixOf(1, 2, { 10, 20 });

    {
        // While the capture is alive, a failed check is recorded and the call still reaches its
        // return value, so both the false result and the report can be examined.
        test::CheckCapture capture;
        EXPECT_FALSE(big += small);
        EXPECT_EQ(
            test::CheckCapture::reports(), std::vector<std::string> { "sameSize(inmatrix1)" });
        EXPECT_EQ(valuesOf(big), original);
    }

    // The products compare the inner dimension: big * small meets 3 columns with 1 row, and big *
    // big meets 3 columns with 2 rows. appendColumns compares row counts, here 2 against 1.
    const struct {
        const char* name;
        std::function<void()> operation;
        const char* text;
    } cases[] = {
        { "-=", [&] { big -= small; }, "sameSize(inmatrix1)" },
        { "elementMultiply", [&] { big.elementMultiply(small); }, "sameSize(inmatrix1)" },
        { "elementDivide", [&] { big.elementDivide(small); }, "sameSize(inmatrix1)" },
        { "elementRaise", [&] { big.elementRaise(small); }, "sameSize(inmatrix1)" },
        { "+", [&] { (void)(big + small); }, "sameSize(inmatrix1)" },
        { "-", [&] { (void)(big - small); }, "sameSize(inmatrix1)" },
        { "elementProduct", [&] { (void)big.elementProduct(small); }, "sameSize(inmatrix1)" },
        { "* inner dimension", [&] { (void)(big * small); },
            "mItemSize == inmatrix1.numberOfRows()" },
        { "* square", [&] { (void)(big * big); }, "mItemSize == inmatrix1.numberOfRows()" },
        { "appendColumns", [&] { (void)big.appendColumns(small); },
            "numberOfRows() == mat2.numberOfRows()" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failedCheckOf(c.operation), c.text) << c.name;
        // A refused call must leave big unchanged, even in the forms that write into it; the cases
        // share this one matrix.
        EXPECT_EQ(valuesOf(big), original) << c.name;
    }
}

TEST(MatrixDC, TransposedVectorKeepsOrderAndColorSpace)
{
    const ColorSpaceStruct lab = labSpace();
    cMatrixDC row = matrixOf(1, 5, { 1, 2, 3, 4, 5 });
    row.setColorSpace(&lab);
    // Transposing a vector leaves its storage order alone, and the colour space survives although
    // the column count goes from 5 to 1. The 2 x 3 matrix below loses it.
    const cMatrixDC column = row.transposed();
    EXPECT_EQ(column.numberOfRows(), 5);
    EXPECT_EQ(column.numberOfColumns(), 1);
    EXPECT_EQ(valuesOf(column), valuesOf(row));
    EXPECT_NE(column.getDescription(), nullptr);

    cMatrixDC general = matrixOf(2, 3, { 1, 2, 3, 4, 5, 6 });
    general.setColorSpace(&lab);
    const cMatrixDC t = general.transposed();
    EXPECT_EQ(t.numberOfRows(), 3);
    EXPECT_EQ(valuesOf(t), (std::vector<double> { 1, 4, 2, 5, 3, 6 }));
    EXPECT_EQ(t.getDescription(), nullptr);

    // Source and target are the same object, so writing straight across would fail: storing 4 as
    // the second element would destroy the 2 that is still to be moved. The target also keeps its
    // own colour space here, unlike the result of transposed().
    general.assignTransposed(general);
    EXPECT_EQ(valuesOf(general), valuesOf(t));
    EXPECT_NE(general.getDescription(), nullptr);
}

TEST(MatrixDC, SubMatricesRowsAndConcatenation)
{
    const ColorSpaceStruct lab = labSpace();
    cMatrixDC m = matrixOf(3, 4, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 });
    m.setColorSpace(&lab);

    // The bounds are first row, last row, first column and last column, both ends included. The
    // full range keeps the colour space.
    const cMatrixDC full = m.subMatrix(0, 2, 0, 3);
    EXPECT_EQ(valuesOf(full), valuesOf(m));
    EXPECT_NE(full.getDescription(), nullptr);
    const cMatrixDC inner = m.subMatrix(1, 2, 1, 2);
    EXPECT_EQ(valuesOf(inner), (std::vector<double> { 6, 7, 10, 11 }));
    // Leaving out the first column drops the colour space, even though three columns remain.
    EXPECT_EQ(m.subMatrix(0, 2, 1, 3).getDescription(), nullptr);
    EXPECT_EQ(
        valuesOf(m.firstThreeColumns()), (std::vector<double> { 1, 2, 3, 5, 6, 7, 9, 10, 11 }));
    EXPECT_EQ(failedCheckOf([&] { (void)m.subMatrix(1, 3, 0, 1); }), "r < mNumItems");

    const cMatrixDC second = m.row(1);
    EXPECT_EQ(valuesOf(second), (std::vector<double> { 5, 6, 7, 8 }));
    EXPECT_NE(second.getDescription(), nullptr);
    EXPECT_EQ(failedCheckOf([&] { (void)m.row(3); }), "(itemNum < mNumItems) && (itemNum >=0)");

    const cMatrixDC wide = m.appendColumns(matrixOf(3, 1, { -1, -2, -3 }));
    EXPECT_EQ(wide.numberOfColumns(), 5);
    EXPECT_EQ(valuesOf(wide.row(2)), (std::vector<double> { 9, 10, 11, 12, -3 }));
    EXPECT_EQ(wide.getDescription(), nullptr);

    // Two copies down and three across turn 1 x 2 into 2 x 6.
    const cMatrixDC tiled = matrixOf(1, 2, { 1, 2 }).tile(2, 3);
    EXPECT_EQ(tiled.numberOfRows(), 2);
    EXPECT_EQ(valuesOf(tiled), (std::vector<double> { 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2 }));
}

TEST(MatrixDC, ReorderRowsRecordsTheSourceRows)
{
    const ColorSpaceStruct lab = labSpace();
    cMatrixDC m = matrixOf(3, 2, { 1, 1, 2, 2, 3, 3 });
    m.setColorSpace(&lab);
    // Entry i names the source row of result row i, so result row 0 is row 2 of m, { 3, 3 }. The
    // result holds this list in rowIndex, which luDecompose fills too, so a non-null rowIndex
    // alone doesn't prove a factorisation.
    const int order[] = { 2, 0, 1 };
    const cDataCollectionInt indices(3, 1, order);
    const cMatrixDC r = m.reorderRows(indices);
    EXPECT_EQ(valuesOf(r), (std::vector<double> { 3, 3, 1, 1, 2, 2 }));
    ASSERT_NE(r.rowIndex(), nullptr);
    EXPECT_EQ(std::vector<int>(r.rowIndex(), r.rowIndex() + 3), (std::vector<int> { 2, 0, 1 }));
    EXPECT_NE(r.getDescription(), nullptr);

    const int outside[] = { 0, 3, 1 };
    EXPECT_EQ(failedCheckOf([&] { (void)m.reorderRows(cDataCollectionInt(3, 1, outside)); }),
        "(itemNum < mNumItems) && (itemNum >=0)");
}

TEST(MatrixDC, SortRows)
{
    const ColorSpaceStruct lab = labSpace();
    cMatrixDC m = matrixOf(3, 2, { 1, 9, 0, 5, 1, 2 });
    m.setColorSpace(&lab);
    // The rows of m are (1, 9), (0, 5) and (1, 2). Ascending from the first column, row 1 leads
    // with 0 and the tie between the two 1s is settled by 2 before 9, giving 1, 2, 0. From the
    // last column, the keys 2, 5, 9 give 2, 1, 0.
    const struct {
        bool fromLast, descending;
        std::vector<double> rows;
        std::vector<int> indices;
    } cases[] = {
        { false, false, { 0, 5, 1, 2, 1, 9 }, { 1, 2, 0 } },
        { false, true, { 1, 9, 1, 2, 0, 5 }, { 0, 2, 1 } },
        { true, false, { 1, 2, 0, 5, 1, 9 }, { 2, 1, 0 } },
    };
    for (const auto& c : cases) {
        cMatrixDC sorted;
        // Starts empty, so sortRows has to size the list itself.
        cDataCollectionInt indices(0, 1, nullptr);
        m.sortRows(sorted, c.fromLast, indices, c.descending);
        EXPECT_EQ(valuesOf(sorted), c.rows) << c.fromLast << c.descending;
        EXPECT_EQ(indicesOf(indices), c.indices) << c.fromLast << c.descending;
        EXPECT_NE(sorted.getDescription(), nullptr);
        // The permutation goes to the caller's collection and, unlike with reorderRows, not into
        // the result.
        EXPECT_EQ(sorted.rowIndex(), nullptr);
    }

    // Ties on the first key fall to the second, down to the last key.
    const cMatrixDC ties = matrixOf(5, 3, { 2, 1, 1, 1, 2, 2, 2, 1, 0, 1, 2, 1, 0, 9, 9 });
    cMatrixDC sorted;
    cDataCollectionInt indices(0, 1, nullptr);
    ties.sortRows(sorted, false, indices, false);
    EXPECT_EQ(
        valuesOf(sorted), (std::vector<double> { 0, 9, 9, 1, 2, 1, 1, 2, 2, 2, 1, 0, 2, 1, 1 }));
    // Rows 1 and 3 both begin with 1, 2 and differ in the last column, 2 against 1, so row 3 comes
    // first. Row 2 precedes row 0 for the same reason.
    EXPECT_EQ(indicesOf(indices), (std::vector<int> { 4, 3, 1, 2, 0 }));

    // One row is copied and the indices stay as they were.
    const int before[] = { 7, 8 };
    cDataCollectionInt untouched(2, 1, before);
    matrixOf(1, 2, { 3, 4 }).sortRows(sorted, false, untouched, false);
    EXPECT_EQ(valuesOf(sorted), (std::vector<double> { 3, 4 }));
    EXPECT_EQ(indicesOf(untouched), (std::vector<int> { 7, 8 }));
}

TEST(MatrixDC, MaximaFollowTheNotGreaterRule)
{
    // The results fit a running maximum that is replaced whenever it is not greater than the next
    // value: 1 > NaN is false, so NaN takes over, and NaN > 0 is false, so 0 replaces it. The 1 is
    // lost although it is the largest number. With nothing after the NaN, as two lines below, NaN
    // remains.
    const cMatrixDC column = matrixOf(3, 1, { 1, quietNaN, 0 });
    EXPECT_EQ(valuesOf(column.columnMaxima()), std::vector<double> { 0 });
    EXPECT_EQ(column.maxValue(), 0);
    EXPECT_TRUE(std::isnan(matrixOf(2, 1, { 1, quietNaN }).maxValue()));

    // The third column holds negative values alone, so a maximum that started from zero would show
    // up here.
    const cMatrixDC m = matrixOf(2, 3, { 1, 8, -3, 4, 2, -5 });
    EXPECT_EQ(valuesOf(m.columnMaxima()), (std::vector<double> { 4, 8, -3 }));
    EXPECT_EQ(m.maxValue(), 8);
    EXPECT_EQ(matrixOf(1, 1, { -2 }).maxValue(), -2);
}

} // namespace
} // namespace kelvane
