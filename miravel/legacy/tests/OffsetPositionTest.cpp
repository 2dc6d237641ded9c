/*
 * Checks that offsetPosition moves a camera's centre by a fixed offset expressed in the camera's
 * own axes, which are the rows of its rotation.
 */
#include <miravel/legacy/OffsetPosition.h>

#include <gtest/gtest.h>

#include <array>

using MIRAVEL::legacy::btfdecode::offsetPosition;
using MIRAVEL::legacy::common::CameraCalibration;

TEST(OffsetPosition, OffsetsTheCentreAlongTheRowsOfTheRotation)
{
    struct Case {
        const char* what;
        std::array<float, 9> rotationRows;
        std::array<float, 3> centre;
        std::array<float, 3> expected;
    };
    // The result is the centre plus each offset component times its row. In the quarter turn,
    // -2.048 * (0, -1, 0) adds 2.048 to y and -3.415 * (1, 0, 0) takes 3.415 from x; using columns
    // would flip both signs.
    const Case cases[] = {
        { "identity frame at the origin", { 1, 0, 0, 0, 1, 0, 0, 0, 1 }, { 0, 0, 0 },
            { -2.048f, -3.415f, 2.5f } },
        // A quarter turn about z tells rows from columns.
        { "quarter turn about z", { 0, -1, 0, 1, 0, 0, 0, 0, 1 }, { 1, 2, 3 },
            { 1.0f - 3.415f, 2.0f + 2.048f, 3.0f + 2.5f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraCalibration frame;
        frame.rotation = ov::MatrixT<float, 3, 3>::fromRows(c.rotationRows);
        frame.center = ov::MatrixT<float, 3, 1>(c.centre[0], c.centre[1], c.centre[2]);
        const ov::MatrixT<float, 3, 1> position = offsetPosition(frame);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(position[i], c.expected[i]) << "component " << i;
    }
}
