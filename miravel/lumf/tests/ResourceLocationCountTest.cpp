/*
 * Checks how setNumResourceLocations grows, shrinks or leaves alone the location list of a lookup
 * operator. Each test builds representations and operators in an OperatorTestFile, resizes a list
 * through its node and compares the text that file.read gives for the dataset's path. That text is
 * the path, a colon, the number of entries and the entries, or "missing" when nothing is stored.
 * Tests that reopen the file look the node up again by its path before they resize.
 */
#include "OperatorTestFile.h"

#include <lumf/node/ResourceOperatorEditing.h>

#include <gtest/gtest.h>

using lumf::LumfResourceLookupOperatorNode;
using lumf::test::OperatorTestFile;

namespace {

const std::string specularOperators
    = "/com.orvane.Materials/m/com.orvane.Representations/0/com.orvane.Resources/";

} // namespace

TEST(LocationCount, ResizingKeepsAppendsOrStartsFromTheSemanticDefault)
{
    struct Case {
        const char* what;
        std::vector<std::string> locations;
        std::size_t count;
        // Count first, then the entries, separated by spaces, as file.read prints them.
        std::string stored;
    };
    // In the third row the digits come off "Color0", so the stem "Color" is free and is used bare,
    // then "Color1". In the fourth, "A", "A1" and "A2" are all taken, so the two new entries
    // become "A3" and "A4".
    const Case cases[] = {
        { "an empty list of lobes starts at the default, numbered", {}, 3,
            "3 SpecularModel/Lobes/1 SpecularModel/Lobes/2 SpecularModel/Lobes/3" },
        { "one new entry is the default itself", {}, 1, "1 SpecularModel/Lobes" },
        { "new entries take the first entry's stem, unique", { "Color0" }, 3,
            "3 Color0 Color Color1" },
        { "a stem that is taken goes on counting", { "A1", "A", "A2" }, 5, "5 A1 A A2 A3 A4" },
        { "shrinking keeps the first entries", { "a", "b", "c" }, 1, "1 a" },
        { "the same length writes nothing", { "x", "y" }, 2, "2 x y" },
    };
    // One representation per case, all read back in one go.
    OperatorTestFile file;
    std::vector<std::string> paths;
    std::string expected;
    for (const Case& c : cases) {
        auto& model = file.addRepresentation("com.orvane.GGXSpecularModel");
        lumf::setNumResourceLocations(file.addOperator(model, "Lobes", c.locations), c.count);
        paths.push_back(model.getPath() + "/com.orvane.Resources/Lobes/ResourceLocations");
        // Grows in the same order as paths, because the whole output is compared as one string.
        expected += paths.back() + ": " + c.stored + "\n";
    }
    EXPECT_EQ(file.read(paths), expected);
}

TEST(LocationCount, LegacySourcesAreReadButNeverWritten)
{
    OperatorTestFile file;
    auto& model = file.addRepresentation("com.orvane.GGXSpecularModel");
    file.addOperator(model, "Color").writeStringListData("Sources", { "First", "Second" });
    const std::string base = specularOperators + "Color/";
    // A failed ASSERT_NE leaves just this lambda, so the test body goes on to its next read.
    const auto resize = [&](std::size_t count) {
        file.reopen(false);
        auto* color = dynamic_cast<LumfResourceLookupOperatorNode*>(
            file.file().getNodeByPath(specularOperators + "Color"));
        ASSERT_NE(color, nullptr);
        lumf::setNumResourceLocations(*color, count);
    };
    // The two legacy sources already count as two locations, so nothing is written and the new
    // dataset stays missing.
    resize(2);
    EXPECT_EQ(file.read({ base + "ResourceLocations" }), base + "ResourceLocations: missing\n");
    // Going from two to one does write: "First" is carried over into ResourceLocations, while
    // Sources keeps both entries.
    resize(1);
    EXPECT_EQ(file.read({ base + "ResourceLocations", base + "Sources" }),
        base + "ResourceLocations: 1 First\n" + base + "Sources: 2 First Second\n");
}

TEST(LocationCount, AnOperatorInNoSlotStartsBelowItsTopRepresentation)
{
    OperatorTestFile file;
    auto& svbrdf = file.addRepresentation("com.orvane.Svbrdf");
    // Not in the representation's resource-operator collection: no semantic.
    auto* loose = dynamic_cast<LumfResourceLookupOperatorNode*>(
        svbrdf.createChild("Loose", LumfResourceLookupOperatorNode::staticTypeKey(), false));
    ASSERT_NE(loose, nullptr);
    lumf::setNumResourceLocations(*loose, 2);
    const std::string path
        = "/com.orvane.Materials/m/com.orvane.Representations/0/Loose/ResourceLocations";
    EXPECT_EQ(file.read({ path }),
        path + ": 2 com.orvane.Svbrdf/NewResource/1 com.orvane.Svbrdf/NewResource/2\n");
}

TEST(LocationCount, ReadOnlyFileKeepsItsList)
{
    OperatorTestFile file;
    file.addOperator(file.addRepresentation("com.orvane.GGXSpecularModel"), "Color", { "C" });
    file.reopen(true);
    auto* color = dynamic_cast<LumfResourceLookupOperatorNode*>(
        file.file().getNodeByPath(specularOperators + "Color"));
    ASSERT_NE(color, nullptr);
    // Asks for three entries so that a write would show; the list must still read back as the
    // single "C".
    lumf::setNumResourceLocations(*color, 3);
    EXPECT_EQ(file.read({ specularOperators + "Color/ResourceLocations" }),
        specularOperators + "Color/ResourceLocations: 1 C\n");
}
