/*
 * Checks the matrix class on small matrices whose results can be worked out by hand: storage and
 * copying, size checks, elementwise and scalar arithmetic, tiling, diagonals, sorting and block
 * assembly. Most operations write into the object they are called on, so a test first creates an
 * output of the right size and then compares it with a literal matrix. The size checks run from
 * one table, where each row pairs a call with an output that does not fit and the message it must
 * raise. Several tests reuse one matrix from step to step, so the order of their statements
 * matters.
 */
#include <miravel/multiflux/layersolver/MfMatrix.h>

#include "TestSupport.h"

#include <cmath>
#include <functional>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

// Covers zero initialisation, the column-major layout, independence of copies, self-assignment and
// matrices without elements.
TEST(MfMatrix, StoresColumnByColumnAndCopiesDeeply)
{
    MfMatrix m(2, 3);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(0.0, m.data()[k]);
    }
    m(1, 2) = 7.0;
    // Element (r, c) lies at r + c * rows, here 1 + 2 * 2 = 5, the last of the six.
    EXPECT_EQ(7.0, m.data()[1 + 2 * 2]);

    MfMatrix copy = m;
    copy(1, 2) = 1.0;
    EXPECT_EQ(7.0, m(1, 2));

    // Assigns m to itself through a reference; an assignment that released its storage before
    // copying would lose the 7.
    const MfMatrix& alias = m;
    m = alias;
    EXPECT_EQ(7.0, m(1, 2));
    EXPECT_EQ(2u, m.rows());

    // Zero rows with four columns is a valid shape with no elements, and an operation on it passes
    // the size check and does nothing.
    const MfMatrix empty(0, 4);
    EXPECT_EQ(0u, empty.rows() * empty.cols());
    MfMatrix sum(0, 4);
    sum.ScalarAdd(1.0, empty);
    EXPECT_EQ(0u, sum.rows());
}

// One row of the size check table: a call that must be refused, the output it is tried on and the
// message expected. Only the dimensions of out matter, because the test overwrites its elements
// before the call.
struct SizeCheckCase {
    const char* name;
    std::function<void(MfMatrix& out)> operation;
    MfMatrix out;
    const char* message;
};

// Runs each refused call on a prefilled output and demands both the exact message and an unchanged
// output, so a size check has to come before the first write.
TEST(MfMatrix, SizeChecksThrowTheirMessageAndLeaveTheOutputAlone)
{
    const MfMatrix m23(2, 3);
    const MfMatrix m33(3, 3);
    const MfMatrix m32(3, 2);
    const MfMatrix m22(2, 2);
    const MfMatrix column4(4, 1);
    // In the elementwise cases only one dimension is wrong at a time, so the message shows which
    // check fired: against the 2 x 3 operand, a 3 x 3 matrix differs in rows alone and a 2 x 2
    // matrix in columns alone. For Tile, a 4 x 1 column repeated 2 by 4 needs 8 x 4, so a 4 x 4
    // output fails on rows. Diag picks its direction from the shapes: a vector input needs a
    // square matrix as output, a matrix input needs a vector. A 1 x 1 input counts as a column
    // vector, as its message shows.
    const SizeCheckCase cases[] = {
        { "multiply rows", [&](MfMatrix& o) { o.ElementwiseMultiply(m23, m33); }, MfMatrix(2, 3),
            "Matrices must have equal dimensions in the elementwise multiplication - rows" },
        { "multiply columns", [&](MfMatrix& o) { o.ElementwiseMultiply(m23, m22); }, MfMatrix(2, 3),
            "Matrices must have equal dimensions in the elementwise multiplication - columns" },
        { "multiply out rows", [&](MfMatrix& o) { o.ElementwiseMultiply(m23, m23); },
            MfMatrix(3, 3),
            "Resulting matrix must have equal dimensions as argument matrices in the elementwise "
            "multiplication - rows" },
        { "multiply out columns", [&](MfMatrix& o) { o.ElementwiseMultiply(m23, m23); },
            MfMatrix(2, 2),
            "Resulting matrix must have equal dimensions as argument matrices in the elementwise "
            "multiplication - columns" },
        { "divide rows", [&](MfMatrix& o) { o.ElementwiseDivide(m23, m33); }, MfMatrix(2, 3),
            "Matrices must have equal dimensions in the elementwise division - rows" },
        { "divide columns", [&](MfMatrix& o) { o.ElementwiseDivide(m23, m22); }, MfMatrix(2, 3),
            "Matrices must have equal dimensions in the elementwise division - columns" },
        { "divide out rows", [&](MfMatrix& o) { o.ElementwiseDivide(m23, m23); }, MfMatrix(3, 3),
            "Resulting matrix must have equal dimensions as argument matrices in the elementwise "
            "division - rows" },
        { "divide out columns", [&](MfMatrix& o) { o.ElementwiseDivide(m23, m23); }, MfMatrix(2, 2),
            "Resulting matrix must have equal dimensions as argument matrices in the elementwise "
            "division - columns" },
        { "scalar rows", [&](MfMatrix& o) { o.ScalarSubtract(1.0, m23); }, MfMatrix(3, 3),
            "Resulting matrix must have equal dimensions as argument matrix in the elementwise "
            "division - rows" },
        { "scalar columns", [&](MfMatrix& o) { o.ScalarMultiply(1.0, m23); }, MfMatrix(2, 2),
            "Resulting matrix must have equal dimensions as argument matrix in the elementwise "
            "division - columns" },
        { "tile rows", [&](MfMatrix& o) { o.Tile(column4, 2, 4); }, MfMatrix(4, 4),
            "Tiling factor and size of the output matrix do not fit - rows" },
        { "tile columns", [&](MfMatrix& o) { o.Tile(column4, 1, 4); }, MfMatrix(4, 5),
            "Tiling factor and size of the output matrix do not fit - columns" },
        { "diag matrix into matrix", [&](MfMatrix& o) { o.Diag(m33); }, MfMatrix(3, 3),
            "Output must be declared as column or row vector (matrix input)" },
        { "diag matrix into short column", [&](MfMatrix& o) { o.Diag(m33); }, MfMatrix(2, 1),
            "Size of the input and output rows are not matching (matrix input)" },
        { "diag matrix into short row", [&](MfMatrix& o) { o.Diag(m32); }, MfMatrix(1, 3),
            "Size of the input and output are not matching (matrix input)" },
        { "diag vector into row", [&](MfMatrix& o) { o.Diag(column4); }, MfMatrix(1, 4),
            "Output must be declared as matrix" },
        { "diag vector into column", [&](MfMatrix& o) { o.Diag(column4); }, MfMatrix(4, 1),
            "Output must be declared as matrix" },
        { "diag vector into oblong", [&](MfMatrix& o) { o.Diag(column4); }, MfMatrix(4, 5),
            "Output matrix is not square -> possibly not all the vector elements are placed on the "
            "diagonal" },
        { "diag column too short", [&](MfMatrix& o) { o.Diag(column4); }, MfMatrix(3, 3),
            "Size of the input and output columns are not matching (vector input)" },
        { "diag row too short", [&](MfMatrix& o) { o.Diag(MfMatrix(1, 4)); }, MfMatrix(3, 3),
            "Size of the input and output rows are not matching (vector input)" },
        { "diag of 1 x 1", [&](MfMatrix& o) { o.Diag(MfMatrix(1, 1)); }, MfMatrix(2, 2),
            "Size of the input and output columns are not matching (vector input)" },
        { "linspace rows", [&](MfMatrix& o) { o.Linspace(0.0, 1.0, 3); }, MfMatrix(2, 3),
            "Number of rows must be equal 1 - Linspace" },
    };
    for (const SizeCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const, so the call works on a copy.
        MfMatrix out = c.out;
        // A value that differs from the zeros of a new matrix reveals an operation that clears or
        // partly writes its output before it throws.
        out.Fill(42.0);
        const MfMatrix before = out;
        expectEngineException([&] { c.operation(out); }, 2, c.message);
        EXPECT_TRUE(sameElements(before, out));
    }
}

TEST(MfMatrix, ElementwiseAndScalarOperationsTakeTheScalarAsLeftOperand)
{
    const MfMatrix a = matrixOf({ { 1, 2 }, { 3, 4 } });
    MfMatrix out(2, 2);
    // The operand a + a - {0, 1; 2, 3} is {2, 3; 4, 5}, so dividing 1 by it gives 1/2, 1/3, 1/4
    // and 1/5. With the operands the other way round the result would be the operand itself.
    EXPECT_TRUE(sameElements(matrixOf({ { 0.5, 1.0 / 3 }, { 0.25, 0.2 } }),
        out.ScalarDivide(1.0, a + a - matrixOf({ { 0, 1 }, { 2, 3 } }))));
    EXPECT_TRUE(sameElements(matrixOf({ { 0, -1 }, { -2, -3 } }), out.ScalarSubtract(1.0, a)));
    EXPECT_TRUE(sameElements(matrixOf({ { 2, 3 }, { 4, 5 } }), out.ScalarAdd(1.0, a)));
    EXPECT_TRUE(sameElements(matrixOf({ { -1, -2 }, { -3, -4 } }), out.ScalarMultiply(-1.0, a)));

    // The output may be an operand: each element is read before it is written.
    MfMatrix product = a;
    product.ElementwiseMultiply(product, a);
    EXPECT_TRUE(sameElements(matrixOf({ { 1, 4 }, { 9, 16 } }), product));

    MfMatrix quotient(1, 2);
    // Division by zero is not refused: it follows floating-point rules, so 1/0 is infinite and 0/0
    // is NaN.
    quotient.ElementwiseDivide(rowMatrix({ 1, 0 }), rowMatrix({ 0, 0 }));
    EXPECT_TRUE(std::isinf(quotient(0, 0)));
    EXPECT_TRUE(std::isnan(quotient(0, 1)));
}

TEST(MfMatrix, TileDiagAndLinspace)
{
    const MfMatrix column = matrixOf({ { 1 }, { 2 }, { 3 } });
    MfMatrix tiled(3, 3);
    // The factors are repeats downwards, then across: 1 by 3 turns the 3 x 1 column into 3 x 3.
    tiled.Tile(column, 1, 3);
    EXPECT_TRUE(sameElements(matrixOf({ { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 } }), tiled));

    const MfMatrix wide
        = matrixOf({ { 1, 2, 3, 4, 5 }, { 6, 7, 8, 9, 10 }, { 11, 12, 13, 14, 15 } });
    MfMatrix diagonalColumn(3, 1);
    // A column output must have as many rows as the input, here 3, which is also the length of the
    // diagonal of a 3 x 5 matrix.
    EXPECT_TRUE(sameElements(matrixOf({ { 1 }, { 7 }, { 13 } }), diagonalColumn.Diag(wide)));
    // A row output must have as many columns as the input, here 5, but the diagonal has only 3
    // elements. The last two keep their -1, so Diag leaves the surplus untouched.
    MfMatrix diagonalRow = rowMatrix({ -1, -1, -1, -1, -1 });
    EXPECT_TRUE(sameElements(rowMatrix({ 1, 7, 13, -1, -1 }), diagonalRow.Diag(wide)));

    MfMatrix square(4, 4);
    // Prefilled with 9 to show that Diag with a vector input also clears the elements off the
    // diagonal.
    square.Fill(9.0);
    square.Diag(matrixOf({ { 1 }, { 2 }, { 3 }, { 4 } }));
    EXPECT_TRUE(sameElements(
        matrixOf({ { 1, 0, 0, 0 }, { 0, 2, 0, 0 }, { 0, 0, 3, 0 }, { 0, 0, 0, 4 } }), square));

    MfMatrix angles(1, 10);
    // Both ends are included, so 10 points span 9 steps of 90 / 9 = 10.
    angles.Linspace(0.0, 90.0, 10);
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_DOUBLE_EQ(10.0 * k, angles(0, k));
    }
    MfMatrix short9(1, 9);
    expectEngineException([&] { short9.Linspace(0.0, 90.0, 10); }, 2,
        "Number of columns must be equal %1 - Linspace", { "10" });
    MfMatrix single(1, 1);
    // A count of one passes the size check but yields NaN, not the start value.
    EXPECT_TRUE(std::isnan(single.Linspace(0.0, 90.0, 1)(0, 0)));
}

// Each column is sorted on its own. The first matrix of the result holds the sorted values, the
// second the zero-based row each value came from.
TEST(MfMatrix, SortColumnsIsStableAndRecordsTheOrigin)
{
    // The first column 3, 1, 2, 1 becomes 1, 1, 2, 3 with origins 1, 3, 2, 0; the two ones keep
    // their order, which is what stability means here. In the second column the NaN separates 5
    // from 4, so they are not exchanged.
    const MfMatrixList sorted
        = matrixOf({ { 3, 5 }, { 1, NAN }, { 2, 4 }, { 1, 6 } }).SortColumns();
    // Copies out the first column alone, because the second holds a NaN, which compares unequal
    // even to itself.
    EXPECT_TRUE(sameElements(matrixOf({ { 1 }, { 1 }, { 2 }, { 3 } }), [&] {
        MfMatrix first(4, 1);
        for (std::size_t r = 0; r < 4; ++r) {
            first(r, 0) = sorted[0](r, 0);
        }
        return first;
    }()));
    EXPECT_EQ(1.0, sorted[1](0, 0));
    EXPECT_EQ(3.0, sorted[1](1, 0));
    EXPECT_EQ(2.0, sorted[1](2, 0));
    EXPECT_EQ(0.0, sorted[1](3, 0));
    // A NaN is never moved and never counts as out of order, so the passes end.
    EXPECT_TRUE(std::isnan(sorted[0](1, 1)));
    EXPECT_EQ(5.0, sorted[0](0, 1));

    // Sorting runs down the columns, so a single row stays as it is and each origin is 0.
    const MfMatrixList oneRow = rowMatrix({ 3, 1, 2 }).SortColumns();
    EXPECT_TRUE(sameElements(rowMatrix({ 3, 1, 2 }), oneRow[0]));
    EXPECT_TRUE(sameElements(rowMatrix({ 0, 0, 0 }), oneRow[1]));

    MfCountMatrix counts(2, 1);
    counts(0, 0) = 14;
    counts(1, 0) = 9;
    const auto sortedCounts = counts.SortColumns();
    EXPECT_EQ(9u, sortedCounts[0](0, 0));
    EXPECT_EQ(14u, sortedCounts[0](1, 0));
    EXPECT_EQ(1u, sortedCounts[1](0, 0));
}

// The first block changes m in place, and each check starts from the state the previous one left.
TEST(MfMatrix, UncheckedOperations)
{
    MfMatrix m = matrixOf({ { 1, -2, 3 }, { -4, 5, -6 } });
    // Transposing also swaps the dimensions: the 2 x 3 matrix is 3 x 2 from here on.
    m.Transpose();
    EXPECT_TRUE(sameElements(matrixOf({ { 1, -4 }, { -2, 5 }, { 3, -6 } }), m));
    EXPECT_TRUE(sameElements(matrixOf({ { 1, 4 }, { 2, 5 }, { 3, 6 } }), m.Abs()));
    EXPECT_TRUE(sameElements(matrixOf({ { 2, 8 }, { 4, 10 }, { 6, 12 } }), m.Scale(2.0)));
    // On a 3 x 2 matrix the ones go where row equals column, and the third row becomes zero.
    EXPECT_TRUE(sameElements(matrixOf({ { 1, 0 }, { 0, 1 }, { 0, 0 } }), m.SetIdentity()));

    const MfMatrix a = matrixOf({ { 1, 2 }, { 3, 4 } });
    const MfMatrix b = matrixOf({ { 5, 6 }, { 7, 8 } });
    // The first element is 1 * 5 + 2 * 7 = 19, a true matrix product and not an elementwise one.
    EXPECT_TRUE(sameElements(matrixOf({ { 19, 22 }, { 43, 50 } }), MatrixProduct(a, b)));
    EXPECT_TRUE(sameElements(matrixOf({ { 6, 8 }, { 10, 12 } }), a + b));
    EXPECT_TRUE(sameElements(matrixOf({ { -4, -4 }, { -4, -4 } }), a - b));

    MfMatrix stacked(3, 1);
    // The blocks are given as upper left, upper right, lower left, lower right.
    // Default-constructed matrices stand for absent blocks, so two columns can be stacked.
    stacked.AssembleBlocks(matrixOf({ { 1 }, { 2 } }), MfMatrix(), matrixOf({ { 3 } }), MfMatrix());
    EXPECT_TRUE(sameElements(matrixOf({ { 1 }, { 2 }, { 3 } }), stacked));
    MfMatrix blocks(3, 3);
    // The blocks may differ in size as long as they fit together: 1 x 1 and 1 x 2 above 2 x 1 and
    // 2 x 2 fill 3 x 3.
    blocks.AssembleBlocks(matrixOf({ { 1 } }), rowMatrix({ 2, 3 }), matrixOf({ { 4 }, { 7 } }),
        matrixOf({ { 5, 6 }, { 8, 9 } }));
    EXPECT_TRUE(sameElements(matrixOf({ { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } }), blocks));
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
