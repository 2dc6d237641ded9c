/*
 * Checks what resource nodes answer about size, type, layout, origin, colour and users, and what
 * their setters store. Tests open a ResourceFixture, fetch nodes by path and compare the answers
 * with known fixture contents. Many getters take a default, so the tests pass one that differs
 * from the stored value, or expect exactly that default back when nothing is stored. Opening the
 * v0 and v1 fixtures side by side shows which answers depend on the file's major version. Nodes
 * belong to the open file, so they have to be fetched again after printDatasets or reopen.
 */
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>

#include <miravel/utils/Texture.h>

#include "NodeDataTestSupport.h"
#include "ResourceDataTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lumf {
namespace {

using test::ResourceFixture;

const ImageOrigin topLeft(ImageOrigin::TOP_LEFT);
const ImageOrigin bottomLeft(ImageOrigin::BOTTOM_LEFT);

TEST(ResourceNodes, UniformNodeAnswersFixedSizes)
{
    ResourceFixture fixture;
    LumfUniformNode* uniform = fixture.get<LumfUniformNode>("uniform");
    ASSERT_NE(uniform, nullptr);
    // The default of 5 is ignored here: a uniform node answers one pixel each way, and below a
    // width of 0 mm.
    EXPECT_EQ(uniform->getWidthPixel(5, false), 1u);
    EXPECT_EQ(uniform->getHeightPixel(5, false), 1u);
    EXPECT_EQ(uniform->getWidthMM(5.0f, false), 0.0f);
    EXPECT_FALSE(uniform->getTextureOrigin(topLeft, false).isSet());
    EXPECT_FALSE(uniform->isSpatiallyVarying());
    EXPECT_EQ(uniform->getResourceKind(), 3);
    // The first extent is the number of stored values, two here; an index past it gives 0.
    EXPECT_EQ(uniform->getResourceExtent(0), 2u);
    EXPECT_EQ(uniform->getResourceExtent(1), 0u);

    MIRAVEL::utils::Texture<float> image;
    EXPECT_FALSE(uniform->readTexture(image, 0, false));
    TextureList textures;
    // readTexture refuses the two values, but readTextures delivers them as one texture of a
    // single pixel with two channels.
    ASSERT_TRUE(uniform->readTextures(textures, false));
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].getDimensions(), (ov::ImageDimensions { 1, 1, 1, 2 }));
    EXPECT_EQ(textures[0].getData()[1], 0.25f);
    float scalar = -1.0f;
    // A scalar read needs exactly one value. On failure the output keeps what the caller put
    // there, hence the -1 set beforehand.
    EXPECT_FALSE(uniform->readScalar(scalar));
    EXPECT_EQ(scalar, -1.0f);
}

TEST(ResourceNodes, ColorNodesReadExactCounts)
{
    ResourceFixture fixture;
    const LumfTrichromaticColorNode* tri = fixture.get<LumfTrichromaticColorNode>("tri");
    const LumfTrichromaticColorNode* tri4 = fixture.get<LumfTrichromaticColorNode>("tri4");
    const LumfSpectrumNode* spectrum = fixture.get<LumfSpectrumNode>("spectrum");
    ASSERT_TRUE(tri && tri4 && spectrum);

    float rgb[3] = { -1, -1, -1 };
    // The node holds four values, so reading three is refused instead of cut short, and rgb stays
    // untouched.
    EXPECT_FALSE(tri4->readVec3(rgb));
    EXPECT_EQ(rgb[0], -1.0f);
    MIRAVEL::utils::Texture<float> image;
    EXPECT_FALSE(tri4->readTexture(image, 0, false));
    TextureList textures;
    EXPECT_FALSE(tri4->readTextures(textures, false));
    std::vector<float> values;
    // readValues has no fixed count, so it is the read that accepts all four.
    ASSERT_TRUE(tri4->readValues(values));
    EXPECT_EQ(values.size(), 4u);

    ASSERT_TRUE(tri->readTexture(image, 3, false));
    EXPECT_EQ(image.getDimensions(), (ov::ImageDimensions { 1, 1, 1, 3 }));
    EXPECT_FLOAT_EQ(image.getData()[2], 0.3f);
    EXPECT_EQ(tri->getResourceExtent(0), 3u);
    EXPECT_EQ(tri->getResourceKind(), 4);

    std::vector<float> wavelengths;
    // The vector still holds the four values of tri4, so a size of 5 also shows that the read
    // replaces old contents. There is one value for each wavelength.
    ASSERT_TRUE(spectrum->readSpectrum(wavelengths, values));
    EXPECT_EQ(wavelengths, (std::vector<float> { 400, 475, 550, 625, 700 }));
    EXPECT_EQ(values.size(), 5u);
    EXPECT_TRUE(spectrum->isSpectral());
    EXPECT_EQ(spectrum->getResourceKind(), 5);
}

TEST(ResourceNodes, TextureOriginIsOwnThenParentsThenDefault)
{
    ResourceFixture fixture;
    // "top_left" is no origin: the inner node takes its collection's.
    const LumfResourceNode* inner = fixture.get("lowerLeft/inner");
    ASSERT_NE(inner, nullptr);
    // The default is the opposite corner, so bottomLeft can come only from the parent collection.
    EXPECT_EQ(inner->getTextureOrigin(topLeft, true), bottomLeft);
    // Under a node that is no resource, the caller's default decides.
    const auto* top = dynamic_cast<const LumfResourceNode*>(
        LumfBaseNode::resolvePath(fixture.file().getRootNode(), "/plainGroup/top"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getTextureOrigin(bottomLeft, false), bottomLeft);
    // findTextureOrigin takes no default, so where neither the node nor a parent resource gives an
    // origin the result stays unset.
    EXPECT_FALSE(top->findTextureOrigin().isSet());
    // A resource below a resource always has an origin.
    EXPECT_EQ(fixture.get("plain")->findTextureOrigin(), topLeft);
}

// Writes through a scratch copy, checks the values through the nodes first and then through h5py,
// so that an answer held only in memory would not pass.
TEST(ResourceNodes, SettersWriteWhatH5pyReadsBack)
{
    ResourceFixture fixture("resources-v1.lumf", true);
    LumfDataNode* data = fixture.get<LumfDataNode>("plain");
    LumfUniformNode* uniform = fixture.get<LumfUniformNode>("uniform");
    ASSERT_TRUE(data && uniform);
    const RepresentationParameterType color(RepresentationParameterType::Color);
    EXPECT_TRUE(data->setParameterType(color, true));
    EXPECT_TRUE(uniform->setParameterType(color, true));
    EXPECT_TRUE(data->setWidthMM(2.5f));
    // The same setter that works on the data node is refused by the uniform node, whose size is
    // fixed.
    EXPECT_FALSE(uniform->setWidthMM(2.5f));
    EXPECT_TRUE(data->setTextureOrigin(bottomLeft));
    // The defaults here, an unset type and a width of 0, differ from what was set, so the answers
    // must come from the new values.
    EXPECT_EQ(data->getParameterType({}, true), color);
    EXPECT_EQ(data->getWidthMM(0.0f, true), 2.5f);
    // An empty layout removes "Layout" also from a uniform node.
    EXPECT_TRUE(uniform->setLayout({}));

    // This closes the file and opens it again read-only. The pointers data and uniform must not be
    // used from here on, which is why the last check fetches "plain" anew.
    const std::string plain = fixture.printDatasets("/com.orvane.Resources/plain");
    // The line break in the searched text makes the end of the line part of the match, so a longer
    // layout would fail.
    EXPECT_NE(plain.find("Layout string 3 V|U|R,G,B\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("TextureOrigin string scalar BOTTOM_LEFT\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("Type string scalar Color\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("WidthMM float32 scalar 2.5\n"), std::string::npos) << plain;
    const std::string uniformDatasets = fixture.printDatasets("/com.orvane.Resources/uniform");
    EXPECT_NE(uniformDatasets.find("Type string scalar Color\n"), std::string::npos);
    // Searches for the bare name, since the dataset must be gone whatever value it had.
    EXPECT_EQ(uniformDatasets.find("Layout"), std::string::npos) << uniformDatasets;
    EXPECT_EQ(fixture.get("plain")->getTextureOrigin({}, true), bottomLeft);
}

// The setters answer false when the write is refused.
TEST(ResourceNodes, SettersReportRefusedWrites)
{
    // Opened without the writable flag, so every setter below meets a read-only file.
    ResourceFixture fixture;
    LumfDataNode* data = fixture.get<LumfDataNode>("plain");
    ASSERT_NE(data, nullptr);
    // Has to exist before the setters run, as it gathers the warnings that the refused writes
    // cause.
    test::LumfWarnings warnings;
    EXPECT_FALSE(data->setWidthMM(1.0f));
    EXPECT_FALSE(data->setHeightMM(1.0f));
    EXPECT_FALSE(data->setTextureOrigin(bottomLeft));
    // Clearing the origin is a change to the file too and is refused like setting one.
    EXPECT_FALSE(data->setTextureOrigin({}));
    EXPECT_FALSE(data->setParameterType(RepresentationParameterType(L"Normal"), true));
    EXPECT_FALSE(data->setLayout({ L"V", L"U", L"N" }));
    EXPECT_FALSE(warnings.texts().empty());
    // Getting the default back shows that the refused width of 1.0 was not kept in the node
    // either.
    EXPECT_EQ(data->getWidthMM(-1.0f, true), -1.0f);
}

// Asks nodes of the same names in both fixtures. Version 0 finds values in the legacy places,
// while version 1 falls back to the caller's default.
TEST(ResourceNodes, LegacyPlacesOnlyInMajorVersionZero)
{
    ResourceFixture v0("resources-v0.lumf");
    ResourceFixture v1("resources-v1.lumf");
    const RepresentationParameterType height(RepresentationParameterType::Height);
    const RepresentationParameterType normal(RepresentationParameterType::Normal);
    EXPECT_EQ(v0.get("legacy")->getParameterType(height, false), normal);
    // With true as the second argument the legacy place is not consulted even in version 0, so the
    // default Height comes back instead of Normal.
    EXPECT_EQ(v0.get("legacy")->getParameterType(height, true), height);
    EXPECT_EQ(v1.get("legacy")->getParameterType(height, false), height);

    std::vector<std::wstring> layout;
    ASSERT_TRUE(v0.get("legacy")->getLayout(layout, false));
    EXPECT_EQ(layout, (std::vector<std::wstring> { L"U", L"V", L"X,Y,Z" }));
    EXPECT_FALSE(v1.get("legacy")->getLayout(layout, false));
    // Its "Dimensions" name the first stored axis U.
    EXPECT_EQ(v0.get("legacy")->getWidthPixel(0, false), 3u);

    // Sizes kept on the representation information of the only representation.
    EXPECT_EQ(v0.get("compressed")->getWidthPixel(1, false), 33u);
    // The default is 1, so 33 and 44 must be stored values. Passing true, as in the next check,
    // brings the default back.
    EXPECT_EQ(v0.get("compressed")->getHeightPixel(1, false), 44u);
    EXPECT_EQ(v0.get("compressed")->getWidthPixel(1, true), 1u);
    EXPECT_EQ(v1.get("compressed")->getWidthPixel(1, false), 1u);
    EXPECT_EQ(v0.get("legacySizes")->getWidthPixel(1, false), 33u);
    EXPECT_EQ(v0.get("legacySizes")->getWidthMM(1.0f, false), 12.5f);
    // Each size falls back by itself: the width of 12.5 is found, but there is no height, so the
    // default of 1 is returned.
    EXPECT_EQ(v0.get("legacySizes")->getHeightMM(1.0f, false), 1.0f);
    EXPECT_EQ(v1.get("legacySizes")->getWidthMM(1.0f, false), 1.0f);
}

TEST(ResourceNodes, SpectralQuestionsFollowTheColorSpec)
{
    ResourceFixture fixture;
    const LumfResourceNode* rgb = fixture.get("rgbColor");
    const LumfResourceNode* spectral = fixture.get("spectralColor");
    ASSERT_TRUE(rgb && spectral);
    // The argument matters just for the RGB colour: false refuses it and true accepts it. The
    // spectral colour is convertible with false already.
    EXPECT_FALSE(rgb->isSpectralConvertible(false));
    EXPECT_TRUE(rgb->isSpectralConvertible(true));
    EXPECT_FALSE(rgb->isSpectral());
    EXPECT_TRUE(spectral->isSpectralConvertible(false));
    EXPECT_TRUE(spectral->isSpectral());
    std::vector<float> wavelengths;
    EXPECT_FALSE(rgb->readWavelengths(wavelengths));
    ASSERT_TRUE(spectral->readWavelengths(wavelengths));
    EXPECT_EQ(wavelengths, (std::vector<float> { 450, 550, 650 }));
    // When a resource has its own colour spec, the general lookup must return that very node, so
    // the pointers are compared.
    EXPECT_EQ(getColorSpecNode(*rgb, true), findOwnColorSpecNode(*rgb));
    ASSERT_NE(findOwnColorSpecNode(*rgb), nullptr);
    EXPECT_EQ(findOwnColorSpecNode(*rgb)->getName(), "rgb");
    // Without a "Color" type every resource converts.
    EXPECT_TRUE(fixture.get("plain")->isSpectralConvertible(false));
}

TEST(ResourceNodes, UsersAreFoundThroughTheirLocations)
{
    // Users must be found alike in both versions, so the same checks run on each fixture; the
    // trace names the one that failed.
    for (const char* name : { "resources-v1.lumf", "resources-v0.lumf" }) {
        SCOPED_TRACE(name);
        ResourceFixture fixture(name);
        const auto* texture = dynamic_cast<const LumfResourceNode*>(LumfBaseNode::resolvePath(
            fixture.file().getRootNode(), "/com.orvane.Materials/m/com.orvane.Resources/Tex"));
        const auto* unused = dynamic_cast<const LumfResourceNode*>(LumfBaseNode::resolvePath(
            fixture.file().getRootNode(), "/com.orvane.Materials/m/com.orvane.Resources/Unused"));
        ASSERT_TRUE(texture && unused);

        // Two locations of one operator name the texture: listed twice.
        std::vector<LumfResourceLookupOperatorNode*> operators;
        texture->getReferencingLookupOperators(operators);
        ASSERT_EQ(operators.size(), 2u);
        EXPECT_EQ(operators[0], operators[1]);
        EXPECT_EQ(operators[0]->getName(), "Diffuse");
        // Reuses the vector that still holds two operators. Finding it empty shows that the call
        // replaces the contents and does not append.
        unused->getReferencingLookupOperators(operators);
        EXPECT_TRUE(operators.empty());

        std::vector<LumfRepresentationNode*> users;
        // Unlike the operator list, this one has no duplicates: two locations in one operator
        // still give a single representation.
        texture->getUsingRepresentations(users);
        ASSERT_EQ(users.size(), 1u);
        EXPECT_EQ(users[0]->getPath(), "/com.orvane.Materials/m/com.orvane.Representations/0");
        unused->getUsingRepresentations(users);
        EXPECT_TRUE(users.empty());
    }
    // Only files of major version 0 take the type from the operator's metadata.
    const RepresentationParameterType alpha(RepresentationParameterType::Alpha);
    // Alpha is the default in both rounds. Version 0 must override it with Height from the
    // metadata, while version 1 must hand it back.
    for (const auto& [name, expected] :
        { std::pair { "resources-v0.lumf", RepresentationParameterType::Height },
            std::pair { "resources-v1.lumf", RepresentationParameterType::Alpha } }) {
        ResourceFixture fixture(name);
        const auto* texture = dynamic_cast<const LumfResourceNode*>(LumfBaseNode::resolvePath(
            fixture.file().getRootNode(), "/com.orvane.Materials/m/com.orvane.Resources/Tex"));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getParameterType(alpha, false), RepresentationParameterType(expected));
    }
}

} // namespace
} // namespace lumf
