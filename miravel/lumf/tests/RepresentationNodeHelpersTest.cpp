/*
 * Exercises node helpers on small files that each test builds for itself. One group writes
 * datasets and reads them back through name tables or number conversions, another searches
 * operator trees, and the largest follows a lookup operator's location to the resource it names.
 * Those location tests share `LocationFile`, which keeps the operator's path so that it can be
 * found again once the file has been closed and reopened. A few checks at the end of the first
 * block need no file at all: item parameters, new resources and color transforms.
 */
#include "CoreFixtures.h"
#include "LogCapture.h"
#include "MaterialTestSupport.h"
#include "ResourceOperatorTestSupport.h"
#include "ResourceTestFile.h"

#include <lumf/node/DescendantNodes.h>
#include <lumf/node/LocationResources.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ScalarDatasets.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/ModelAttributeReaders.h>
#include <lumf/resource/Resource.h>

#include <ov/color/ColorTransform.h>
#include <ov/color/Colorimetry.h>

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>
#include <hdf5.h>

#include <ov/image/Half.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The node helpers the car-paint readers share with the file code: name-table
// datasets, lookup nodes, model searches, small numeric readers and the
// resource that a lookup operator's location names, checked on files written
// here and read back with h5py.

namespace lumf {
namespace {

using Severity = base::logging::Severity;

// Stores the values as 16-bit halves, so what a test reads back has already lost the precision and
// range of a float. A failed assertion here only leaves this helper; the calling test goes on.
void writeHalves(LumfBaseNode& node, const std::string& name, const std::vector<float>& values)
{
    std::vector<std::uint16_t> bits;
    for (const float value : values)
        bits.push_back(Imath::half(value).bits());
    // The count doubles as the single extent of a one-dimensional dataset and is passed by
    // address.
    const std::uint64_t count = bits.size();
    ASSERT_TRUE(node.writeHalfData(name, bits.data(), 1, &count));
}

// `type` has to describe `Value` in memory: the element size comes from `sizeof(Value)`, but the
// compiler can't check that the HDF5 type agrees with it.
template <typename Value>
void writeValues(
    LumfBaseNode& node, const std::string& name, hid_t type, const std::vector<Value>& values)
{
    const std::uint64_t count = values.size();
    ASSERT_TRUE(node.writeData(name, values.data(), type, sizeof(Value), 1, &count));
}

TEST(NodeNameDatasets, ReadThroughTheirTables)
{
    test::OperatorFile f;
    LumfRepresentationNode& node = *f.addRepresentation(LumfGGXSpecularModelNode::staticTypeKey());

    EXPECT_FALSE(resource::readFresnelVariantDataset(node).isSet());
    ASSERT_TRUE(node.writeStringData("FresnelVariant", L"Schlick1994Normalized"));
    EXPECT_EQ(int(resource::readFresnelVariantDataset(node).value()), 3);
    // A name the table does not list still gives a set entry, with the value 5 and the text kept
    // as written. Later reads and the lookup by name then yield an equal entry.
    ASSERT_TRUE(node.writeStringData("FresnelVariant", L"Foo"));
    const auto foo = resource::readFresnelVariantDataset(node);
    EXPECT_EQ(int(foo.value()), 5);
    EXPECT_EQ(foo.wstring(), L"Foo");
    EXPECT_EQ(resource::readFresnelVariantDataset(node), foo) << "the same entry again";
    EXPECT_EQ(resource::EnumNameTable::valueOfFresnelVariant(L"Foo"), foo);

    // The fallback only stands in for a missing dataset. Once "BrdfModel" is written the stored
    // name wins, and an unlisted name reads as 11 rather than as the fallback.
    const MIRAVEL::decode::BrdfModelVariant fallback(BrdfModelVariantBase::Ward1992);
    EXPECT_EQ(resource::readBrdfModelDataset(node, fallback), fallback);
    EXPECT_FALSE(resource::readBrdfModelDataset(node).isSet());
    ASSERT_TRUE(node.writeStringData("BrdfModel", L"Ross2005"));
    EXPECT_EQ(int(resource::readBrdfModelDataset(node, fallback).value()), 9);
    ASSERT_TRUE(node.writeStringData("BrdfModel", L"Unlisted"));
    EXPECT_EQ(int(resource::readBrdfModelDataset(node).value()), 11);

    // Unlike the two readers above, this one has a set default when the dataset is missing. A
    // dataset that exists but holds an empty text is a different case and gives an unset entry.
    EXPECT_EQ(resource::readTabulationTypeDataset(node).wstring(), L"ThetaFI");
    ASSERT_TRUE(node.writeStringData("Type", L""));
    EXPECT_FALSE(resource::readTabulationTypeDataset(
        node, MIRAVEL::decode::TabulatedBrdfType(TabulatedBrdfTypeBase::ThetaFI))
                     .isSet())
        << "an empty text gives no entry even with a default";
}

TEST(NodeNumbers, SmallDatasetsReadAsTheirKinds)
{
    test::OperatorFile f;
    LumfRepresentationNode& node = *f.addRepresentation("com.orvane.Svbrdf");
    writeHalves(node, "SynthSize", { 3.7f, -2.0f, 70000.0f });
    // 4000000000 lies above the largest signed 32-bit value, 2147483647, so a detour through a
    // signed integer would show up in the result.
    writeValues<std::uint32_t>(node, "Plain", H5T_NATIVE_UINT32, { 7, 4000000000u });
    writeValues<float>(node, "Data", H5T_NATIVE_FLOAT, { 0.25f });
    writeValues<float>(node, "Pair", H5T_NATIVE_FLOAT, { 1.0f, 2.0f });

    std::uint32_t sizes[3] = {};
    // Halves are cut towards zero and limited to the range of the target type: about 3.7 becomes 3
    // and -2 becomes 0.
    ASSERT_TRUE(readUIntDataAllowHalf(node, "SynthSize", sizes, 3));
    // 70000 is beyond the half range: infinity, clamped to the largest value.
    EXPECT_EQ(std::vector<std::uint32_t>(sizes, sizes + 3),
        (std::vector<std::uint32_t> { 3, 0, 4294967295u }));
    std::uint32_t plain[2] = {};
    ASSERT_TRUE(readUIntDataAllowHalf(node, "Plain", plain, 2));
    EXPECT_EQ(plain[1], 4000000000u);
    // The requested count must equal the stored one; a request for three of two values fails
    // instead of being filled in part.
    EXPECT_FALSE(readUIntDataAllowHalf(node, "Plain", plain, 3)) << "another count";
    EXPECT_FALSE(readUIntDataAllowHalf(node, "Missing", plain, 1));

    std::uint16_t shorts[3] = {};
    // The same halves limited to 16 bits: the infinity made from 70000 ends at 65535 here instead
    // of 4294967295.
    ASSERT_TRUE(node.readUInt16Data("SynthSize", shorts, 3));
    EXPECT_EQ(std::vector<std::uint16_t>(shorts, shorts + 3),
        (std::vector<std::uint16_t> { 3, 0, 65535 }));
    EXPECT_FALSE(node.readUInt16Data("SynthSize", shorts, 2));

    // The second argument is what comes back when there is no single value. It is negative so that
    // it can't be mistaken for the stored 0.25.
    EXPECT_FLOAT_EQ(readUniformValue(node, -1.0f), 0.25f);
    ASSERT_TRUE(node.removeData("Data"));
    writeValues<float>(node, "Data", H5T_NATIVE_FLOAT, { 1.0f, 2.0f });
    EXPECT_FLOAT_EQ(readUniformValue(node, -1.0f), -1.0f) << "not exactly one value";
}

TEST(NodeSearches, ModelNodesAndLookupNodes)
{
    test::OperatorFile f;
    LumfRepresentationNode& svbrdf = *f.addRepresentation("com.orvane.Svbrdf");
    EXPECT_EQ(findSpecularModelNode(svbrdf), nullptr);
    LumfRepresentationNode* sum = test::addOperand(svbrdf, 0, "com.orvane.SummationOperator");
    ASSERT_TRUE(sum);
    LumfRepresentationNode* diffuse
        = test::addOperand(*sum, 0, LumfLambertDiffuseModelNode::staticTypeKey());
    LumfRepresentationNode* specular
        = test::addOperand(*sum, 1, LumfWardSpecularModelNode::staticTypeKey());
    ASSERT_TRUE(diffuse && specular);
    // The models are operands of `sum`, which is itself an operand of `svbrdf`, so the search has
    // to go deeper than the direct operands. It also stays below its starting node: from
    // `specular` the sibling `diffuse` is not found.
    EXPECT_EQ(findSpecularModelNode(svbrdf), specular) << "two levels below the summation";
    EXPECT_EQ(findDiffuseModelNode(svbrdf), diffuse);
    EXPECT_EQ(findDiffuseModelNode(*specular), nullptr);

    // The flag decides whether a missing lookup node is made. After one creating call the plain
    // lookup returns that same node.
    EXPECT_EQ(getColorLookupNode(svbrdf, false), nullptr);
    LumfResourceLookupOperatorNode* color = getColorLookupNode(svbrdf, true);
    ASSERT_TRUE(color);
    EXPECT_EQ(color->getName(), "Color");
    EXPECT_EQ(getColorLookupNode(svbrdf, false), color);
    LumfResourceLookupOperatorNode* flakes = getFlakeDataLookupNode(svbrdf, true);
    ASSERT_TRUE(flakes);
    EXPECT_EQ(flakes->getName(), "Data");
    EXPECT_EQ(getLobesLookupNode(svbrdf, true)->getName(), "Lobes");

    // Locations resolved to data and uniform resources.
    f.addImage("image", 2, 2);
    auto* uniform = dynamic_cast<LumfUniformNode*>(
        f.resources->createChild("lobe", LumfUniformNode::staticTypeKey(), false));
    ASSERT_TRUE(uniform);
    // Index 0 names an image, 1 a uniform, 2 nothing, and 3 is past the list. A location that
    // names a resource of the other kind gives null just as an empty one does.
    ASSERT_TRUE(color->writeStringListData("ResourceLocations", { "image", "lobe", "" }));
    EXPECT_EQ(findDataResourceAt(*color, 0), f.resources->getChild("image"));
    EXPECT_EQ(findDataResourceAt(*color, 1), nullptr);
    EXPECT_EQ(findUniformResourceAt(*color, 1), uniform);
    EXPECT_EQ(findUniformResourceAt(*color, 0), nullptr);
    EXPECT_EQ(findUniformResourceAt(*color, 2), nullptr) << "empty location";
    EXPECT_EQ(findDataResourceAt(*color, 3), nullptr) << "past the end";
}

/// A material whose resources hold "Color" and "0_Color", and a lookup
/// operator whose only location is `location`; closed and reopened by the tests.
struct LocationFile {
    // Both "Color" and "0_Color" are taken from the start, so a search for a free name has to go
    // on to "1_Color". Each holds a "Data" dataset, which lets a test tell an old node from a
    // fresh one.
    explicit LocationFile(const std::string& location)
    {
        LumfMaterialNode* material = test::addMaterial(file.file(), "m");
        LumfResourceCollectionNode* resources = material->getResourcesNodeCreating(true);
        for (const char* name : { "Color", "0_Color" })
            writeValues<float>(*resources->createChild(name, LumfDataNode::staticTypeKey(), false),
                "Data", H5T_NATIVE_FLOAT, { 1.0f });
        LumfRepresentationNode* representation
            = test::addRepresentation(*material, "com.orvane.Svbrdf", std::nullopt);
        LumfResourceLookupOperatorNode* lookup = test::OperatorFile::addLookup(
            test::OperatorFile::operatorsOf(*representation), "Color", { location });
        // The path is kept instead of the node pointer because tests close and reopen the file.
        lookupPath = lookup->getPath();
    }

    // Finds the operator anew on each call, in the file as it is open at that moment.
    LumfBaseNode& lookup() { return *file.file().getNodeByPath(lookupPath); }
    std::string dump() { return file.runScript("dump_h5_group.py", "/"); }

    test::ResourceTestFile file;
    std::string lookupPath;
};

// The "m" in this path is the material name that `LocationFile` uses; the two must change
// together.
const std::string materialResourcesPrefix = "com.orvane.Materials/m/com.orvane.Resources/";
const ResourceLocation materialScope(ResourceLocation::Material);

TEST(LocationResources, RenameTakesTheFirstFreeNameAndStoresIt)
{
    // The slashes around the location do not count: it names "Color". That is taken, and so is
    // "0_Color", which leaves "1_Color".
    LocationFile f("/Color/");
    LumfDataNode* made = createResourceData(f.lookup(), 0, true, materialScope);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getName(), "1_Color");
    EXPECT_EQ(made->getTypeKey(), LumfDataNode::staticTypeKey());
    const std::string dump = f.dump();
    EXPECT_NE(dump.find(materialResourcesPrefix + "1_Color/\n"), std::string::npos) << dump;
    // "/Color/" is the lookup operator here, not the resource of that name. The blank at the end
    // of the search text keeps a longer name from matching.
    EXPECT_NE(dump.find("/Color/ResourceLocations string 1 1_Color "), std::string::npos) << dump;
    EXPECT_NE(dump.find(materialResourcesPrefix + "Color/Data "), std::string::npos)
        << "the old resource stays";
}

TEST(LocationResources, WithoutRenameTheResourceIsMadeAnew)
{
    // With renaming off the taken name is used again: the node at "Color" is removed and an empty
    // one is made, so the "Data" written by the fixture is gone.
    LocationFile f("Color");
    LumfDataNode* made = createResourceData(f.lookup(), 0, false, materialScope);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getName(), "Color");
    EXPECT_FALSE(made->hasData("Data")) << "the old node was removed";
    const std::string dump = f.dump();
    EXPECT_NE(dump.find("/Color/ResourceLocations string 1 Color "), std::string::npos) << dump;
    EXPECT_EQ(dump.find("1_Color"), std::string::npos);
}

TEST(LocationResources, AMissingResourceIsMadeAtTheLocation)
{
    // A backslash separates path parts as a slash does, and the missing "Group" is no obstacle.
    // The name is free, so renaming changes nothing.
    LocationFile f("Group\\New");
    LumfDataNode* made = createResourceData(f.lookup(), 0, true, materialScope);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getResourcePath(), "Group/New");
    EXPECT_EQ(createResourceData(f.lookup(), 1, true, materialScope), nullptr)
        << "past the locations";
}

TEST(LocationResources, ReadOnlyFilesAreLeftByteIdentical)
{
    LocationFile f("/Color/");
    // The file is closed before its bytes are read, then reopened read-only for the calls under
    // test.
    f.file.close();
    const std::string before = test::fileBytes(f.file.path());
    f.file.reopen(true);
    {
        test::LogCapture log;
        for (const bool rename : { true, false })
            EXPECT_EQ(createResourceData(f.lookup(), 0, rename, materialScope), nullptr);
        // Each refused call logs the warning once, so the two passes of the loop leave two equal
        // texts.
        const std::vector<std::wstring> expected(
            2, L"File is read-only. No data written or removed.");
        EXPECT_EQ(log.texts(Severity::warning), expected);
    }
    f.file.close();
    EXPECT_EQ(test::fileBytes(f.file.path()), before);
}

TEST(LocationResources, LocationsLeavingTheirScopeAreRefused)
{
    // Three of these climb above the scope: "Color/../../X" goes one step down and two up. "." and
    // "Color/.." end at the scope itself, which is no place for a new resource either.
    for (const char* location : { "../../X", "../Color", "Color/../../X", ".", "Color/.." }) {
        SCOPED_TRACE(location);
        LocationFile f(location);
        f.file.close();
        const std::string before = f.dump();
        // Reopened for writing, so that a null result comes from the location and not from a
        // read-only file.
        f.file.reopen(false);
        for (const bool rename : { true, false })
            EXPECT_EQ(createResourceData(f.lookup(), 0, rename, materialScope), nullptr);
        EXPECT_EQ(f.dump(), before);
    }
    // Reading through ".." is unchanged.
    LocationFile f("Color/../0_Color");
    EXPECT_EQ(findDataResourceAt(f.lookup(), 0)->getName(), "0_Color");
}

TEST(LocationResources, ResourcesByPathBelowANode)
{
    test::ResourceTestFile file;
    LumfResourceCollectionNode& scope = file.resources();
    // An empty path and one made only of slashes both name the scope itself.
    EXPECT_EQ(resolveResourcePath(scope, ""), &scope);
    EXPECT_EQ(resolveResourcePath(scope, "//"), &scope);
    auto* mipMap = file.add<LumfMipMapNode>("Color", LumfMipMapNode::staticTypeKey());
    EXPECT_EQ(resolveResourcePath(scope, "/Color/"), mipMap);
    // Without the create flag a node of another class gives null and stays in place; with it, the
    // next call replaces the mip map.
    EXPECT_EQ(getOrCreateResource<LumfUniformNode>(&scope, "Color", false), nullptr);
    LumfUniformNode* uniform = getOrCreateResource<LumfUniformNode>(&scope, "Color", true);
    ASSERT_TRUE(uniform) << "the mip map is replaced";
    EXPECT_EQ(resolveResourcePath(scope, "Color"), uniform);
    EXPECT_EQ(getOrCreateDataNode(&scope, "", true), nullptr) << "the scope is no data node";
}

TEST(ItemParameters, FloatArraysAndTheirType)
{
    resource::LumfRepresentationItem item;
    EXPECT_EQ(item.getFloatArrayParameter("Angles", { 1.0f }), std::vector<float> { 1.0f });
    item.getParameters()["Angles"] = std::vector<float> { 0.5f, 0.25f };
    EXPECT_EQ(item.getFloatArrayParameter("Angles", {}), (std::vector<float> { 0.5f, 0.25f }));
    // The default covers only a missing parameter. A stored value of another type is not
    // converted: integers asked for as floats throw, and so does the 1.5f asked for as an integer
    // below.
    item.getParameters()["Angles"] = std::vector<std::int32_t> { 1 };
    EXPECT_THROW(item.getFloatArrayParameter("Angles", {}), boost::bad_get);
    item.getParameters()["Count"] = 1.5f;
    EXPECT_THROW(item.getIntParameter("Count", 0), boost::bad_get);
}

TEST(ResourceFactory, SizeAndOriginOfANewResource)
{
    const RepresentationParameterType lobe(RepresentationParameterTypeBase::Lobe);
    // The first argument decides `isTexture`: 0 leaves it false and 1 sets it. Without the later
    // arguments the size is zero and the origin stays unset.
    const resource::ResourcePtr plain = resource::makeResource(0, lobe);
    EXPECT_FALSE(plain->isTexture);
    EXPECT_EQ(plain->widthMM, 0.0);
    EXPECT_FALSE(plain->textureOrigin.isSet());
    const resource::ResourcePtr sized
        = resource::makeResource(1, lobe, { 20.0, 10.0 }, ImageOrigin(ImageOrigin::BOTTOM_LEFT));
    EXPECT_TRUE(sized->isTexture);
    EXPECT_EQ(sized->parameterType, lobe);
    EXPECT_EQ(sized->widthMM, 20.0);
    EXPECT_EQ(sized->heightMM, 10.0);
    EXPECT_EQ(sized->textureOrigin.wstring(), L"BOTTOM_LEFT");
    EXPECT_TRUE(sized->components.empty());
}

TEST(ColorSpecTransforms, TransformToATargetSpec)
{
    const resource::ColorSpecPtr srgb = resource::ColorSpec::sRGB_E();
    // A null target gives no transform instead of an error.
    EXPECT_FALSE(srgb->transformTo(nullptr, 1, true));
    const auto transform = srgb->transformTo(resource::ColorSpec::XYZ_E(), 1, true);
    ASSERT_TRUE(transform);
    EXPECT_EQ(transform->getNumberOfInputChannels(), 3u);
    ov::ColorMatrix fromTransform;
    ov::ColorMatrix fromMaker;
    // `transformTo` and `makeTransformTo` get the same target and arguments, and their matrices
    // must be equal exactly, not just within a tolerance.
    ASSERT_TRUE(transform->getTrichromaticMatrix(fromTransform));
    ASSERT_TRUE(srgb->makeTransformTo(*resource::ColorSpec::XYZ_E(), 1, true)
                    ->getTrichromaticMatrix(fromMaker));
    EXPECT_EQ(fromTransform, fromMaker);
}

} // namespace
} // namespace lumf

namespace lumf {
namespace {

// Runs the renaming case for the node class `T` and returns the type key of the node made. A
// googletest `ASSERT_` macro can't be used in a function that returns a value, so a null result is
// reported as "(none)", which then fails the caller's comparison.
template <class T> std::string uniqueLocationTypeKey()
{
    LocationFile f("/Color/");
    T* made = createLocationResource<T>(f.lookup(), 0, true, materialScope);
    if (!made)
        return "(none)";
    EXPECT_EQ(made->getName(), "1_Color");
    std::vector<std::string> locations;
    EXPECT_TRUE(f.lookup().readStringListData("ResourceLocations", locations));
    EXPECT_EQ(locations, std::vector<std::string> { "1_Color" });
    return made->getTypeKey();
}

TEST(LocationResources, EveryResourceClassTakesTheFirstFreeNameAndStoresIt)
{
    // The keys are spelled out instead of taken from `staticTypeKey()`, so that a change to a key
    // stored in files makes this test fail.
    EXPECT_EQ(uniqueLocationTypeKey<LumfMipMapNode>(), "com.orvane.MipMap");
    EXPECT_EQ(uniqueLocationTypeKey<LumfUniformNode>(), "com.orvane.Uniform");
    EXPECT_EQ(uniqueLocationTypeKey<LumfDataNode>(), "com.orvane.Data");
}

TEST(LocationResources, AUniformReplacesAMipMapOnlyWhenAskedToCreate)
{
    test::ResourceTestFile f;
    f.add("Level", LumfMipMapNode::staticTypeKey());
    EXPECT_EQ(getOrCreateResource<LumfUniformNode>(&f.resources(), "Level", false), nullptr);
    // The leading slash makes no difference: the uniform takes the place of the mip map under the
    // same name "Level".
    LumfUniformNode* made = getOrCreateResource<LumfUniformNode>(&f.resources(), "/Level", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(f.resources().getChild("Level"), made);
}

TEST(ResourceChildren, AppendedDataNodesAreNamedByTheChildCount)
{
    test::ResourceTestFile f;
    auto* levels = f.add("Levels", LumfMipMapNode::staticTypeKey());
    ASSERT_NE(levels, nullptr);
    for (const char* expected : { "0", "1", "2" }) {
        // The new name is the number of children before the call: "0" for an empty node, then "1"
        // and "2".
        LumfDataNode* appended = appendDataNode(*levels);
        ASSERT_NE(appended, nullptr);
        EXPECT_EQ(appended->getName(), expected);
    }
    // A gap makes the count name an existing child: nothing is replaced.
    ASSERT_TRUE(levels->removeChild("0"));
    // With "0" gone the children are "1" and "2". The count is 2, that name is taken, and the call
    // returns null.
    EXPECT_EQ(appendDataNode(*levels), nullptr);
}

TEST(ResourceChildren, LookupOperatorChildrenReplaceOnlyWhenAsked)
{
    test::ResourceTestFile f;
    auto* resource = f.add("Tex", LumfDataNode::staticTypeKey());
    ASSERT_NE(resource, nullptr);
    LumfResourceLookupOperatorNode* first
        = resource->createResourceLookupOperatorNode("Lookup", false);
    ASSERT_NE(first, nullptr);
    // With the flag off a taken name gives null and the first operator stays; with it on, a new
    // operator takes over the name. `first` is not used after that.
    EXPECT_EQ(resource->createResourceLookupOperatorNode("Lookup", false), nullptr);
    LumfResourceLookupOperatorNode* second
        = resource->createResourceLookupOperatorNode("Lookup", true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(resource->getChild("Lookup"), second);
}

} // namespace
} // namespace lumf
