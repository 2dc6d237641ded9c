/*
 * Checks what resource operators report about pixel size, physical size and spectral data, and
 * which semantic their place in the file gives them. Each test builds a small tree in an
 * OperatorFile: representations, their operator collections, and lookups or arithmetic operators
 * inside. Lookups take sizes from the resources they name or from the representation info, and
 * arithmetic operators combine the answers of their operands. Semantics depend on the
 * representation's type and on the slot that holds the outermost operator. Several tests change
 * the tree between checks, so the order of their steps matters.
 */
#include "ResourceOperatorTestSupport.h"

#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceOperatorQueries.h>
#include <lumf/node/ResourceSemantics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using lumf::LumfArithmeticResourceOperatorNode;
using lumf::LumfBaseNode;
using lumf::LumfDataNode;
using lumf::LumfRepresentationNode;
using lumf::LumfResourceLookupOperatorNode;
using lumf::LumfResourceOperatorNode;
using lumf::test::addOperand;
using lumf::test::OperatorFile;
using lumf::test::writeFloat;
using lumf::test::writeInt;

namespace {

void writeSizeMM(LumfBaseNode& node, float width, float height)
{
    writeFloat(node, "WidthMM", width);
    writeFloat(node, "HeightMM", height);
}

} // namespace

TEST(OperatorSizes, LookupTakesTheLargestResource)
{
    OperatorFile f;
    LumfDataNode* wide = f.addImage("wide", 512, 256);
    LumfDataNode* tall = f.addImage("tall", 256, 1024);
    writeSizeMM(*wide, 40, 20);
    writeSizeMM(*tall, 10, 80);
    auto& operators = OperatorFile::operatorsOf(*f.addRepresentation("com.orvane.Svbrdf"));
    // The empty and the unresolvable location are there to be skipped; they must not make the size
    // queries fail.
    LumfResourceLookupOperatorNode* lookup
        = OperatorFile::addLookup(operators, "Color", { "wide", "", "missing", "tall" });
    int width = 0;
    int height = 0;
    ASSERT_TRUE(lookup->getPixelSize(width, height));
    // Each axis takes its own maximum: 512 from "wide" and 1024 from "tall", a size that neither
    // image has. The millimetres below work the same way, with 40 and 80.
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(512, 1024));
    double widthMM = 0;
    double heightMM = 0;
    ASSERT_TRUE(lookup->getSizeMM(widthMM, heightMM));
    EXPECT_EQ(std::make_pair(widthMM, heightMM), std::make_pair(40.0, 80.0));
    EXPECT_TRUE(lumf::isSpatiallyVaryingOperator(*lookup));

    // A resource without a physical size is skipped; with none left the
    // representation info answers, and without one there is no size.
    wide->removeData("WidthMM");
    // Each image now has one half of its size left, "wide" a height and "tall" a width. The halves
    // are not combined, so no physical size remains.
    tall->removeData("HeightMM");
    EXPECT_FALSE(lookup->getSizeMM(widthMM, heightMM));
    // The images still have their pixels, but without a physical size the operator no longer
    // counts as spatially varying.
    EXPECT_FALSE(lumf::isSpatiallyVaryingOperator(*lookup));
}

TEST(OperatorSizes, LookupWithoutLocationsAsksTheRepresentationInfo)
{
    OperatorFile f;
    LumfRepresentationNode* svbrdf = f.addRepresentation("com.orvane.Svbrdf");
    // The lookup sits in an operand, one level below the representation that gets the info later,
    // so the query has to climb to the top.
    LumfRepresentationNode* specular = addOperand(*svbrdf, 0, "com.orvane.GGXSpecularModel");
    LumfResourceLookupOperatorNode* lookup
        = OperatorFile::addLookup(OperatorFile::operatorsOf(*specular), "Color", {});
    int width = 0;
    int height = 0;
    double widthMM = 0;
    double heightMM = 0;
    EXPECT_FALSE(lookup->getPixelSize(width, height));
    EXPECT_FALSE(lookup->getSizeMM(widthMM, heightMM));
    // With no locations at all the answer is false, unlike the list at the end of this test, whose
    // one entry does not resolve.
    EXPECT_FALSE(lookup->isSpectral());
    EXPECT_TRUE(lookup->isSpectralConvertible(false));

    // The top representation's info holds the sizes.
    LumfBaseNode* info = OperatorFile::addInfo(*svbrdf);
    writeInt(*info, "WidthPixel", 64);
    writeInt(*info, "HeightPixel", 32);
    // Both numbers are exact as float, so they can be compared with double values without a
    // tolerance.
    writeSizeMM(*info, 12.5f, 6.25f);
    ASSERT_TRUE(lookup->getPixelSize(width, height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(64, 32));
    ASSERT_TRUE(lookup->getSizeMM(widthMM, heightMM));
    EXPECT_EQ(std::make_pair(widthMM, heightMM), std::make_pair(12.5, 6.25));

    const float unusable[] = { -1.0f, std::numeric_limits<float>::quiet_NaN() };
    // A negative or NaN height makes the whole size unusable, although the width of 12.5 is still
    // valid.
    for (const float bad : unusable) {
        writeFloat(*info, "HeightMM", bad);
        EXPECT_FALSE(lookup->getSizeMM(widthMM, heightMM));
    }
    // Pixel sizes follow the same rule: one negative side is enough to refuse both.
    writeInt(*info, "HeightPixel", -1);
    EXPECT_FALSE(lookup->getPixelSize(width, height));

    // Locations that all fail to resolve leave nothing non-spectral.
    lookup->writeStringListData("ResourceLocations", { "missing" });
    EXPECT_TRUE(lookup->isSpectral());
}

TEST(OperatorSizes, ArithmeticNeedsEveryOperand)
{
    OperatorFile f;
    f.addImage("small", 8, 4);
    f.addImage("large", 2, 16);
    auto& operators = OperatorFile::operatorsOf(*f.addRepresentation("com.orvane.Svbrdf"));
    LumfArithmeticResourceOperatorNode* sum
        = OperatorFile::addArithmetic(operators, "Color", L"add");
    // Starts at -1 so that the zeros expected next must have been written by the calls.
    int width = -1;
    int height = -1;
    double widthMM = -1;
    double heightMM = -1;
    // No operands is not a failure: the call succeeds with a size of 0 by 0.
    ASSERT_TRUE(sum->getPixelSize(width, height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(0, 0));
    ASSERT_TRUE(sum->getSizeMM(widthMM, heightMM));
    EXPECT_EQ(std::make_pair(widthMM, heightMM), std::make_pair(0.0, 0.0));
    EXPECT_FALSE(sum->isSpectral());
    EXPECT_FALSE(sum->isSpectralConvertible(true));
    EXPECT_FALSE(lumf::isSpatiallyVaryingOperator(*sum));

    LumfBaseNode& operands = OperatorFile::operandsOf(*sum);
    OperatorFile::addLookup(operands, "0", { "small" });
    LumfArithmeticResourceOperatorNode* product
        = OperatorFile::addArithmetic(operands, "1", L"mul");
    // The 2 by 16 image is nested one operator deeper, so its size has to pass through the product
    // to reach the sum.
    OperatorFile::addLookup(OperatorFile::operandsOf(*product), "0", { "large" });
    ASSERT_TRUE(sum->getPixelSize(width, height));
    // The maximum is again taken per axis: 8 from "small" (8 by 4) and 16 from "large" (2 by 16).
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(8, 16));
    EXPECT_TRUE(sum->isSpectralConvertible(true));

    // A gap in the operands fails the sizes.
    OperatorFile::addLookup(operands, "3", { "small" });
    // The operands are now "0", "1" and "3". Because "2" is absent the query fails instead of
    // using the three that exist.
    EXPECT_FALSE(sum->getPixelSize(width, height));
    EXPECT_FALSE(sum->isSpectralConvertible(true));
}

TEST(OperatorSemantics, SlotOfTheOutermostOperator)
{
    OperatorFile f;
    LumfRepresentationNode* svbrdf = f.addRepresentation("com.orvane.Svbrdf");
    LumfRepresentationNode* ggx = addOperand(*svbrdf, 0, "com.orvane.GGXSpecularModel");
    LumfRepresentationNode* gaussian = addOperand(*svbrdf, 1, "com.orvane.GaussianSpecularModel");
    auto& ggxOperators = OperatorFile::operatorsOf(*ggx);
    LumfArithmeticResourceOperatorNode* amount
        = OperatorFile::addArithmetic(ggxOperators, "SpecularAmount", L"mul");
    LumfArithmeticResourceOperatorNode* inner
        = OperatorFile::addArithmetic(OperatorFile::operandsOf(*amount), "0", L"add");
    // The path is SpecularAmount, operand "0", operand "1". The inner names say nothing about
    // meaning, so the semantic comes from the slot of the outermost operator.
    LumfResourceLookupOperatorNode* deep
        = OperatorFile::addLookup(OperatorFile::operandsOf(*inner), "1", { "a" });
    EXPECT_EQ(lumf::getResourceSemantic(*deep), lumf::SpecularAmount);
    EXPECT_EQ(lumf::getResourceSemantic(*amount), lumf::SpecularAmount);

    // The slot name alone does not decide: "Lobes" means one thing under the GGX model and another
    // under the Gaussian one.
    EXPECT_EQ(lumf::getResourceSemantic(*OperatorFile::addLookup(ggxOperators, "Lobes", {})),
        lumf::SpecularLobes);
    EXPECT_EQ(lumf::getResourceSemantic(
                  *OperatorFile::addLookup(OperatorFile::operatorsOf(*gaussian), "Lobes", {})),
        lumf::SpecularGaussianLobes);
    // Outside a resource-operator collection, and in a slot of no semantic.
    EXPECT_EQ(lumf::getResourceSemantic(*OperatorFile::addLookup(*ggx, "Color", {})),
        lumf::UnknownResourceSemantic);
    EXPECT_EQ(lumf::getResourceSemantic(*OperatorFile::addLookup(ggxOperators, "Sheen", {})),
        lumf::UnknownResourceSemantic);
}

TEST(OperatorSemantics, SlotsOfEachRepresentationKind)
{
    struct Case {
        const char* typeKey;
        const char* slot;
        int semantic;
    };
    // "Height" appears under several kinds and gets a different semantic in each. Slots that a
    // kind does not know, such as "SpecularColor" under GGX transmission, must give the unknown
    // semantic.
    const Case cases[] = {
        { "com.orvane.LambertDiffuseModel", "Color", lumf::DiffuseColor },
        { "com.orvane.LambertDiffuseModel", "Height", lumf::DiffuseHeight },
        { "com.orvane.WardSpecularModel", "Height", lumf::SpecularHeight },
        { "com.orvane.CharlieSheenModel", "Lobes", lumf::SheenLobes },
        { "com.orvane.RefractiveDiracTransmissionModel", "IOR", lumf::TransmissionIOR },
        { "com.orvane.NonRefractiveDiracTransmissionModel", "SpecularColor",
            lumf::TransmissionSpecularColor },
        { "com.orvane.GGXTransmissionModel", "SpecularColor", lumf::UnknownResourceSemantic },
        { "com.orvane.GGXTransmissionModel", "Lobes", lumf::TransmissionLobes },
        { "com.orvane.Svbrdf", "Height", lumf::SvbrdfHeight },
        { "com.orvane.Svbrdf", "Alpha", lumf::SvbrdfAlpha },
        { "com.orvane.ClearCoatFilter", "Normal", lumf::ClearCoatNormal },
        { "com.orvane.DisplacementFilter", "Height", lumf::DisplacementHeight },
        { "com.orvane.TransparencyFilter", "Alpha", lumf::TransparencyAlpha },
        { "com.orvane.TabulatedBrdf", "Data", lumf::TabulatedBrdfData },
        { "com.orvane.FlakesBtf", "Data", lumf::FlakesBtfData },
        { "com.orvane.Volumetric", "PhaseFuncG", lumf::VolumetricPhaseFuncG },
        { "com.orvane.SpecularCompensationModel", "SpecularAmount", lumf::SpecularAmount },
        { "com.orvane.Layered", "Color", lumf::UnknownResourceSemantic },
    };
    // One file collects the representations of all rows, so a row must get its semantic from its
    // own representation and not from its neighbours.
    OperatorFile f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typeKey) + " " + c.slot);
        LumfRepresentationNode* representation = f.addRepresentation(c.typeKey);
        ASSERT_NE(representation, nullptr);
        // The lookup names no resources, so the semantic can come only from where the operator
        // sits.
        LumfResourceLookupOperatorNode* lookup
            = OperatorFile::addLookup(OperatorFile::operatorsOf(*representation), c.slot, {});
        EXPECT_EQ(lumf::getResourceSemantic(*lookup), c.semantic);
    }
}
