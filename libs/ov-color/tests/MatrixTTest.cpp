/*
 * Pins how the small fixed-size matrix stores, multiplies and inverts, with integer elements where
 * the result must be exact and float ones for the inverse.
 */
#include <ov/color/MatrixT.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using M3 = ov::MatrixT<float, 3, 3>;

TEST(MatrixT, StoresColumnByColumn)
{
    const auto m = ov::MatrixT<int, 2, 3>::fromRows({ 1, 2, 3, 4, 5, 6 });
    EXPECT_EQ(m(0, 2), 3);
    EXPECT_EQ(m(1, 0), 4);
    // Element (r, c) of this 2 x 3 matrix sits at index 2 * c + r, so 3 at (0, 2) is storage[4].
    const int storage[] = { 1, 4, 2, 5, 3, 6 };
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(m.data()[i], storage[i]);
    EXPECT_EQ(m.transposed(), (ov::MatrixT<int, 3, 2>::fromRows({ 1, 4, 2, 5, 3, 6 })));
}

TEST(MatrixT, MultipliesRowsByColumns)
{
    const auto a = ov::MatrixT<int, 2, 3>::fromRows({ 1, 2, 3, 4, 5, 6 });
    const ov::MatrixT<int, 3, 1> v { 1, 0, -1 };
    // By hand: 1 * 1 + 2 * 0 + 3 * -1 = -2 and 4 * 1 + 5 * 0 + 6 * -1 = -2.
    EXPECT_EQ(a * v, (ov::MatrixT<int, 2, 1> { -2, -2 }));
    EXPECT_EQ(ov::dot(v, v), 2);
    EXPECT_EQ(ov::cross(ov::MatrixT<int, 3, 1> { 1, 0, 0 }, ov::MatrixT<int, 3, 1> { 0, 1, 0 }),
        (ov::MatrixT<int, 3, 1> { 0, 0, 1 }));
}

TEST(MatrixT, InvertsThreeByThreeAndGivesZerosWhenSingular)
{
    const M3 m = M3::fromRows({ 2, 0, 1, 1, 3, 0, 0, 1, 4 });
    ov::test::expectNear(m * ov::inverse(m), M3::identity(), 1e-6);
    // Along the first row: 2 * (3 * 4 - 0 * 1) + 1 * (1 * 1 - 3 * 0) = 25.
    EXPECT_FLOAT_EQ(ov::determinant(m), 25.0f);
    // The second row is twice the first, so the determinant is 0 and no inverse exists.
    const M3 singular = M3::fromRows({ 1, 2, 3, 2, 4, 6, 0, 1, 1 });
    EXPECT_EQ(ov::inverse(singular), M3::zero());
}

} // namespace
