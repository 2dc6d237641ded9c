/*
 * Asks an operator about its parameter type, dimensions, precision, wavelengths and texture
 * origin, and checks where each answer comes from. The queries look at the located resources
 * first; the type and dimensions fall back to the operator's metadata, and the origin to a legacy
 * handedness record and then to the caller's default. The table-driven tests build a new file per
 * row, so no row sees another's data. Answers are taken from the live nodes; the script read,
 * which closes the file, is not used.
 */
#include "OperatorTestFile.h"

#include <lumf/node/ResourceOperatorEditing.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using lumf::ImageOrigin;
using lumf::LumfBaseNode;
using lumf::LumfDataNode;
using lumf::LumfMetaDataNode;
using lumf::LumfResourceLookupOperatorNode;
using lumf::LumfResourceNode;
using lumf::RepresentationParameterType;
using lumf::test::OperatorTestFile;

namespace {

using Type = RepresentationParameterType;

/// A representation whose operator "Op" locates `locations` in the
/// material's resources.
LumfResourceLookupOperatorNode& addOperator(
    OperatorTestFile& file, const std::vector<std::string>& locations)
{
    // Each call adds a representation of its own, so a test may call this twice on one file though
    // the operator's name stays the same.
    return file.addOperator(file.addRepresentation("com.orvane.Svbrdf"), "Op", locations);
}

void writeText(LumfBaseNode& node, const std::string& name, const std::wstring& text)
{
    node.writeStringData(name, text);
}

} // namespace

TEST(OperatorMetadata, MetaDataChildIsFoundOnlyAsMetaDataAndMadeOnRequest)
{
    OperatorTestFile file;
    auto& op = addOperator(file, {});
    EXPECT_EQ(lumf::getMetaDataNode(op), nullptr);
    EXPECT_EQ(lumf::getOrCreateMetaDataNode(op, false), nullptr);
    // A child with the right name but another class stands in the way; the creating call below
    // must still end with a node of the metadata class, which the plain query then finds.
    ASSERT_NE(op.createChild("com.orvane.MetaData", "com.orvane.Regular", false), nullptr);
    EXPECT_EQ(lumf::getMetaDataNode(op), nullptr) << "a child of another class is no metadata";
    LumfMetaDataNode* made = lumf::getOrCreateMetaDataNode(op, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getTypeKey(), "com.orvane.MetaData");
    EXPECT_EQ(lumf::getMetaDataNode(op), made);
    EXPECT_EQ(lumf::getOrCreateMetaDataNode(op, true), made);
}

TEST(OperatorMetadata, ParameterTypeComesFromTheResourcesThenTheMetadata)
{
    struct Case {
        const char* what;
        // `nullopt` writes no dataset at all, whereas an empty string is written and counts as a
        // stored value.
        std::optional<std::wstring> firstType, secondType, metaDataType;
        std::wstring expected; // empty: unset
        std::int32_t value;
    };
    // In the first row "First" has no type, so the search goes on to "Second" and its IOR beats
    // the metadata's Color. The empty metadata type gives an unset result, not the default Alpha:
    // the default applies only where no type is stored at all.
    const Case cases[] = {
        { "the first set type of a located resource", std::nullopt, L"IOR", L"Color", L"IOR", 8 },
        { "the metadata when no resource has one", std::nullopt, std::nullopt, L"Height", L"Height",
            3 },
        { "an empty metadata type is unset", std::nullopt, std::nullopt, L"", L"", -1 },
        { "an unknown name is kept", std::nullopt, std::nullopt, L"Sparkle", L"Sparkle", 10 },
        { "else the default", std::nullopt, std::nullopt, std::nullopt, L"Alpha", 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OperatorTestFile file;
        auto& first = file.addData("First", { 1 });
        auto& second = file.addData("Second", { 1 });
        if (c.firstType)
            writeText(first, "Type", *c.firstType);
        if (c.secondType)
            writeText(second, "Type", *c.secondType);
        // Two entries that locate nothing come first, so a search that stopped at a failed lookup
        // would show up.
        auto& op = addOperator(file, { "Missing", "", "First", "Second" });
        if (c.metaDataType)
            writeText(*lumf::getOrCreateMetaDataNode(op, true), "Type", *c.metaDataType);
        const Type type = lumf::getOperatorParameterType(op, Type(Type::Alpha));
        EXPECT_EQ(type.wstring(), c.expected);
        if (c.value >= 0) {
            EXPECT_EQ(static_cast<std::int32_t>(type.value()), c.value);
        } else {
            EXPECT_FALSE(type.isSet());
        }
    }
}

TEST(OperatorMetadata, DimensionsComeFromTheResourceLayoutThenTheMetadata)
{
    OperatorTestFile file;
    auto& group = file.add("Group", lumf::LumfResourceCollectionNode::staticTypeKey());
    file.addData("Inner", { 2, 2, 3 }, &group);
    auto& op = addOperator(file, { "Missing", "Group/Inner" });
    std::vector<std::wstring> dimensions;
    EXPECT_FALSE(lumf::getOperatorDimensions(op, dimensions));

    lumf::getOrCreateMetaDataNode(op, true)->writeWStringListData("Dimensions", { L"X", L"Y" });
    EXPECT_TRUE(lumf::getOperatorDimensions(op, dimensions));
    EXPECT_EQ(dimensions, (std::vector<std::wstring> { L"X", L"Y" }));

    // The layout is inherited from the resource's collection and wins.
    group.writeWStringListData("Layout", { L"V", L"U", L"R,G,B" });
    // `dimensions` still holds X and Y from the call before, so this also shows that the output is
    // replaced, not appended to.
    EXPECT_TRUE(lumf::getOperatorDimensions(op, dimensions));
    EXPECT_EQ(dimensions, (std::vector<std::wstring> { L"V", L"U", L"R,G,B" }));
}

TEST(OperatorMetadata, HalfPrecisionNeedsEveryLocatedResourceStoredAsHalf)
{
    struct Case {
        const char* what;
        std::vector<std::string> locations;
        bool expected;
    };
    // Entries that locate nothing are passed over, but one float resource among the located ones
    // is enough for false. With nothing located the answer is false too, rather than true for want
    // of a counterexample.
    const Case cases[] = {
        { "all located resources half", { "Half", "Missing", "HalfToo" }, true },
        { "one located resource float", { "Half", "Float" }, false },
        { "nothing located", { "Missing", "" }, false },
        { "no locations", {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OperatorTestFile file;
        const std::uint16_t halves[] = { 0x3c00, 0x4000 };
        const std::uint64_t extent = 2;
        file.add<LumfDataNode>("Half", LumfDataNode::staticTypeKey())
            .writeHalfData("Data", halves, 1, &extent);
        file.add<LumfDataNode>("HalfToo", LumfDataNode::staticTypeKey())
            .writeHalfData("Data", halves, 1, &extent);
        file.addData("Float", { 2 });
        EXPECT_EQ(lumf::isHalfPrecisionOperator(addOperator(file, c.locations)), c.expected);
    }
}

TEST(OperatorMetadata, WavelengthsOfTheFirstLocatedSpectrum)
{
    OperatorTestFile file;
    // A located data resource without wavelengths: alone it gives false, and in front of the
    // spectrum it is passed over.
    file.addData("NotASpectrum", { 3 });
    auto& spectrum = file.add("Spectrum", lumf::LumfSpectrumNode::staticTypeKey());
    const float wavelengths[] = { 400.0F, 550.0F, 700.0F };
    const std::uint64_t extent = 3;
    spectrum.writeData("Wavelengths", wavelengths, H5T_NATIVE_FLOAT, sizeof(float), 1, &extent);
    spectrum.writeData("Data", wavelengths, H5T_NATIVE_FLOAT, sizeof(float), 1, &extent);

    std::vector<float> out;
    EXPECT_FALSE(lumf::getOperatorWavelengths(addOperator(file, { "NotASpectrum" }), out));
    EXPECT_TRUE(
        lumf::getOperatorWavelengths(file.addOperator(file.addRepresentation("com.orvane.Svbrdf"),
                                         "Op", { "NotASpectrum", "Spectrum" }),
            out));
    EXPECT_EQ(out, (std::vector<float> { 400.0F, 550.0F, 700.0F }));
}

TEST(OperatorMetadata, TextureOriginOfTheResourceElseTheLegacyHandednessElseTheDefault)
{
    struct Case {
        const char* what;
        int major;
        const char* location;
        std::optional<std::wstring> ownOrigin;
        // Unset means no processing record is made; 0 and 1 are stored as its "RightHanded".
        std::optional<std::uint8_t> rightHanded;
        ImageOrigin::value_type expected;
    };
    // The rows are set against each other: the first has handedness 0, which alone would give top
    // left, yet its own origin wins. The last stores the same 0 under version 1 and expects bottom
    // left, the default passed in, so the record was not consulted.
    const Case cases[] = {
        { "the resource's own origin", 0, "Data", L"BOTTOM_LEFT", 0, ImageOrigin::BOTTOM_LEFT },
        { "a resource in a collection inherits top left", 1, "Data", std::nullopt, std::nullopt,
            ImageOrigin::TOP_LEFT },
        { "version 0: right-handed is bottom left", 0, "Missing", std::nullopt, 1,
            ImageOrigin::BOTTOM_LEFT },
        { "version 0: left-handed is top left", 0, "Missing", std::nullopt, 0,
            ImageOrigin::TOP_LEFT },
        { "version 0 without handedness: the default", 0, "Missing", std::nullopt, std::nullopt,
            ImageOrigin::BOTTOM_LEFT },
        { "version 1 never asks the handedness", 1, "Missing", std::nullopt, 0,
            ImageOrigin::BOTTOM_LEFT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OperatorTestFile file;
        file.file().setVersion(lumf::LumfVersion { c.major, 9, 0 });
        auto& data = file.addData("Data", { 2, 2, 1 });
        if (c.ownOrigin)
            writeText(data, "TextureOrigin", *c.ownOrigin);
        auto& representation = file.addRepresentation("com.orvane.Svbrdf");
        auto& op = file.addOperator(representation, "Op", { c.location });
        if (c.rightHanded) {
            // The record lives under the material, and the representation points to it by the path
            // in its "ProcessingInfo" link, so both the record and the link are needed for a
            // handedness row.
            auto& record = file.add<LumfBaseNode>(
                "Processing", lumf::LumfProcessingInfoNode::staticTypeKey(), &file.material());
            const std::uint64_t one = 1;
            record.writeBooleanData("RightHanded", &*c.rightHanded, 1, &one);
            representation.writeLink("ProcessingInfo", record.getPath());
        }
        EXPECT_EQ(lumf::getOperatorTextureOrigin(op, ImageOrigin(ImageOrigin::BOTTOM_LEFT), 0),
            c.expected);
    }
}
