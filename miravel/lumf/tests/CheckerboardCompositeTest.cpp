#include <lumf/preview/CheckerboardComposite.h>

#include "StrideErrorCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

/// The background the checkerboard draws into a one-channel image of
/// `width` x `height`: in carries alpha 0 everywhere, so nothing covers it.
std::vector<float> checkerboard(std::uint64_t width, std::uint64_t height, bool phase)
{
    const std::vector<float> in(width * height * 2, 0.0f);
    std::vector<float> out(width * height, -1.0f);
    lumf::compositeOverCheckerboard(
        { in.data(), 2 }, { out.data(), 1 }, {}, { width, height, 1, 1 }, phase, true, true);
    return out;
}

TEST(CheckerboardComposite, ShadedCells)
{
    struct Case {
        std::uint64_t x, y;
        bool phase;
        float expected;
    };
    // Width 4: cells of one pixel. Bright cells are 0.75 times the z of the
    // normalised direction (1 - 2(x + 0.5)/w, 1 - 2(y + 0.5)/h, 1).
    const Case cases[] = {
        { 0, 0, false, 0.0f },
        { 0, 0, true, 0.5144958f }, // 0.75 / sqrt(2.125)
        { 1, 0, false, 0.5883484f }, // 0.75 / sqrt(1.625)
        { 1, 0, true, 0.0f },
        { 1, 1, true, 0.7071068f }, // 0.75 / sqrt(1.125)
        { 1, 1, false, 0.0f },
    };
    for (const Case& c : cases) {
        const std::vector<float> board = checkerboard(4, 4, c.phase);
        EXPECT_NEAR(board[c.y * 4 + c.x], c.expected, 1e-7) << c.x << "," << c.y << " " << c.phase;
    }

    // Neighbours alternate at width 4; at width 16 the cells are 4 wide.
    const std::vector<float> small = checkerboard(4, 1, false);
    for (std::uint64_t x = 0; x < 4; ++x)
        EXPECT_EQ(small[x] == 0.0f, x % 2 == 0) << x;
    const std::vector<float> wide = checkerboard(16, 8, false);
    for (std::uint64_t y = 0; y < 8; ++y)
        for (std::uint64_t x = 0; x < 16; ++x)
            EXPECT_EQ(wide[y * 16 + x] == 0.0f, (x / 4 + y / 4) % 2 == 0) << x << "," << y;
    // Widths below 4 still have cells of one pixel.
    const std::vector<float> narrow = checkerboard(2, 2, false);
    EXPECT_EQ(narrow[0], 0.0f);
    EXPECT_GT(narrow[1], 0.0f);
    EXPECT_GT(narrow[2], 0.0f);
    EXPECT_EQ(narrow[3], 0.0f);
}

// Over a given background (drawChecker clear) of 0.4, colour 0.2 with
// transmittance 0.5: out = (t^2 b + c) A + (1 - A)^2 b.
TEST(CheckerboardComposite, CompositesOverTheBackground)
{
    struct Case {
        std::string name;
        bool hasAlpha;
        bool withTransmittance;
        float alpha;
        float expected;
    };
    const float b = 0.4f, c = 0.2f, t = 0.5f;
    const Case cases[] = {
        { "opaque", true, false, 1.0f, c },
        { "opaque, transmissive", true, true, 1.0f, t * t * b + c },
        { "half", true, false, 0.5f, c * 0.5f + 0.25f * b },
        { "half, transmissive", true, true, 0.5f, (t * t * b + c) * 0.5f + 0.25f * b },
        { "transparent", true, true, 0.0f, b },
        { "negative alpha", true, false, -0.5f, b },
        { "no alpha", false, false, 0.0f, c },
        { "no alpha, transmissive", false, true, 0.0f, t * t * b + c },
    };
    for (const Case& k : cases) {
        // Two pixels of two channels; in carries alpha (or a value that is
        // not read), out and transmittance have a spare value per pixel.
        const std::vector<float> in = { c, c, k.alpha, c, c, k.alpha };
        const std::vector<float> through = { t, t, 9.0f, t, t, 9.0f };
        std::vector<float> out = { b, b, 7.0f, b, b, 7.0f };
        lumf::compositeOverCheckerboard({ in.data(), 3 }, { out.data(), 3 },
            { k.withTransmittance ? through.data() : nullptr, 3 }, { 2, 1, 1, 2 }, false,
            k.hasAlpha, false);
        for (std::size_t p = 0; p < 2; ++p) {
            EXPECT_FLOAT_EQ(out[3 * p], k.expected) << k.name;
            EXPECT_FLOAT_EQ(out[3 * p + 1], k.expected) << k.name;
            EXPECT_EQ(out[3 * p + 2], 7.0f) << k.name << ": value beyond the channels written";
        }
    }
}

TEST(CheckerboardComposite, StridesTooSmallThrowBeforeWriting)
{
    const std::vector<float> in(64, 0.5f);
    const std::vector<float> through(64, 0.5f);
    std::vector<float> out(64, 7.0f);
    const ov::ImageDimensions size { 4, 4, 1, 3 };
    const StrideErrorCase cases[] = {
        { "output",
            [&] {
                lumf::compositeOverCheckerboard(
                    { in.data(), 4 }, { out.data(), 2 }, {}, size, false, true, true);
            } },
        { "input without room for alpha",
            [&] {
                lumf::compositeOverCheckerboard(
                    { in.data(), 3 }, { out.data(), 3 }, {}, size, false, true, true);
            } },
        { "transmittance",
            [&] {
                lumf::compositeOverCheckerboard({ in.data(), 4 }, { out.data(), 3 },
                    { through.data(), 2 }, size, false, true, true);
            } },
    };
    for (const StrideErrorCase& strideCase : cases) {
        expectStrideError(strideCase);
        const std::string& name = strideCase.first;
        EXPECT_EQ(out, std::vector<float>(64, 7.0f)) << name;
    }
    // Without alpha the colour values alone are enough.
    lumf::compositeOverCheckerboard(
        { in.data(), 3 }, { out.data(), 3 }, {}, size, false, false, true);
    EXPECT_EQ(out[0], 0.5f);
}

} // namespace
