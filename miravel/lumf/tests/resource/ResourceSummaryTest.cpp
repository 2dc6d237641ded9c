#include "../ResourceOperatorTestSupport.h"

#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/ResourceSummary.h>

#include <gtest/gtest.h>

// What a representation description keeps of a resource operator, read from
// operators built in a scratch file.

namespace lumf::resource {
namespace {

using test::OperatorFile;

TEST(ResourceSummary, SummarisesTheOperatorsRoleSizeAndSpectralFlags)
{
    OperatorFile file;
    LumfRepresentationNode* lambert
        = file.addRepresentation(LumfLambertDiffuseModelNode::staticTypeKey());
    ASSERT_TRUE(lambert);
    file.addImage("image", 4, 2);
    auto* located
        = OperatorFile::addLookup(OperatorFile::operatorsOf(*lambert), "Color", { "image" });
    ASSERT_TRUE(located);

    const ResourceSummary image(*located);
    EXPECT_EQ(image.parameterType, RepresentationParameterType(RepresentationParameterType::Color));
    EXPECT_EQ(image.widthPixels, 4u);
    EXPECT_EQ(image.heightPixels, 2u);
    EXPECT_FALSE(image.spectral);

    // Without operands an arithmetic operator has a size of (0, 0) and
    // nothing spectral about it; a lookup without locations reports no size.
    auto* empty
        = OperatorFile::addArithmetic(OperatorFile::operatorsOf(*lambert), "Normal", L"mul");
    ASSERT_TRUE(empty);
    const ResourceSummary arithmetic(*empty);
    EXPECT_EQ(
        arithmetic.parameterType, RepresentationParameterType(RepresentationParameterType::Normal));
    EXPECT_EQ(arithmetic.widthPixels, 0u);
    EXPECT_EQ(arithmetic.heightMM, 0.0f);
    EXPECT_FALSE(arithmetic.spectral);
    EXPECT_FALSE(arithmetic.spectrallyReadable);

    auto* unlocated = OperatorFile::addLookup(OperatorFile::operatorsOf(*lambert), "Mystery", {});
    ASSERT_TRUE(unlocated);
    const ResourceSummary loose(*unlocated);
    EXPECT_FALSE(loose.parameterType.isSet());
    EXPECT_EQ(loose.widthPixels, 0u);
    EXPECT_EQ(loose.widthMM, 0.0f);
    EXPECT_FALSE(loose.spectral);
    EXPECT_TRUE(loose.spectrallyReadable);
}

} // namespace
} // namespace lumf::resource
