/*
 * Runs a table of small grids through firstOutOfOrderWavelength and checks that
 * isStrictlyAscending agrees, given a std::vector and an Eigen vector. A grid ascends exactly when
 * the returned index equals its size, so an empty grid does.
 */
#include <ov/color/WavelengthGrid.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

TEST(WavelengthGrid, FindsTheFirstValueOutOfOrder)
{
    struct Case {
        const char* title;
        std::vector<float> grid;
        std::size_t firstOutOfOrder;
    };
    // The index is that of the later value of the first bad pair: 400, 410, 410, 420 gives 2. A
    // NaN or infinite value is reported at its own position, even at index 0, where no value
    // precedes it.
    const Case cases[] = {
        { "empty", {}, 0 },
        { "one value", { 550 }, 1 },
        { "uneven steps", { 380, 381, 400, 400.0001f, 780 }, 5 },
        { "repeated", { 400, 410, 410, 420 }, 2 },
        { "each value twice", { 400, 400, 410, 410 }, 1 },
        { "descending", { 700, 600, 500 }, 1 },
        { "a step back", { 400, 410, 405, 420 }, 2 },
        { "NaN first", { nan, 410, 420 }, 0 },
        { "NaN inside", { 400, nan, 420 }, 1 },
        { "NaN alone", { nan }, 0 },
        { "infinite last", { 400, 410, infinity }, 2 },
        { "infinite first", { -infinity, 410 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(ov::firstOutOfOrderWavelength(c.grid.data(), c.grid.size()), c.firstOutOfOrder);
        const bool ascends = c.firstOutOfOrder == c.grid.size();
        EXPECT_EQ(ov::isStrictlyAscending(c.grid), ascends);
        const ov::VectorXf asEigen
            = Eigen::Map<const ov::VectorXf>(c.grid.data(), Eigen::Index(c.grid.size()));
        EXPECT_EQ(ov::isStrictlyAscending(asEigen), ascends);
    }
}

} // namespace
