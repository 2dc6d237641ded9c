/*
 * Checks what a representation learns from the resources its operators name: the operators and
 * resources it collects, its size in pixels and millimetres, whether it varies over the surface
 * and whether it can be rendered spectrally. The tests create images in the material, add lookup
 * operators that refer to them by location, and then question the representation. Operators of
 * operands count for the outer representation too. Changing one stored value or location between
 * questions shows which input decides the answer.
 */
#include "ResourceOperatorTestSupport.h"

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceOperatorQueries.h>

#include <gtest/gtest.h>

using lumf::LumfBaseNode;
using lumf::LumfDataNode;
using lumf::LumfRepresentationNode;
using lumf::LumfResourceLookupOperatorNode;
using lumf::LumfResourceNode;
using lumf::LumfVersion;
using lumf::test::addOperand;
using lumf::test::OperatorFile;
using lumf::test::writeFloat;
using lumf::test::writeInt;

TEST(RepresentationResources, DistinctOperatorsAndResources)
{
    OperatorFile f;
    LumfDataNode* a = f.addImage("a", 8, 4);
    LumfDataNode* b = f.addImage("b", 2, 16);
    LumfRepresentationNode* svbrdf = f.addRepresentation("com.orvane.Svbrdf");
    LumfRepresentationNode* diffuse = addOperand(*svbrdf, 0, "com.orvane.LambertDiffuseModel");
    auto& own = OperatorFile::operatorsOf(*svbrdf);
    // Names b before a, while the two operators of the diffuse model name just a. The overlap is
    // what the collecting functions have to reduce.
    LumfResourceLookupOperatorNode* alpha = OperatorFile::addLookup(own, "Alpha", { "b", "a" });
    auto& diffuseOperators = OperatorFile::operatorsOf(*diffuse);
    LumfResourceLookupOperatorNode* color
        = OperatorFile::addLookup(diffuseOperators, "Color", { "a" });
    LumfResourceLookupOperatorNode* normal
        = OperatorFile::addLookup(diffuseOperators, "Normal", { "a" });

    // Starts with `alpha` already in the list. The result has it once and at the end, so the
    // function replaces the old content instead of appending to it.
    std::vector<LumfResourceLookupOperatorNode*> operators { alpha };
    lumf::collectResourceLookupOperators(*svbrdf, operators, false);
    EXPECT_EQ(operators, (std::vector<LumfResourceLookupOperatorNode*> { color, normal, alpha }));
    // With `true`, operators that name the same resources count once: Normal names just "a", as
    // Color does, and drops out. Alpha names "b" and "a" and stays.
    lumf::collectResourceLookupOperators(*svbrdf, operators, true);
    EXPECT_EQ(operators, (std::vector<LumfResourceLookupOperatorNode*> { color, alpha }));

    std::vector<LumfResourceNode*> resources;
    lumf::collectRepresentationResources(*svbrdf, resources);
    // All three operators name a, yet it is listed once.
    EXPECT_EQ(resources, (std::vector<LumfResourceNode*> { a, b }));

    // Width and height are the largest over the resources, taken separately: a is 8 by 4 and b is
    // 2 by 16, which gives 8 by 16, a size neither image has. The diffuse model sees a alone and
    // answers 4 for the height.
    EXPECT_EQ(svbrdf->getWidthPixel(), 8);
    EXPECT_EQ(svbrdf->getHeightPixel(), 16);
    EXPECT_EQ(diffuse->getHeightPixel(), 4);
    // The representation info only raises the sizes.
    LumfBaseNode* info = OperatorFile::addInfo(*svbrdf);
    // 100 is more than 8 and raises the width. 3 is less than 16 and leaves the height as it is.
    writeInt(*info, "WidthPixel", 100);
    writeInt(*info, "HeightPixel", 3);
    EXPECT_EQ(svbrdf->getWidthPixel(), 100);
    EXPECT_EQ(svbrdf->getHeightPixel(), 16);
}

// A chunk lookup names its resources in one flat list instead of the lookups used above, and these
// are collected too.
TEST(RepresentationResources, FlatChunkTablesNameMaterialResources)
{
    OperatorFile f;
    LumfDataNode* a = f.addImage("a", 1, 1);
    auto* folder = f.resources->createChild("folder", "com.orvane.ResourceCollection", false);
    auto* b = dynamic_cast<LumfResourceNode*>(
        folder->createChild("b", LumfDataNode::staticTypeKey(), false));
    LumfRepresentationNode* bdi = f.addRepresentation("com.orvane.Bdi");
    LumfBaseNode* chunks = OperatorFile::operatorsOf(*bdi).createChild(
        "Data", lumf::LumfChunkLookupOperatorNode::staticTypeKey(), false);
    // Three channel and chunk pairs go with the three locations written next.
    lumf::test::writeChannelChunkPairs(*chunks, { { 0, 0 }, { 0, 1 }, { 1, 0 } });
    // A backslash separates path parts, so "folder\b" reaches b inside the folder. "missing" names
    // nothing and is passed over without ending the list.
    chunks->writeStringListData("ResourceLocations", { "a", "folder\\b", "missing" });
    std::vector<LumfResourceNode*> resources;
    lumf::collectRepresentationResources(*bdi, resources);
    EXPECT_EQ(resources, (std::vector<LumfResourceNode*> { a, b }));
}

// Follows the order of size sources: the representation's own resources first, then, for one car
// paint class, the material's resource "CARPAINT".
TEST(RepresentationSizes, EmptyRepresentationAndCarPaintResource)
{
    OperatorFile f;
    LumfRepresentationNode* svbrdf = f.addRepresentation("com.orvane.Svbrdf");
    EXPECT_EQ(svbrdf->getWidthMM(), 0.0f);
    EXPECT_EQ(svbrdf->getHeightPixel(), 0);
    EXPECT_FALSE(svbrdf->isSpatiallyVarying());

    // Only a car paint of the second kind takes the material's "CARPAINT".
    LumfDataNode* carPaint = f.addImage("CARPAINT", 1, 1);
    writeFloat(*carPaint, "WidthMM", 30);
    writeFloat(*carPaint, "HeightMM", 15);
    EXPECT_EQ(svbrdf->getWidthMM(), 0.0f);
    // "CPA2" is the stored name of the class CarPaint2. This string alone turns the width from 0
    // to 30.
    svbrdf->writeStringData("RepresentationClass", L"CPA2");
    EXPECT_EQ(svbrdf->getWidthMM(), 30.0f);
    EXPECT_EQ(svbrdf->getHeightMM(), 15.0f);
    // The fallback gives millimetres but no pixels: the image is 1 by 1, yet the pixel width stays
    // 0.
    EXPECT_EQ(svbrdf->getWidthPixel(), 0);
    // Sizes of its own resources come first.
    LumfDataNode* own = f.addImage("own", 4, 4);
    // Gives a width and no height. The two are decided separately, so the width becomes 5 while
    // the height is still the 15 of "CARPAINT".
    writeFloat(*own, "WidthMM", 5);
    OperatorFile::addLookup(OperatorFile::operatorsOf(*svbrdf), "Alpha", { "own" });
    EXPECT_EQ(svbrdf->getWidthMM(), 5.0f);
    EXPECT_EQ(svbrdf->getHeightMM(), 15.0f);
}

// An operator makes the representation vary when its resource has more than one pixel and a real
// area in millimetres. The two images each miss one of these at first.
TEST(RepresentationSizes, SpatiallyVaryingWhenAnOperatorHasASize)
{
    OperatorFile f;
    LumfDataNode* single = f.addImage("single", 1, 1);
    writeFloat(*single, "WidthMM", 10);
    writeFloat(*single, "HeightMM", 10);
    LumfDataNode* texture = f.addImage("texture", 2, 1);
    writeFloat(*texture, "WidthMM", 10);
    writeFloat(*texture, "HeightMM", 0);
    LumfRepresentationNode* svbrdf = f.addRepresentation("com.orvane.Svbrdf");
    auto& operators = OperatorFile::operatorsOf(*svbrdf);
    OperatorFile::addLookup(operators, "Alpha", { "single" });
    LumfResourceLookupOperatorNode* height
        = OperatorFile::addLookup(operators, "Height", { "texture" });
    // One pixel, or no area, does not vary.
    EXPECT_FALSE(svbrdf->isSpatiallyVarying());
    // The texture has 2 by 1 pixels and now covers 10 by 5 mm, so both conditions hold.
    writeFloat(*texture, "HeightMM", 5);
    EXPECT_TRUE(svbrdf->isSpatiallyVarying());
    // Points the operator at the one-pixel image. The texture still exists, but no operator names
    // it any more, so it no longer counts.
    height->writeStringListData("ResourceLocations", { "single" });
    EXPECT_FALSE(svbrdf->isSpatiallyVarying());
}

// The answer is false three times, for different reasons: no version, a version just below the
// limit, and a version at the limit with a resource that is not spectral.
TEST(RepresentationSpectral, NeedsVersionAndSpectralResources)
{
    OperatorFile f;
    f.addImage("a", 2, 2);
    LumfRepresentationNode* svbrdf = f.addRepresentation("com.orvane.Svbrdf");
    OperatorFile::addLookup(OperatorFile::operatorsOf(*svbrdf), "Alpha", { "a" });
    EXPECT_FALSE(svbrdf->supportsSpectralRendering());
    svbrdf->setVersion(LumfVersion { 1, 5, 9 }, false, false);
    EXPECT_FALSE(svbrdf->supportsSpectralRendering());
    // From 1.6.0 on it takes a spectral resource, which an untyped image is not.
    svbrdf->setVersion(LumfVersion { 1, 6, 0 }, false, false);
    EXPECT_FALSE(svbrdf->supportsSpectralRendering());
}

namespace {

/// A colour specification "name" of the file, of colour-spec type `type`.
LumfBaseNode* addColorSpec(OperatorFile& f, const std::string& name, const std::wstring& type)
{
    // `true` creates the file's container for colour specifications when it is not there yet.
    LumfBaseNode* spec = f.file.getColorSpecsNode(true)->createChild(
        name, lumf::LumfColorSpecNode::staticTypeKey(), false);
    spec->writeStringData("Type", type);
    return spec;
}

/// A colour image linked to the colour specification `spec`.
LumfDataNode* addColorImage(OperatorFile& f, const std::string& name, const std::string& spec)
{
    LumfDataNode* image = f.addImage(name, 2, 2);
    image->writeStringData("Type", L"Color");
    // An absolute path into the container that addColorSpec fills, so `spec` has to be the name
    // given there.
    image->writeLink("ColorSpec", "/com.orvane.ColorSpecs/" + spec);
    return image;
}

} // namespace

// Image "s" has a spectral colour specification and "c" an RGB one. Operators are added one by
// one, and the representation is asked again after each step.
TEST(RepresentationSpectral, SpectralResourcesAndTheirColourSpecifications)
{
    OperatorFile f;
    LumfBaseNode* spectral = addColorSpec(f, "spectral", L"Spectral");
    LumfBaseNode* rgb = addColorSpec(f, "rgb", L"NonSpectral");
    addColorImage(f, "s", "spectral");
    addColorImage(f, "c", "rgb");
    LumfRepresentationNode* svbrdf = f.addRepresentation("com.orvane.Svbrdf");
    svbrdf->setVersion(LumfVersion { 1, 6, 0 }, false, false);
    auto& operators = OperatorFile::operatorsOf(*svbrdf);
    LumfResourceLookupOperatorNode* alpha = OperatorFile::addLookup(operators, "Alpha", { "s" });
    EXPECT_TRUE(alpha->isSpectral());
    // The result is the colour specification linked from the image, not the image itself.
    EXPECT_EQ(lumf::resolveFirstResourceLocation(*alpha), spectral);
    EXPECT_TRUE(svbrdf->supportsSpectralRendering());

    // An RGB colour without a way to spectra spoils it, unless the material
    // has example spectra.
    LumfResourceLookupOperatorNode* height
        = OperatorFile::addLookup(operators, "Height", { "c", "s" });
    // One RGB image is enough to make the operator non-spectral, although "s" is in the list too.
    // The argument of isSpectralConvertible tells whether example spectra are at hand, and with
    // them the operator can be converted.
    EXPECT_FALSE(height->isSpectral());
    EXPECT_FALSE(height->isSpectralConvertible(false));
    EXPECT_TRUE(height->isSpectralConvertible(true));
    // "c" is the first location, so its specification is returned, not that of "s".
    EXPECT_EQ(lumf::resolveFirstResourceLocation(*height), rgb);
    EXPECT_FALSE(svbrdf->supportsSpectralRendering());
    LumfBaseNode* examples = f.material->getExampleReflectanceSpectra(true);
    // With data in the example spectra the material allows the conversion, and the same operators
    // now pass.
    writeFloat(*examples, "Data", 0.5f);
    EXPECT_TRUE(svbrdf->supportsSpectralRendering());

    // Without a located colour specification, the representation info's default.
    LumfResourceLookupOperatorNode* unlinked
        = OperatorFile::addLookup(operators, "Normal", { "missing" });
    EXPECT_EQ(lumf::resolveFirstResourceLocation(*unlinked), nullptr);
    // The default is given by name, not by path, and is found among the file's colour
    // specifications. Before this write the unresolved location gave null.
    OperatorFile::addInfo(*svbrdf)->writeNarrowStringData("RColorSpec", "rgb");
    EXPECT_EQ(lumf::resolveFirstResourceLocation(*unlinked), rgb);
}
