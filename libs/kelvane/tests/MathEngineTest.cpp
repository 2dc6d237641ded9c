/*
 * Checks the matrix engine and the LU code of cMatrixDC on small matrices whose results can be
 * worked out by hand. The signs of success differ: invert answers false, solve and the products
 * answer true, and luDecompose answers 0. Wrong shapes and positions do not come back as a value
 * but as a failed check, whose text failedCheckOf returns for comparison. Some operations size
 * their output and others need it large enough beforehand, so it matters how an output matrix is
 * prepared.
 */
#include "CheckCapture.h"
#include "MatrixSupport.h"

#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/LinearCal/MathEngine.h>
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelvane {
namespace {

using test::failedCheckOf;
using test::matrixOf;
using test::valuesOf;

using test::engine;

// The shapes are compared first because the loop reads both arrays by position. A failed ASSERT
// leaves only this helper; the calling test goes on.
void expectNear(const cMatrixDC& actual, const cMatrixDC& expected, double tolerance)
{
    ASSERT_EQ(actual.numberOfRows(), expected.numberOfRows());
    ASSERT_EQ(actual.numberOfColumns(), expected.numberOfColumns());
    for (int p = 0; p < actual.numberOfRows() * actual.numberOfColumns(); ++p)
        EXPECT_NEAR(actual.data()[p], expected.data()[p], tolerance) << "position " << p;
}

TEST(MathEngine, InvertAnswersFalseOnSuccess)
{
    cMatrixDC swap = matrixOf(2, 2, { 0, 1, 1, 0 });
    EXPECT_FALSE(engine.invert(swap)); // through a row exchange
    EXPECT_EQ(valuesOf(swap), (std::vector<double> { 0, 1, 1, 0 }));
    EXPECT_EQ(swap.rowIndex(), nullptr); // the inverse is new data

    cMatrixDC m = matrixOf(3, 3, { 2, -1, 0, -1, 2, -1, 0, -1, 2 });
    // invert overwrites its argument, so the product with the inverse needs this copy.
    const cMatrixDC original = m;
    ASSERT_FALSE(engine.invert(m));
    // The determinant is 4, so the inverse is { 3, 2, 1, 2, 4, 2, 1, 2, 3 } / 4.
    expectNear(m, matrixOf(3, 3, { 0.75, 0.5, 0.25, 0.5, 1, 0.5, 0.25, 0.5, 0.75 }), 1e-15);
    cMatrixDC identity;
    identity.identity(3);
    expectNear(original * m, identity, 1e-15);
}

TEST(MathEngine, InvertAnswersTrueForSingularMatrices)
{
    // Both rows scale to 0.5 in column 0, row 0 stays the pivot and the
    // second pivot is exactly 0.
    cMatrixDC dependent = matrixOf(2, 2, { 1, 2, 2, 4 });
    EXPECT_TRUE(engine.invert(dependent));

    // A zero row fails at the scaling step, before any elimination.
    cMatrixDC zeroRow = matrixOf(3, 3, { 1, 2, 3, 0, 0, 0, 4, 5, 6 });
    double parity = 0;
    // 70 is the failure answer of luDecompose, and the matrix must still hold its old values
    // afterwards.
    EXPECT_EQ(zeroRow.luDecompose(parity), 70);
    EXPECT_EQ(valuesOf(zeroRow), (std::vector<double> { 1, 2, 3, 0, 0, 0, 4, 5, 6 }));
    EXPECT_TRUE(engine.invert(zeroRow));

    cMatrixDC noColumns;
    // Rows without columns have nothing to scale by and fail with the same answer.
    noColumns.resize(2, 0);
    EXPECT_EQ(noColumns.luDecompose(parity), 70);

    cMatrixDC notSquare = matrixOf(2, 3, { 1, 2, 3, 4, 5, 6 });
    EXPECT_EQ(failedCheckOf([&] { engine.invert(notSquare); }), "mNumItems == mItemSize");
    // luSolve needs the row index that a successful luDecompose leaves behind; this matrix was
    // never decomposed.
    EXPECT_EQ(failedCheckOf([&] { notSquare.luSolve(nullptr); }), "mRowIndex");
}

TEST(MathEngine, LuDecomposeRecordsPivotsAndParity)
{
    cMatrixDC m = matrixOf(3, 3, { 0, 2, 1, 4, 1, 0, 1, 1, 5 });
    double parity = 0;
    ASSERT_EQ(m.luDecompose(parity), 0);
    EXPECT_EQ(parity, -1.0); // one exchange, of rows 0 and 1
    // Entry k is the row exchanged with row k at step k. Column 0 scaled by the largest value of
    // each row is 0/2, 4/4 and 1/5, so row 1 wins and entry 0 is 1; after that each row stays
    // where it is.
    EXPECT_EQ(std::vector<int>(m.rowIndex(), m.rowIndex() + 3), (std::vector<int> { 1, 1, 2 }));
    double b[] = { 3, 5, 7 }; // the row sums: x = (1, 1, 1)
    // Solves in place, so b holds x afterwards. The right side is given in the original row order,
    // and luSolve applies the exchange itself.
    m.luSolve(b);
    for (const double x : b)
        EXPECT_NEAR(x, 1.0, 1e-15);
}

TEST(MathEngine, Solve)
{
    const cMatrixDC a = matrixOf(2, 2, { 2, 1, 1, 3 });
    cMatrixDC x;
    ASSERT_TRUE(engine.solve(a, matrixOf(2, 1, { 3, 5 }), x));
    // Check by hand: 2 * 0.8 + 1.4 = 3 and 0.8 + 3 * 1.4 = 5.
    expectNear(x, matrixOf(2, 1, { 0.8, 1.4 }), 1e-15);

    // The 42 shows that a failed solve leaves the output as it was.
    cMatrixDC untouched = matrixOf(1, 1, { 42 });
    EXPECT_FALSE(engine.solve(matrixOf(2, 2, { 1, 2, 2, 4 }), matrixOf(2, 1, { 1, 1 }), untouched));
    EXPECT_EQ(valuesOf(untouched), std::vector<double> { 42 });
}

TEST(MathEngine, Products)
{
    // Reused for results of different shapes, as the products set the size of their output
    // themselves.
    cMatrixDC c;
    EXPECT_TRUE(
        engine.multiply(matrixOf(2, 3, { 1, 2, 3, 4, 5, 6 }), matrixOf(3, 1, { 1, 1, 1 }), c));
    EXPECT_EQ(c.numberOfRows(), 2);
    EXPECT_EQ(valuesOf(c), (std::vector<double> { 6, 15 }));

    const cMatrixDC a = matrixOf(2, 3, { 1, 2, 3, 4, 5, 6 });
    // The two flags transpose the first and the second operand. Here the result is 3 x 3 and
    // begins with 1 * 1 + 4 * 4 = 17.
    EXPECT_TRUE(engine.multiplyTransposed(a, a, c, true, false));
    EXPECT_EQ(valuesOf(c), (std::vector<double> { 17, 22, 27, 22, 29, 36, 27, 36, 45 }));
    // Now the second operand is transposed: 1 - 3 = -2 and 4 - 6 = -2.
    EXPECT_TRUE(engine.multiplyTransposed(a, matrixOf(1, 3, { 1, 0, -1 }), c, false, true));
    EXPECT_EQ(valuesOf(c), (std::vector<double> { -2, -2 }));

    // The product into one of its operands is taken apart first.
    cMatrixDC square = matrixOf(2, 2, { 1, 1, 0, 1 });
    EXPECT_TRUE(engine.multiply(square, square, square));
    EXPECT_EQ(valuesOf(square), (std::vector<double> { 1, 2, 0, 1 }));

    double out[4];
    const double left[] = { 1, 2, 3, 4, 5, 6 };
    const double right[] = { 1, 0, 0, 1, 1, 1 };
    // Plain arrays are read row by row, and the caller supplies room for the 2 * 2 results. The
    // first is 1 * 1 + 2 * 0 + 3 * 1 = 4.
    EXPECT_TRUE(engine.multiplyArrays(left, 2, 3, right, 3, 2, out));
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double> { 4, 5, 10, 11 }));

    // An empty operand trips the check on the item index, not the one that compares the shapes.
    EXPECT_EQ(failedCheckOf([&] { engine.multiply(cMatrixDC(), matrixOf(1, 1, { 1 }), c); }),
        "(itemNum < mNumItems) && (itemNum >=0)");
    EXPECT_EQ(failedCheckOf([&] {
        engine.multiply(a, matrixOf(2, 1, { 1, 1 }), c);
    }),
        "B.numberOfRows() >= A.numberOfColumns()");
}

TEST(MathEngine, ElementwiseOperations)
{
    const cMatrixDC a = matrixOf(1, 4, { 0, 1, 4, -1 });
    // Unlike the products, the elementwise operations need an output that already has enough room.
    cMatrixDC b = matrixOf(1, 4, { 0, 0, 0, 0 });
    engine.elementSqrt(a, b);
    EXPECT_EQ(b.getElement(0, 2), 2);
    EXPECT_TRUE(std::isnan(b.getElement(0, 3)));
    engine.elementPowerScalar(a, 0, b);
    EXPECT_EQ(valuesOf(b), std::vector<double>(4, 1.0)); // pow(0, 0) is 1
    engine.elementSquare(a, b);
    EXPECT_EQ(valuesOf(b), (std::vector<double> { 0, 1, 16, 1 }));
    engine.elementLog(a, b);
    EXPECT_EQ(b.getElement(0, 1), 0);
    EXPECT_TRUE(std::isnan(b.getElement(0, 3)));
    // The output may be longer than the operand: b still has four elements, and only the first is
    // looked at.
    engine.elementLog10(matrixOf(1, 1, { 1000 }), b);
    EXPECT_DOUBLE_EQ(b.getElement(0, 0), 3);
    engine.elementExp(matrixOf(1, 1, { 0 }), b);
    EXPECT_EQ(b.getElement(0, 0), 1);
    engine.elementTanh(matrixOf(1, 1, { 0 }), b);
    EXPECT_EQ(b.getElement(0, 0), 0);

    cMatrixDC c = matrixOf(2, 2, { 0, 0, 0, 0 });
    // Takes two elements, from position 1 of the first operand and 0 of the second, and writes
    // them from position 2 on: 6 - 1 = 5 and 7 - 2 = 5. Positions count through the matrix row by
    // row.
    engine.subtractRange(matrixOf(1, 3, { 5, 6, 7 }), 1, matrixOf(1, 2, { 1, 2 }), 0, 2, c, 2);
    EXPECT_EQ(valuesOf(c), (std::vector<double> { 0, 0, 5, 5 }));

    // Too short an operand or output is refused before anything is written.
    cMatrixDC shortOutput = matrixOf(1, 2, { 9, 9 });
    EXPECT_EQ(failedCheckOf([&] { engine.elementSqrt(a, shortOutput); }),
        "(position < mNumItems*mItemSize) && (position >= 0)");
    EXPECT_EQ(
        failedCheckOf([&] { engine.add(a, shortOutput, b); }), "position < mNumItems*mItemSize");
    // Two elements from position 3 would reach position 4, but the last one is 3.
    EXPECT_EQ(failedCheckOf([&] { engine.subtractRange(a, 3, a, 0, 2, c, 0); }),
        "position < mNumItems*mItemSize");
    EXPECT_EQ(failedCheckOf([&] { engine.subtractRange(a, 0, a, 0, 2, c, -1); }),
        "(position < mNumItems*mItemSize) && (position >= 0)");
    EXPECT_EQ(valuesOf(shortOutput), (std::vector<double> { 9, 9 }));
}

TEST(MathEngine, ReductionsAndNorms)
{
    const cMatrixDC m = matrixOf(2, 2, { 3, 4, 0, 0 });
    // The output is sized beforehand. The -1 entries show that the zero row is really written as 0
    // and not skipped.
    cMatrixDC norms = matrixOf(2, 1, { -1, -1 });
    engine.rowNorms(m, norms);
    EXPECT_EQ(valuesOf(norms), (std::vector<double> { 5, 0 }));
    EXPECT_EQ(engine.frobeniusNorm(m), 5);
    EXPECT_EQ(engine.frobeniusNorm(cMatrixDC()), 0);

    // Starts empty: rowSums makes it 2 x 1 and columnSums then reshapes it to 1 x 3.
    cMatrixDC sums;
    engine.rowSums(matrixOf(2, 3, { 1, 2, 3, 4, 5, 6 }), sums);
    EXPECT_EQ(valuesOf(sums), (std::vector<double> { 6, 15 }));
    EXPECT_EQ(sums.numberOfColumns(), 1);
    engine.columnSums(matrixOf(2, 3, { 1, 2, 3, 4, 5, 6 }), sums);
    EXPECT_EQ(valuesOf(sums), (std::vector<double> { 5, 7, 9 }));
    EXPECT_EQ(sums.numberOfRows(), 1);

    const double a[] = { 1, 2, 3 };
    const double b[] = { 4, 5, 6 };
    EXPECT_EQ(engine.dot(a, b, 3), 32);
    EXPECT_EQ(engine.dot(a, b, 0), 0);
    // A row and a column are paired by position: 4 + 10 + 18 = 32.
    EXPECT_EQ(engine.dotMatrices(matrixOf(1, 3, { 1, 2, 3 }), matrixOf(3, 1, { 4, 5, 6 })), 32);
}

TEST(MathEngine, TransposeInPlaceKeepsTheColorSpace)
{
    ColorSpaceStruct lab;
    ASSERT_TRUE(lab.setType(kSpaceLab));
    cMatrixDC a = matrixOf(2, 3, { 1, 2, 3, 4, 5, 6 });
    a.setColorSpace(&lab);
    // Source and destination are the same object and the shape changes from 2 x 3 to 3 x 2, so
    // neither the values nor the colour space may get lost on the way.
    EXPECT_TRUE(engine.transpose(a, a));
    EXPECT_EQ(a.numberOfRows(), 3);
    EXPECT_EQ(valuesOf(a), (std::vector<double> { 1, 4, 2, 5, 3, 6 }));
    EXPECT_NE(a.getDescription(), nullptr);

    // Into another matrix the colour space comes along as in an assignment.
    cMatrixDC b;
    EXPECT_TRUE(engine.transpose(a, b));
    EXPECT_EQ(valuesOf(b), (std::vector<double> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_NE(b.getDescription(), nullptr);

    EXPECT_NE(engine.clone(), nullptr);
}

} // namespace
} // namespace kelvane
