#include <miravel/legacy/common/AlignedFrameReflection.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace MIRAVEL::legacy::common {
namespace {

using Direction = std::array<float, 3>;

TEST(AlignedFrameReflection, FramesFollowTheReference)
{
    const float s = 1.0f / std::sqrt(2.0f);
    struct Case {
        Direction n, d, reference;
        Direction world, reflected;
    };
    const std::vector<Case> cases {
        // Straight up in the frame is the normal, mirrored onto itself.
        { { 0.6f, 0.0f, 0.8f }, { 0, 0, 1 }, { 0, 0, -1 }, { 0.6f, 0, 0.8f }, { 0.6f, 0, 0.8f } },
        // The tangent points to where the reference comes from.
        { { 0, 0, 1 }, { 0.6f, 0, 0.8f }, { -s, 0, -s }, { 0.6f, 0, 0.8f }, { -0.6f, 0, 0.8f } },
        { { 0, 0, 1 }, { 0, 0.6f, 0.8f }, { -s, 0, -s }, { 0, 0.6f, 0.8f }, { 0, -0.6f, 0.8f } },
        // A reference along the normal takes the fixed axis: t = (0, 1, 0).
        { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, { 0, -1, 0 } },
        // ... and with |n.x| > |n.y| the axis in the x-z plane.
        { { 1, 0, 0 }, { 1, 0, 0 }, { -1, 0, 0 }, { 0, 0, 1 }, { 0, 0, -1 } },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        Direction world {}, reflected {};
        reflectInAlignedFrame(
            c.n.data(), c.d.data(), reflected.data(), world.data(), c.reference.data());
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(world[k], c.world[k], 1e-6f) << "case " << i << " axis " << k;
            EXPECT_NEAR(reflected[k], c.reflected[k], 1e-6f) << "case " << i << " axis " << k;
        }
    }
}

} // namespace
} // namespace MIRAVEL::legacy::common
