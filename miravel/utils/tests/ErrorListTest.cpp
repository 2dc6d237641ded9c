/*
 * Checks the message that throwWithItemList builds from a heading and a list of items, and the
 * value that `quantile` picks from unsorted, possibly strided half floats.
 */
#include <miravel/utils/ErrorList.h>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace MIRAVEL::utils;

TEST(ErrorList, JoinsTheNonEmptyItems)
{
    struct Case {
        std::vector<std::string> items;
        const char* text;
    };
    // Empty items leave no separator behind, and a list of nothing else still yields the heading.
    for (const Case& c : { Case { { "", "a", "", "b" }, "M: a, b" }, Case { { "", "" }, "M: " },
             Case { { "x" }, "M: x" } }) {
        try {
            throwWithItemList(c.items, "M");
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

TEST(ErrorList, Quantiles)
{
    auto halves = [](std::initializer_list<float> values) {
        std::vector<Imath::half> out;
        for (float v : values)
            out.emplace_back(v);
        return out;
    };
    const auto three = halves({ 3, 1, 2 });
    EXPECT_EQ(float(quantile(0.5f, three.data(), 3, 1)), 2.0f);
    EXPECT_EQ(float(quantile(1.0f, three.data(), 3, 1)), 3.0f);
    // Quantiles beyond 0 and 1 act as the nearest end, and a count of zero gives 0.
    EXPECT_EQ(float(quantile(-1.0f, three.data(), 3, 1)), 1.0f);
    EXPECT_EQ(float(quantile(7.0f, three.data(), 3, 1)), 3.0f);
    EXPECT_EQ(float(quantile(0.5f, three.data(), 0, 1)), 0.0f);

    std::vector<Imath::half> hundred;
    for (int i = 100; i > 0; --i)
        hundred.emplace_back(float(i));
    // The values run downwards, so position alone gives the wrong answer. The second smallest of
    // 100 is expected.
    EXPECT_EQ(float(quantile(0.01f, hundred.data(), 100, 1)), 2.0f);
    EXPECT_EQ(
        float(quantile(0.01f, hundred.data(), 50, 2)), 2.0f); // every other value: 100, 98, ..., 2

    // Strided channel 1 of interleaved pairs, with a NaN that ranks last.
    const auto pairs = halves({ 0, 5, 0, std::numeric_limits<float>::quiet_NaN(), 0, 4 });
    EXPECT_EQ(float(quantile(0.0f, pairs.data() + 1, 3, 2)), 4.0f);
}
