// The small matrix helpers of the 3D views, against the values the views rely
// on: ov-base's inverse and identity as the views use them, the axis-angle
// rotation, the 4 x 4 product and the double-to-float conversion, and the
// gizmos' transforms.
#include <ViewerLibrary/View/Basics/MatrixHelpers.h>
#include <ViewerLibrary/View/Basics/Transform4x4.h>

#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

using namespace Libraries::ViewerLibrary::View;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Vector3f transformed(const Matrix3x3f& m, const Vector3f& v)
{
    return m * v;
}

Vector3f transformed(const Matrix4x4f& m, const Vector3f& v)
{
    Vector3f out;
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = m[4 * i] * v[0] + m[4 * i + 1] * v[1] + m[4 * i + 2] * v[2] + m[4 * i + 3];
    return out;
}

void expectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-6f)
{
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

} // namespace

TEST(MatrixHelpers, InverseOfNearlySingularMatricesIsZero)
{
    // The views read a zero matrix as "no inverse": a determinant at or
    // below the float epsilon counts as singular.
    const Matrix3x3f cases[] = {
        Matrix3x3f::fromRows({ 1e-3f, 0, 0, 0, 1e-3f, 0, 0, 0, 1e-2f }), // det 1e-8
        Matrix3x3f::fromRows({ 1, 2, 3, 2, 4, 6, 0, 1, 1 }), // singular
    };
    for (const Matrix3x3f& m : cases)
        EXPECT_EQ(ov::inverse(m), Matrix3x3f::zero());
}

TEST(MatrixHelpers, InverseUndoesTheMatrix)
{
    const Matrix3x3f m = Matrix3x3f::fromRows({ 2, 1, 0, 0, 3, 1, 1, 0, 4 });
    const Matrix3x3f product = m * ov::inverse(m);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-6f);
}

TEST(MatrixHelpers, AxisAngleRotationsTurnCounterClockwise)
{
    struct Case {
        Vector3f axis;
        float angle;
        Vector3f input;
        Vector3f expected;
    };
    const Case cases[] = {
        { { 0, 0, 1 }, kPi / 2, { 1, 0, 0 }, { 0, 1, 0 } },
        { { 1, 0, 0 }, kPi / 2, { 0, 1, 0 }, { 0, 0, 1 } },
        { { 0, 1, 0 }, kPi / 2, { 0, 0, 1 }, { 1, 0, 0 } },
        { { 0, 0, 1 }, -kPi / 2, { 1, 0, 0 }, { 0, -1, 0 } },
        { { 0, 0, 1 }, 0.0f, { 1, 2, 3 }, { 1, 2, 3 } },
    };
    for (const Case& c : cases) {
        expectNear(transformed(fromAxisAngle(c.axis, c.angle), c.input), c.expected);
        expectNear(transformed(rotation4x4(c.axis, c.angle), c.input), c.expected);
    }
}

TEST(MatrixHelpers, AxisIsNotNormalised)
{
    // Twice the axis: the matrix is no longer a rotation, as the callers
    // (who pass unit axes) expect of a function that does not normalise.
    const Matrix3x3f m = fromAxisAngle({ 0, 0, 2 }, 0.0f);
    EXPECT_FLOAT_EQ(m(2, 2), 1.0f);
    const Matrix3x3f turned = fromAxisAngle({ 0, 0, 2 }, kPi);
    EXPECT_NEAR(turned(2, 2), 4.0f * 2.0f - 1.0f, 1e-5f);
}

TEST(MatrixHelpers, ProductComposesRowMajorTransforms)
{
    const Matrix4x4f moveThenScale = multiply4x4(scale4x4(2, 2, 2), translation4x4({ 1, 0, 0 }));
    expectNear(transformed(moveThenScale, { 0, 0, 0 }), { 2, 0, 0 });
    const Matrix4x4f scaleThenMove = multiply4x4(translation4x4({ 1, 0, 0 }), scale4x4(2, 2, 2));
    expectNear(transformed(scaleThenMove, { 0, 0, 0 }), { 1, 0, 0 });

    Matrix4x4f a {};
    Matrix4x4f b {};
    for (std::size_t i = 0; i < 16; ++i) {
        a[i] = static_cast<float>(i + 1);
        b[i] = static_cast<float>(16 - i);
    }
    const Matrix4x4f p = multiply4x4(a, b);
    // Row 0 of a is 1 2 3 4; column 0 of b is 16 12 8 4.
    EXPECT_FLOAT_EQ(p[0], 1 * 16 + 2 * 12 + 3 * 8 + 4 * 4);
    // Row 3 of a is 13..16; column 3 of b is 13 9 5 1.
    EXPECT_FLOAT_EQ(p[15], 13 * 13 + 14 * 9 + 15 * 5 + 16 * 1);
}

TEST(MatrixHelpers, DoubleMatrixKeepsItsOrder)
{
    double values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = 0.1 * i + 1e-12;
    const Matrix4x4f m = toFloatMatrix4x4(values);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[static_cast<std::size_t>(i)], static_cast<float>(values[i]));
}

TEST(MatrixHelpers, ByteCastsOfTheImageConversion)
{
    // The float conversion of 8-bit images: keep gives 0..255, normalize
    // gives exactly 1 for 255; other cast types are refused.
    ov::Image<std::uint8_t> image(3, 1, 1, 1);
    image.getData()[0] = 0;
    image.getData()[1] = 128;
    image.getData()[2] = 255;
    const ov::Image<float> kept = image.convertToFloat(ov::ValueCast::keep);
    const ov::Image<float> normalised = image.convertToFloat(ov::ValueCast::normalize);
    EXPECT_EQ(kept.getData()[1], 128.0f);
    EXPECT_EQ(kept.getData()[2], 255.0f);
    EXPECT_EQ(normalised.getData()[2], 1.0f);
    EXPECT_FLOAT_EQ(normalised.getData()[1], 128.0f / 255.0f);
    EXPECT_THROW((void)image.convertToFloat(7), std::invalid_argument);
}

TEST(Transform4x4, RotationFromToTurnsOneDirectionIntoTheOther)
{
    struct Case {
        Vector3f from;
        Vector3f to;
    };
    const Case cases[] = {
        { { 0, 0, 1 }, { 1, 0, 0 } },
        { { 0, 0, 1 }, { 0, 3, 4 } },
        { { 1, 1, 0 }, { 0, 0, -2 } },
    };
    for (Case c : cases) {
        Vector3f from = c.from;
        Vector3f to = c.to;
        const Matrix4x4f r = rotationFromTo(from, to);
        // Both were normalised in place.
        EXPECT_NEAR(ov::norm(from), 1.0f, 1e-6f);
        EXPECT_NEAR(ov::norm(to), 1.0f, 1e-6f);
        expectNear(transformed(r, from), to, 1e-5f);
    }
}

TEST(Transform4x4, ParallelAndOppositeDirectionsGiveTheIdentity)
{
    for (const Vector3f target : { Vector3f { 0, 0, 5 }, Vector3f { 0, 0, -1 } }) {
        Vector3f from { 0, 0, 1 };
        Vector3f to = target;
        EXPECT_EQ(rotationFromTo(from, to), identity4x4());
    }
}

TEST(Transform4x4, TransposeSwapsRowsAndColumns)
{
    const Matrix4x4f t = transposed4x4(translation4x4({ 1, 2, 3 }));
    EXPECT_EQ(t[12], 1.0f);
    EXPECT_EQ(t[13], 2.0f);
    EXPECT_EQ(t[14], 3.0f);
    EXPECT_EQ(t[3], 0.0f);
}
