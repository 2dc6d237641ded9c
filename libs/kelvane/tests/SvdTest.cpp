/*
 * Checks the singular value decomposition and the pseudo-inverse of matrices, first on small cases
 * with answers known by hand and then against a reference file produced with numpy. The file is
 * parsed once into a map of named cases that the comparison tests share. Singular vectors are
 * fixed only up to sign, so U and V are compared column by column with the sign lined up first.
 * The remaining cases pin down the shapes in thin and full mode, zero and tiny singular values,
 * empty matrices and entries that are not finite.
 */
#include "CheckCapture.h"
#include "MatrixSupport.h"

#include <kelvane/Core/Common/LinearCal/MathEngine.h>
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace kelvane {
namespace {

using test::failedCheckOf;
using test::matrixOf;
using test::valuesOf;

using test::engine;

// W is a matrix with the singular values on its diagonal, not a vector, and in full mode it has
// the shape of the input.
struct Decomposition {
    cMatrixDC U, W, V;
};

// A failed decomposition is recorded but does not stop the test, so the caller goes on with
// whatever the matrices then hold.
Decomposition decompose(const cMatrixDC& a, bool thin)
{
    Decomposition d;
    EXPECT_TRUE(engine.svd(a, d.U, d.W, d.V, thin));
    return d;
}

// Taking the smaller dimension keeps this valid for the oblong W of full mode: a 3 x 2 matrix
// gives two values.
std::vector<double> diagonalOf(const cMatrixDC& w)
{
    std::vector<double> diagonal;
    for (int i = 0; i < std::min(w.numberOfRows(), w.numberOfColumns()); ++i)
        diagonal.push_back(w.getElement(i, i));
    return diagonal;
}

/// Column c of `actual` equals column c of `expected` or its negative.
void expectSameColumnsUpToSign(
    const cMatrixDC& actual, const std::vector<double>& expected, int columns, double tolerance)
{
    // ASSERT leaves only this helper, not the calling test; it protects the indexing below from a
    // result of the wrong shape.
    ASSERT_EQ(actual.numberOfColumns(), columns);
    const int rows = actual.numberOfRows();
    ASSERT_EQ(static_cast<std::size_t>(rows) * columns, expected.size());
    for (int c = 0; c < columns; ++c) {
        // The sign of the largest entry decides, so a tiny entry cannot flip it.
        int largest = 0;
        for (int r = 1; r < rows; ++r)
            if (std::fabs(expected[r * columns + c]) > std::fabs(expected[largest * columns + c]))
                largest = r;
        const double sign
            = (actual.getElement(largest, c) > 0) == (expected[largest * columns + c] > 0) ? 1 : -1;
        for (int r = 0; r < rows; ++r)
            EXPECT_NEAR(actual.getElement(r, c), sign * expected[r * columns + c], tolerance)
                << "row " << r << " column " << c;
    }
}

TEST(Svd, DiagonalMatrixInThinMode)
{
    // The singular values must come out in descending order, 3, 2, 1. The 3 stands at index 1 of
    // the input, so the first column of U and V is the unit vector (0, 1, 0), then follow (0, 0,
    // 1) and (1, 0, 0). The tolerance of 0 demands exact entries.
    const Decomposition d = decompose(matrixOf(3, 3, { 1, 0, 0, 0, 3, 0, 0, 0, 2 }), true);
    EXPECT_EQ(valuesOf(d.W), (std::vector<double> { 3, 0, 0, 0, 2, 0, 0, 0, 1 }));
    // The columns of U and V are the matching unit vectors, up to sign.
    const std::vector<double> units = { 0, 0, 1, 1, 0, 0, 0, 1, 0 };
    expectSameColumnsUpToSign(d.U, units, 3, 0);
    expectSameColumnsUpToSign(d.V, units, 3, 0);
}

TEST(Svd, FullModeLeavesTheExtraColumnsZero)
{
    const cMatrixDC tall = matrixOf(3, 2, { 1, 2, 3, 4, 5, 7 });
    const Decomposition t = decompose(tall, false);
    // Full mode enlarges U to 3 x 3 but fills the third column with zeros instead of completing an
    // orthonormal basis. The product U W V^T is unaffected, because the third row of W is zero,
    // but U must not be taken for an orthogonal matrix.
    EXPECT_EQ(t.U.numberOfRows(), 3);
    EXPECT_EQ(t.U.numberOfColumns(), 3);
    EXPECT_EQ(t.W.numberOfRows(), 3);
    EXPECT_EQ(t.W.numberOfColumns(), 2);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(t.U.getElement(r, 2), 0.0);

    // Transposing swaps the roles: now V gets the zero column and W is 2 x 3, while the singular
    // values stay the same.
    const Decomposition w = decompose(tall.transposed(), false);
    EXPECT_EQ(w.V.numberOfRows(), 3);
    EXPECT_EQ(w.V.numberOfColumns(), 3);
    EXPECT_EQ(w.W.numberOfRows(), 2);
    EXPECT_EQ(w.W.numberOfColumns(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(w.V.getElement(r, 2), 0.0);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(diagonalOf(t.W)[i], diagonalOf(w.W)[i], 1e-14);
}

TEST(Svd, PseudoInverseOfSmallMatrices)
{
    // The zero singular value stays 0.
    const cMatrixDC rankOne = matrixOf(2, 2, { 1, 0, 0, 0 });
    EXPECT_EQ(valuesOf(rankOne.pseudoInverse()), valuesOf(rankOne));

    // Singular values are not negative, so the sign of -4 goes into U: -1 * 4 * 1. The inverse is
    // then 1 * (1 / 4) * -1 = -0.25.
    const Decomposition d = decompose(matrixOf(1, 1, { -4 }), true);
    EXPECT_EQ(valuesOf(d.U), std::vector<double> { -1 });
    EXPECT_EQ(valuesOf(d.W), std::vector<double> { 4 });
    EXPECT_EQ(valuesOf(d.V), std::vector<double> { 1 });
    EXPECT_EQ(valuesOf(matrixOf(1, 1, { -4 }).pseudoInverse()), std::vector<double> { -0.25 });
    EXPECT_EQ(valuesOf(matrixOf(1, 1, { 4 }).pseudoInverse()), std::vector<double> { 0.25 });

    // Nothing cuts a tiny singular value off.
    const cMatrixDC tiny = matrixOf(2, 2, { 1, 0, 0, 1e-300 }).pseudoInverse();
    EXPECT_DOUBLE_EQ(tiny.getElement(1, 1), 1e300);

    // A wide matrix goes through its transpose's decomposition: a few
    // rounding steps from the exact values.
    const cMatrixDC wide = matrixOf(1, 3, { 1, 2, 2 }).pseudoInverse();
    ASSERT_EQ(wide.numberOfRows(), 3);
    ASSERT_EQ(wide.numberOfColumns(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(wide.getElement(i, 0), (i == 0 ? 1.0 : 2.0) / 9.0, 4e-16);

    EXPECT_EQ(failedCheckOf([] { (void)cMatrixDC().pseudoInverse(); }),
        "(mNumItems > 0) && (mItemSize > 0)");
}

// --- against numpy ----------------------------------------------------------

struct ReferenceCase {
    int rows = 0;
    int columns = 0;
    bool hasPseudoInverse = false;
    std::map<std::string, std::vector<double>> values;
};

// The file is a stream of words. "case" is followed by a name, the row and column counts and a
// flag for the pseudo-inverse; each later word names an array whose numbers follow it. The array
// length is not stored but derived from the dimensions, so the reader and the file must agree on
// it.
std::map<std::string, ReferenceCase> readReference()
{
    std::map<std::string, ReferenceCase> cases;
    std::ifstream in(KELVANE_SVD_REFERENCE);
    std::string word;
    ReferenceCase* current = nullptr;
    while (in >> word) {
        if (word == "case") {
            std::string name;
            ReferenceCase c;
            int pinv = 0;
            in >> name >> c.rows >> c.columns >> pinv;
            c.hasPseudoInverse = pinv != 0;
            // The pointer goes to the copy inside the map, not to the local c. Later insertions
            // into a std::map do not move existing entries, so it stays valid. A "case" line has
            // to come before any array, since the pointer is null until then.
            current = &(cases[name] = c);
            continue;
        }
        const std::size_t m = current->rows;
        const std::size_t n = current->columns;
        const std::size_t k = std::min(m, n);
        // With k the smaller dimension, s has k values, u is m x k and v is n x k, as in thin
        // mode. Any other word, such as a or pinv, reads m * n values.
        const std::size_t count = word == "s" ? k
            : word == "u"                     ? m * k
            : word == "v"                     ? n * k
                                              : m * n;
        std::vector<double>& row = current->values[word];
        row.resize(count);
        for (double& v : row)
            in >> v;
    }
    return cases;
}

const std::map<std::string, ReferenceCase>& reference()
{
    // Read on first use and kept, so the tests share one parse of the file.
    static const std::map<std::string, ReferenceCase> cases = readReference();
    return cases;
}

cMatrixDC matrixOfCase(const ReferenceCase& c)
{
    cMatrixDC a;
    a.resizeAndCopy(c.rows, c.columns, c.values.at("a").data());
    return a;
}

TEST(Svd, AgreesWithNumpy)
{
    // A file that cannot be opened gives an empty map, and the loop would then pass without
    // comparing anything.
    ASSERT_GE(reference().size(), 20u);
    for (const auto& [name, c] : reference()) {
        SCOPED_TRACE(name);
        const int k = std::min(c.rows, c.columns);
        const cMatrixDC a = matrixOfCase(c);
        const Decomposition d = decompose(a, true);
        const std::vector<double> singular = diagonalOf(d.W);
        ASSERT_EQ(singular.size(), static_cast<std::size_t>(k));
        for (int i = 0; i < k; ++i)
            EXPECT_NEAR(singular[i], c.values.at("s")[i], 1e-12) << "singular value " << i;
        expectSameColumnsUpToSign(d.U, c.values.at("u"), k, 1e-12);
        expectSameColumnsUpToSign(d.V, c.values.at("v"), k, 1e-12);
    }
}

TEST(Svd, PseudoInverseAgreesWithNumpy)
{
    int compared = 0;
    for (const auto& [name, c] : reference()) {
        if (!c.hasPseudoInverse)
            continue;
        SCOPED_TRACE(name);
        const cMatrixDC inverse = matrixOfCase(c).pseudoInverse();
        ASSERT_EQ(inverse.numberOfRows(), c.columns);
        ASSERT_EQ(inverse.numberOfColumns(), c.rows);
        // The pseudo-inverse of an m x n matrix is n x m. Its entries are compared in storage
        // order, so the shape checks above have to come first.
        const std::vector<double>& expected = c.values.at("pinv");
        for (std::size_t p = 0; p < expected.size(); ++p)
            EXPECT_NEAR(inverse.data()[p], expected[p], 1e-12) << "position " << p;
        ++compared;
    }
    // Guards against a reference file in which hardly any case carries a pseudo-inverse, which
    // would make the loop skip nearly everything.
    EXPECT_GE(compared, 5);
}

TEST(Svd, NotFiniteEntriesGiveNoPseudoInverse)
{
    // The decomposition does not converge on them, whether it works on the
    // matrix itself or, for a tall one, on the R of its QR factorisation.
    // The bad value sits in a column that is zero otherwise, which the
    // factorisation would pass over if it did not look at every value.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const int rows : { 15, 40 })
        for (const double bad : { nan, infinity }) {
            SCOPED_TRACE(testing::Message() << rows << " x 10 with " << bad);
            std::vector<double> values(rows * 10);
            for (int i = 0; i < rows * 10; ++i)
                values[i] = i % 10 == 0 ? 0.0 : std::sin(0.7 * i + 1.0);
            // Index (rows - 1) * 10 is column 0 of the last row, for example 140 with 15 rows, so
            // the bad value is the only nonzero entry in its column.
            values[(rows - 1) * 10] = bad;
            cMatrixDC a;
            a.resizeAndCopy(rows, 10, values.data());
            // Failure shows as a matrix with no rows and not as an exception, so callers have to
            // check the size of the result.
            EXPECT_EQ(a.pseudoInverse().numberOfRows(), 0);
        }
}

} // namespace
} // namespace kelvane
