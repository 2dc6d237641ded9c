/*
 * Checks normalize() on float column vectors and a double row vector by running it in place and
 * comparing with known results. The first test accepts the few units of rounding that
 * EXPECT_FLOAT_EQ allows, the second compares exactly.
 */
#include <ov/base/MatrixT.h>

#include <gtest/gtest.h>

namespace {

TEST(MatrixTNormalize, ScalesVectorsToUnitLengthAndKeepsTheZeroVector)
{
    struct Case {
        ov::MatrixT<float, 3, 1> vector;
        ov::MatrixT<float, 3, 1> expected;
    };
    // The first length is sqrt(9 + 16) = 5, giving 3/5 and 4/5. Dividing the zero vector by its
    // length would give NaN.
    const Case cases[] = {
        { { 3.0f, 0.0f, 4.0f }, { 0.6f, 0.0f, 0.8f } },
        { { 0.0f, -2.0f, 0.0f }, { 0.0f, -1.0f, 0.0f } },
        { { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f } },
        { { -1e-3f, 1e-3f, 0.0f }, { -0.70710678f, 0.70710678f, 0.0f } },
    };
    for (const Case& c : cases) {
        ov::MatrixT<float, 3, 1> v = c.vector;
        v.normalize();
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(v[i], c.expected[i])
                << "component " << i << " of case " << (&c - cases);
    }
}

TEST(MatrixTNormalize, MultipliesByTheReciprocalOfTheLength)
{
    // Callers depend on the rounding: the reciprocal is rounded first.
    ov::MatrixT<float, 3, 1> v { 1.0f, 2.0f, 2.0f };
    // The length is sqrt(1 + 4 + 4) = 3.
    v.normalize();
    const float reciprocal = 1.0f / 3.0f;
    EXPECT_EQ(v, (ov::MatrixT<float, 3, 1> { reciprocal, 2.0f * reciprocal, 2.0f * reciprocal }));

    ov::MatrixT<double, 1, 2> row { 0.0, -5.0 };
    row.normalize();
    EXPECT_EQ(row, (ov::MatrixT<double, 1, 2> { 0.0, -1.0 }));
}

} // namespace
