/*
 * Exercises cMatrixLC, which starts out as 3 x 3, through inversion, LU factorisation, assignment,
 * resizing and its argument checks. squareOf fills a matrix and entriesOf reads it back row after
 * row. Numerical failure is seen as a returned status, while a wrong index, shape or call order is
 * seen as the text of a failed check. The work arrays behind rowIndex and rowScale exist once
 * luDecompose has run, and the tests follow them through copies and resizes.
 */
#include "CheckCapture.h"

#include <kelvane/Core/Common/LinearCal/matrixlc.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace kelvane {
namespace {

using test::failedCheckOf;

// Relies on the default 3 x 3 size and takes nine values: value 5 goes to row 5 / 3 = 1, column 5
// % 3 = 2. A tenth would land in row 3, which setElement refuses.
cMatrixLC squareOf(std::initializer_list<double> values)
{
    cMatrixLC m;
    int p = 0;
    for (const double v : values) {
        m.setElement(p / 3, p % 3, v);
        ++p;
    }
    return m;
}

std::vector<double> entriesOf(const cMatrixLC& m)
{
    std::vector<double> values;
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.columns(); ++c)
            values.push_back(m.element(r, c));
    return values;
}

TEST(MatrixLC, DefaultIsThreeByThree)
{
    const cMatrixLC m;
    EXPECT_EQ(m.rows(), 3);
    EXPECT_EQ(m.columns(), 3);
    EXPECT_EQ(m.rowIndex(), nullptr);
    EXPECT_EQ(m.rowScale(), nullptr);
}

TEST(MatrixLC, Invert)
{
    cMatrixLC identity = squareOf({ 1, 0, 0, 0, 1, 0, 0, 0, 1 });
    EXPECT_EQ(identity.invert(), 0);
    EXPECT_EQ(entriesOf(identity), (std::vector<double> { 1, 0, 0, 0, 1, 0, 0, 0, 1 }));

    // A cone-response matrix of chromatic adaptation and its published inverse.
    cMatrixLC bradford
        = squareOf({ 0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296 });
    // invert works in place, so bradford holds the inverse from here on.
    ASSERT_EQ(bradford.invert(), 0);
    const std::vector<double> inverse = { 0.9869929, -0.1470543, 0.1599627, 0.4323053, 0.5183603,
        0.0492912, -0.0085287, 0.0400428, 0.9684867 };
    // The expected values have seven decimals, and 5e-8 is half a unit of the last one.
    for (int p = 0; p < 9; ++p)
        EXPECT_NEAR(entriesOf(bradford)[p], inverse[p], 5e-8) << p;

    cMatrixLC zeroRow = squareOf({ 1, 2, 3, 0, 0, 0, 4, 5, 6 });
    EXPECT_EQ(zeroRow.invert(), 70);
    // No row is zero here; the matrix is singular because the second row is twice the first. The
    // status is the same as for a zero row.
    cMatrixLC dependent = squareOf({ 1, 2, 3, 2, 4, 6, 1, 0, 1 });
    EXPECT_EQ(dependent.invert(), 70);
}

TEST(MatrixLC, AssignmentCopiesTheFactorisation)
{
    cMatrixLC m = squareOf({ 0, 2, 1, 4, 1, 0, 1, 1, 5 });
    double parity = 0;
    ASSERT_EQ(m.luDecompose(parity), 0);
    cMatrixLC copy;
    copy = m;
    ASSERT_NE(copy.rowIndex(), nullptr);
    ASSERT_NE(copy.rowScale(), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.rowIndex()[i], m.rowIndex()[i]);
        EXPECT_EQ(copy.rowScale()[i], m.rowScale()[i]);
    }
    EXPECT_EQ(entriesOf(copy), entriesOf(m));
}

TEST(MatrixLC, ResizeKeepsWhatStillFits)
{
    cMatrixLC m = squareOf({ 0, 2, 1, 4, 1, 0, 1, 1, 5 });
    double parity = 0;
    ASSERT_EQ(m.luDecompose(parity), 0);
    // Shrinking keeps the very same array, hence the comparison of addresses. Growing to 4 x 4
    // drops both arrays, as three entries no longer suffice. cMatrixDC differs: it drops them on a
    // resize to the same size too.
    const int* pivots = m.rowIndex();
    EXPECT_EQ(m.resize(2, 2), 0);
    EXPECT_EQ(m.rowIndex(), pivots);
    EXPECT_NE(m.rowScale(), nullptr);
    EXPECT_EQ(m.resize(4, 4), 0);
    EXPECT_EQ(m.rowIndex(), nullptr);
    EXPECT_EQ(m.rowScale(), nullptr);
    EXPECT_EQ(m.rows(), 4);
    m.setElement(3, 3, 1.5);
    EXPECT_EQ(m.element(3, 3), 1.5);
}

TEST(MatrixLC, Checks)
{
    cMatrixLC m;
    const struct {
        int r, c;
        const char* text;
    } indexCases[] = {
        { -1, 0, "r >= 0" },
        { 3, 0, "r < mRow" },
        { 0, -1, "c >= 0" },
        { 0, 3, "c < mColumn" },
    };
    for (const auto& c : indexCases)
        EXPECT_EQ(failedCheckOf([&] { m.index(c.r, c.c); }), c.text) << c.r << ", " << c.c;
    EXPECT_EQ(failedCheckOf([&] { m.setElement(3, 0, 1); }), "row < mRow");
    // A negative row is reported with the upper-limit text, whereas index has a separate check for
    // it.
    EXPECT_EQ(failedCheckOf([&] { m.setElement(-1, 0, 1); }), "row < mRow");
    EXPECT_EQ(failedCheckOf([&] { m.setElement(0, 3, 1); }), "column < mColumn");
    EXPECT_EQ(failedCheckOf([&] { m.resize(-1, 2); }), "(rows >= 0) && (columns >= 0)");
    // Nothing has been factored yet, and this is noticed before the null argument matters.
    EXPECT_EQ(failedCheckOf([&] { m.luSolve(nullptr); }), "mRowIndex");
    // Changes the shape of the shared matrix, so it has to follow the checks that count on three
    // rows and columns.
    ASSERT_EQ(m.resize(2, 3), 0);
    EXPECT_EQ(failedCheckOf([&] { m.invert(); }), "mRow == mColumn");
}

} // namespace
} // namespace kelvane
