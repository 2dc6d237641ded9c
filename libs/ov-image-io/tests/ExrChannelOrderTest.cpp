/*
 * Compares the output of orderChannelNames with the image order expected for lists of channel
 * names sorted by byte, as an OpenEXR file stores them.
 */
#include "ExrChannelOrder.h"

#include <gtest/gtest.h>

namespace ov::detail {
namespace {

using Names = std::vector<std::string>;

TEST(ExrChannelOrder, ColourChannelsComeFirst)
{
    // Inputs are in channel-list (byte) order.
    const struct {
        // Only a complete R, G, B set is rearranged: x.B, x.G stay as they are, while B, G, R
        // beside them become R, G, B and follow the layer.
        Names names;
        Names ordered;
    } cases[] = {
        { { "A", "B", "G", "R" }, { "R", "G", "B", "A" } },
        { { "A", "B" }, { "A", "B" } },
        { { "G", "R" }, { "G", "R" } },
        { { "A", "Y", "Z" }, { "Y", "A", "Z" } },
        { { "A", "L" }, { "L", "A" } },
        { { "Y", "a", "y" }, { "Y", "a", "y" } },
        { { "BY", "RY" }, { "BY", "RY" } },
        { { "A", "color.B", "color.G", "color.R", "diffuse.B", "diffuse.G", "diffuse.R" },
            { "color.R", "color.G", "color.B", "diffuse.R", "diffuse.G", "diffuse.B", "A" } },
        { { "Z", "a.B", "a.G", "a.R", "color.Y", "color.Z" },
            { "color.Y", "color.Z", "a.R", "a.G", "a.B", "Z" } },
        { { ".R", "R.", "x" }, { ".R", "R.", "x" } },
        { { "B", "G", "R", "x.B", "x.G" }, { "x.B", "x.G", "R", "G", "B" } },
        { {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(orderChannelNames(c.names), c.ordered) << testing::PrintToString(c.names);
}

// The name a.b.R starts with "a." as well as "a.b.", so collecting layer a by prefix alone would
// list it under both.
TEST(ExrChannelOrder, NestedLayersListEachChannelOnce)
{
    EXPECT_EQ(orderChannelNames({ "a.X", "a.b.R" }), (Names { "a.X", "a.b.R" }));
    EXPECT_EQ(orderChannelNames({ "a.B", "a.G", "a.R", "a.b.B", "a.b.G", "a.b.R", "a.b.c.Y" }),
        (Names { "a.R", "a.G", "a.B", "a.b.R", "a.b.G", "a.b.B", "a.b.c.Y" }));
}

} // namespace
} // namespace ov::detail
