/*
 * Edits resources through the operator that locates them and checks what ends up stored. The
 * editor tests share one small tree, call the editing functions on its operator, and compare the
 * text an h5py script prints with text that `lines` builds. The image tests hand textures to
 * `writeLocatedImages` and compare printed shapes and values in the same way. Reading back closes
 * the file, so `op` and the other node references are dead afterwards; each test therefore makes
 * its script read last.
 */
#include "OperatorTestFile.h"

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/ResourceOperatorEditing.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lumf::ImageOrigin;
using lumf::LumfBaseNode;
using lumf::LumfResourceCollectionNode;
using lumf::LumfResourceLookupOperatorNode;
using lumf::RepresentationParameterType;
using lumf::ResourceLocation;
using lumf::test::OperatorTestFile;
using MIRAVEL::utils::Texture;

namespace {

const ResourceLocation inMaterial(ResourceLocation::Material);
const std::string resources = OperatorTestFile::resourcesPath;
const std::string operators
    = "/com.orvane.Materials/m/com.orvane.Representations/0/com.orvane.Resources/";

/// The material's resources "A" and "Group/B", and an operator "Op" that
/// locates them among entries that locate nothing.
LumfResourceLookupOperatorNode& addEditedResources(OperatorTestFile& file)
{
    file.addData("A", { 2, 2, 1 });
    file.addData("B", { 2, 2, 1 }, &file.add("Group", LumfResourceCollectionNode::staticTypeKey()));
    // "Missing" and "Nowhere/B" lead to no resource and the empty entry names none. The last entry
    // must still reach "Group/B" despite its leading backslash, doubled slash and trailing slash,
    // so separators are tested along with the lookup.
    return file.addOperator(file.addRepresentation("com.orvane.Svbrdf"), "Op",
        { "Missing", "A", "", "Nowhere/B", "\\Group//B/" });
}

/// `names` below the resources "A" and "Group/B", and on the resource
/// collection itself, as read_datasets.py prints them.
std::vector<std::string> editedPaths(const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    // The resource loop is the outer one because `lines` relies on it: with six names, paths 0 to
    // 5 belong to "A", 6 to 11 to "Group/B" and 12 to 17 to the collection.
    for (const char* resource : { "/A/", "/Group/B/", "/" })
        for (const std::string& name : names)
            paths.push_back(resources + resource + name);
    return paths;
}

/// "<path>: <value>" lines: the paths of each resource take the values of
/// `located` in turn; those past `locatedCount` paths are "missing".
std::string lines(
    const std::vector<std::string>& paths, const std::string& located, std::size_t locatedCount)
{
    std::vector<std::string> values;
    // Only text ended by a newline becomes a value, so a last line without one would be dropped;
    // with nothing in `values` the modulo below would divide by zero for a located path.
    for (std::size_t start = 0, end; (end = located.find('\n', start)) != std::string::npos;
         start = end + 1)
        values.push_back(located.substr(start, end - start));
    std::string result;
    // The factor 2 stands for the two located resources. With `locatedCount` 6, path 7 is the
    // second of "Group/B" and takes `values[7 % 6]`, the second value; paths from 12 on are
    // missing.
    for (std::size_t i = 0; i < paths.size(); ++i)
        result += paths[i] + ": "
            + (i < 2 * locatedCount ? values[i % values.size()] : std::string("missing")) + "\n";
    return result;
}

} // namespace

TEST(OperatorEditors, SettingsReachEveryLocatedResourceAndNothingElse)
{
    OperatorTestFile file;
    auto& op = addEditedResources(file);
    lumf::setLocatedColorSpecPath(op, "/com.orvane.ColorSpecs/spec", inMaterial);
    lumf::setLocatedSizeMM(op, 2.5, 40.0, inMaterial);
    lumf::setLocatedTextureOrigin(op, ImageOrigin(ImageOrigin::BOTTOM_LEFT), inMaterial);
    lumf::setLocatedParameterType(
        op, RepresentationParameterType(RepresentationParameterType::Normal), inMaterial);
    // The operator has no metadata child here, so the names go to each located resource's
    // "Layout". "X,Y,Z" is a single name, which is why three entries are expected.
    lumf::setOperatorDimensions(op, { L"V", L"U", L"X,Y,Z" }, inMaterial);

    const std::string expected = "scalar /com.orvane.ColorSpecs/spec\n"
                                 "scalar 2.5\n"
                                 "scalar 40\n"
                                 "scalar BOTTOM_LEFT\n"
                                 "scalar Normal\n"
                                 "3 V U X,Y,Z\n";
    const auto paths
        = editedPaths({ "ColorSpec", "WidthMM", "HeightMM", "TextureOrigin", "Type", "Layout" });
    // The collection itself is not located: an empty entry names nothing.
    EXPECT_EQ(file.read(paths), lines(paths, expected, 6));
}

TEST(OperatorEditors, UnsetValuesAndEmptyPathsRemoveTheSetting)
{
    OperatorTestFile file;
    auto& op = addEditedResources(file);
    // Each setting is stored first; without this the "missing" result would hold even if the
    // removals below did nothing.
    lumf::setLocatedColorSpecPath(op, "/com.orvane.ColorSpecs/spec", inMaterial);
    lumf::setLocatedTextureOrigin(op, ImageOrigin(ImageOrigin::TOP_LEFT), inMaterial);
    lumf::setLocatedParameterType(
        op, RepresentationParameterType(RepresentationParameterType::Color), inMaterial);
    lumf::setOperatorDimensions(op, { L"V", L"U" }, inMaterial);

    lumf::setLocatedColorSpecPath(op, "", inMaterial);
    lumf::setLocatedTextureOrigin(op, ImageOrigin(), inMaterial);
    lumf::setLocatedParameterType(op, RepresentationParameterType(), inMaterial);
    lumf::setOperatorDimensions(op, {}, inMaterial);
    const auto paths = editedPaths({ "ColorSpec", "TextureOrigin", "Type", "Layout" });
    EXPECT_EQ(file.read(paths), lines(paths, "missing\n", 4));
}

TEST(OperatorEditors, ColorSpecNodeGivesItsPathAndClearingRemovesIt)
{
    OperatorTestFile file;
    auto& op = addEditedResources(file);
    LumfBaseNode* spec = file.file().getColorSpecsNode(true)->createChild(
        "spec", lumf::LumfColorSpecNode::staticTypeKey(), false);
    ASSERT_NE(spec, nullptr);
    // Passing null while no spec is set must not leave an empty dataset behind.
    lumf::setLocatedColorSpec(op, nullptr, inMaterial);
    EXPECT_FALSE(file.resources().getChild("A")->hasDataset("ColorSpec"));
    lumf::setLocatedColorSpec(op, spec, inMaterial);
    // Read through the node layer, because the script read would close the file and `op` is still
    // needed for the clearing.
    EXPECT_EQ(file.resources().getChild("A")->readStringData("ColorSpec", {}),
        "/com.orvane.ColorSpecs/spec");
    lumf::clearLocatedColorSpecs(op, inMaterial);
    const auto paths = editedPaths({ "ColorSpec" });
    EXPECT_EQ(file.read(paths), lines(paths, "missing\n", 1));
}

TEST(OperatorEditors, DimensionsGoToTheOperatorsMetadataWhenItHasOne)
{
    OperatorTestFile file;
    auto& op = addEditedResources(file);
    // The metadata child has to exist before the edit: its presence is what moves the names from
    // the resources' "Layout" to "Dimensions".
    ASSERT_NE(lumf::getOrCreateMetaDataNode(op, true), nullptr);
    lumf::setOperatorDimensions(op, { L"V", L"U", L"Lobe" }, inMaterial);
    EXPECT_EQ(
        file.read({ operators + "Op/com.orvane.MetaData/Dimensions", resources + "/A/Layout" }),
        operators + "Op/com.orvane.MetaData/Dimensions: 3 V U Lobe\n" + resources
            + "/A/Layout: missing\n");
}

TEST(OperatorEditors, LocationKindNamesTheScopeTheEntriesAreFoundIn)
{
    OperatorTestFile file;
    auto& op = addEditedResources(file);
    // A second "A" in the file's own collection, so one entry names a resource in either scope and
    // only the kind passed decides which is edited.
    file.addData("A", { 1 }, file.file().getResourcesNode(true));
    lumf::setLocatedTextureOrigin(
        op, ImageOrigin(ImageOrigin::BOTTOM_LEFT), ResourceLocation(ResourceLocation::File));
    // No edit in progress: nothing to edit there, and nothing is created.
    lumf::setLocatedTextureOrigin(
        op, ImageOrigin(ImageOrigin::BOTTOM_LEFT), ResourceLocation(ResourceLocation::InProgress));
    // A default-constructed kind must not fall back to the material: its "A" is expected to stay
    // without an origin.
    lumf::setLocatedTextureOrigin(op, ImageOrigin(ImageOrigin::BOTTOM_LEFT), ResourceLocation());
    EXPECT_EQ(file.read({ "/com.orvane.Resources/A/TextureOrigin", resources + "/A/TextureOrigin",
                  "/com.orvane.Materials/m/com.orvane.Miravel" }),
        "/com.orvane.Resources/A/TextureOrigin: scalar BOTTOM_LEFT\n" + resources
            + "/A/TextureOrigin: missing\n/com.orvane.Materials/m/com.orvane.Miravel: missing\n");
}

TEST(OperatorEditors, ReadOnlyFileIsLeftAsItIs)
{
    OperatorTestFile file;
    addEditedResources(file);
    // Reopening destroys the node tree, so the operator has to be looked up again by path.
    file.reopen(true);
    auto* op = dynamic_cast<LumfResourceLookupOperatorNode*>(
        file.file().getNodeByPath(operators + "Op"));
    ASSERT_NE(op, nullptr);
    lumf::setLocatedColorSpecPath(*op, "/x", inMaterial);
    lumf::setLocatedSizeMM(*op, 1.0, 1.0, inMaterial);
    lumf::setOperatorDimensions(*op, { L"V" }, inMaterial);
    std::vector<Texture<float>> textures { Texture<float>(1, 1, 1, 1) };
    EXPECT_FALSE(lumf::writeLocatedImages(*op, textures, {}, {}, inMaterial));
    const auto paths = editedPaths({ "ColorSpec", "WidthMM", "Layout" });
    EXPECT_EQ(file.read(paths), lines(paths, "missing\n", 3));
}

namespace {

/// A 2 × 1 texture of `channels` channels; channel c of pixel x holds 10c + x.
Texture<float> channelTexture(std::uint64_t channels)
{
    Texture<float> texture(2, 1, 1, channels);
    for (std::uint64_t x = 0; x < 2; ++x)
        for (std::uint64_t c = 0; c < channels; ++c)
            texture(x, 0, 0, c) = static_cast<float>(10 * c + x);
    return texture;
}

} // namespace

TEST(LocatedImages, ChannelsAreSharedEvenlyOverTheLocations)
{
    // One texture of several pixels is stored as plain data, which replaces
    // the mip map made for the location.
    struct Case {
        const char* what;
        std::vector<std::string> locations;
        bool written;
        std::string left, right;
    };
    // The print gives height x width x channels, then the values pixel by pixel. Six channels over
    // two locations are three each: the left takes channels 0 to 2, the right 3 to 5, so its
    // second pixel reads 31 41 51.
    const Case cases[] = {
        { "two locations take three channels each", { "Left", "Maps/Right" }, true,
            "1x2x3 0 10 20 1 11 21", "1x2x3 30 40 50 31 41 51" },
        { "one location takes all", { "Maps/Right" }, true, "missing",
            "1x2x6 0 10 20 30 40 50 1 11 21 31 41 51" },
        { "four locations do not divide six channels", { "Left", "Maps/Right", "C", "D" }, false,
            "missing", "missing" },
        { "no locations", {}, false, "missing", "missing" },
    };
    // One representation and one folder of resources per case, all read
    // back in one go.
    OperatorTestFile file;
    std::vector<std::string> paths;
    std::string expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string folder = "Case" + std::to_string(i) + "/";
        std::vector<std::string> locations;
        for (const std::string& location : c.locations)
            locations.push_back(folder + location);
        auto& op = file.addOperator(file.addRepresentation("com.orvane.Svbrdf"), "Op", locations);
        EXPECT_EQ(
            lumf::writeLocatedImages(op, { channelTexture(6) }, {}, {}, inMaterial), c.written);
        paths.push_back(resources + "/" + folder + "Left/Data");
        expected += paths.back() + ": " + c.left + "\n";
        paths.push_back(resources + "/" + folder + "Maps/Right/Data");
        expected += paths.back() + ": " + c.right + "\n";
    }
    // Compared after the loop because reading closes the file that later cases would still write
    // to.
    EXPECT_EQ(file.read(paths), expected);
}

TEST(LocatedImages, LevelsBecomeMipMapsSplitAlike)
{
    OperatorTestFile file;
    auto& op = file.addOperator(file.addRepresentation("com.orvane.Svbrdf"), "Op", { "L", "R" });
    // A second level of one pixel with the same four channels; its values start at 100 so that
    // they cannot be mistaken for the first level's.
    Texture<float> coarse(1, 1, 1, 4);
    for (std::uint64_t c = 0; c < 4; ++c)
        coarse(0, 0, 0, c) = static_cast<float>(100 + c);
    EXPECT_TRUE(lumf::writeLocatedImages(op, { channelTexture(4), coarse }, {}, {}, inMaterial));
    // Each level becomes a child named by its index. Both split four channels into two and two, so
    // "R" gets channels 2 and 3: 20 30 in the fine level's first pixel, 102 103 in the coarse one.
    EXPECT_EQ(file.read({ resources + "/L/0/Data", resources + "/L/1/Data", resources + "/R/0/Data",
                  resources + "/R/1/Data" }),
        resources + "/L/0/Data: 1x2x2 0 10 1 11\n" + resources + "/L/1/Data: 1x1x2 100 101\n"
            + resources + "/R/0/Data: 1x2x2 20 30 21 31\n" + resources
            + "/R/1/Data: 1x1x2 102 103\n");
}

TEST(LocatedImages, NothingIsWrittenWithoutTexturesOrForUnevenLevels)
{
    OperatorTestFile file;
    auto& op = file.addOperator(file.addRepresentation("com.orvane.Svbrdf"), "Op", { "L", "R" });
    EXPECT_FALSE(lumf::writeLocatedImages(op, {}, {}, {}, inMaterial));
    // A second level with fewer channels than the first cannot be split alike.
    EXPECT_FALSE(
        lumf::writeLocatedImages(op, { channelTexture(6), channelTexture(4) }, {}, {}, inMaterial));
    // The resources themselves are read, not their "Data", so a refused call may not leave an
    // empty node either.
    EXPECT_EQ(file.read({ resources + "/L", resources + "/R" }),
        resources + "/L: missing\n" + resources + "/R: missing\n");
}
