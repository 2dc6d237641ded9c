// The debug overlay's figures: the axes with their letters and the box's
// twelve edges.
#include <ViewerLibrary/View/Rendering/SceneAxesFigures.h>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

using namespace Libraries::ViewerLibrary::View::Rendering;

TEST(SceneAxesFigures, AxesEndAtTheLengthAndLettersKeepTheirSize)
{
    for (const float length : { 0.5f, 10.0f, 300.0f }) {
        const std::vector<float> points = axesFigure(length);
        // 22 points of three floats: two for each axis, then four, six and six for the letters,
        // each letter following its own axis.
        ASSERT_EQ(points.size(), 66u);
        // The three axes start at the origin and end at the length.
        const std::size_t axisStarts[] = { 0, 18, 42 };
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t start = axisStarts[axis];
            for (std::size_t c = 0; c < 3; ++c) {
                EXPECT_EQ(points[start + c], 0.0f);
                // For axis 1 and length 10, floats 18 to 20 are 0, 0, 0 and floats 21 to 23 are 0,
                // 10, 0.
                EXPECT_EQ(points[start + 3 + c], c == axis ? length : 0.0f);
            }
        }
        // Every letter point lies one unit beyond its axis, within 1 across.
        const std::pair<std::size_t, std::size_t> letters[] = { { 6, 18 }, { 24, 42 }, { 48, 66 } };
        for (std::size_t axis = 0; axis < 3; ++axis)
            for (std::size_t i = letters[axis].first; i < letters[axis].second; i += 3) {
                // The offset stays 1 whether the length is 0.5 or 300, so letters do not scale
                // with the axes.
                EXPECT_EQ(points[i + axis], length + 1.0f);
                for (std::size_t c = 0; c < 3; ++c) {
                    if (c != axis) {
                        EXPECT_LE(std::abs(points[i + c]), 1.0f);
                    }
                }
            }
    }
}

TEST(SceneAxesFigures, BoxHasEachEdgeOnce)
{
    // Six different values, so a swapped axis or corner cannot go unnoticed.
    const std::array<float, 3> minimum { -1, -2, -3 };
    const std::array<float, 3> maximum { 4, 5, 6 };
    const std::vector<float> points = boxFigure(minimum, maximum);
    // 12 edges with two ends of three floats each.
    ASSERT_EQ(points.size(), 72u);
    std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> edges;
    std::map<std::array<float, 3>, int> cornerUse;
    for (std::size_t i = 0; i < points.size(); i += 6) {
        const std::array<float, 3> a { points[i], points[i + 1], points[i + 2] };
        const std::array<float, 3> b { points[i + 3], points[i + 4], points[i + 5] };
        int differing = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_TRUE(a[c] == minimum[c] || a[c] == maximum[c]);
            differing += a[c] != b[c];
        }
        // 0 would be a single point, 2 or 3 a diagonal.
        EXPECT_EQ(differing, 1);
        // Ordering the ends makes an edge from a to b equal to one from b to a, so a repeat in
        // either direction leaves fewer than 12 entries.
        edges.insert(std::minmax(a, b));
        ++cornerUse[a];
        ++cornerUse[b];
    }
    EXPECT_EQ(edges.size(), 12u);
    EXPECT_EQ(cornerUse.size(), 8u);
    // 12 edges have 24 ends, which is three at each of the 8 corners.
    for (const auto& [corner, uses] : cornerUse)
        EXPECT_EQ(uses, 3);
}
