/*
 * Pins down the behaviour that materials inherit from their base class, then that of the diffuse
 * and silhouette materials and of the registry that creates materials by key. The base is
 * exercised through small subclasses which override only what a test needs: a preview orientation,
 * a known reflectance, or an evaluation that logs its arguments. Expected values are worked out by
 * hand in the tests, for instance as integrals or lamp directions, and compared with what the base
 * computes from those evaluations. The registry is one shared instance, so its test empties it
 * before and after use.
 */
#include "StubEvaluation.h"

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/SilhouetteAdjacencyMaterial.h>

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/PreviewImage.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace MIRAVEL::mview {
namespace {

/// The material base with nothing of its own.
class PlainMaterial : public test::StubEvaluation<Material> {
public:
    // Lets a test switch the row order during its run; the base asks for it through the override
    // below.
    bool bottomUp = false;
    bool isPreviewBottomUp() const override { return bottomUp; }
};

/// Counts what the base tells its listeners.
class CountingListener : public MaterialListener {
public:
    void materialChanged(Material&) override { ++changes; }
    void nameChanged(Material&, const std::wstring& oldName) override
    {
        // Keeps the old names rather than a count, so a test sees both how often a change was
        // announced and what the name was before.
        oldNames.push_back(oldName);
    }
    void physicalSizeChanged(Material&) override { ++sizeChanges; }
    int changes = 0;
    int sizeChanges = 0;
    std::vector<std::wstring> oldNames;
};

TEST(MaterialBase, ANewMaterialIsTenCentimetresSquareInSRGBWithEqualEnergyWhite)
{
    const PlainMaterial material;
    EXPECT_EQ(material.getPhysicalSize(), (std::array<float, 2> { 100.0f, 100.0f }));
    EXPECT_EQ(material.getTextureOffset(), (std::array<float, 2> { 0.0f, 0.0f }));
    const auto& space = lumf::resource::TrichromaticSpace::sRGB_EqualEnergy();
    // The nine elements are compared exactly, since the default matrix should be a plain copy of
    // the colour space's and not a computed one.
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(material.getCameraToXYZ()[i], space.rgbToXyz.data()[i]) << "element " << i;
    EXPECT_FALSE(material.isDefault);
    EXPECT_FALSE(material.needsPreparation);
    EXPECT_EQ(material.colorScale, (std::array<float, 3> { 1.0f, 1.0f, 1.0f }));
}

TEST(MaterialBase, TextureTransformScalesAndOffsetsMillimetres)
{
    PlainMaterial material;
    material.setPhysicalSize({ 100.0f, 50.0f });
    material.setTextureOffset({ 10.0f, 5.0f });
    // Maps millimetres to texture coordinates. The scales are the reciprocals of the size, 1 / 100
    // = 0.01 and 1 / 50 = 0.02, and the offsets are divided by the size too: 10 / 100 and 5 / 50
    // both give 0.1. Elements 2 and 5 hold the translation, so the matrix is stored row by row.
    // The vertical scale is negative as long as the preview runs from the top down.
    const Matrix3f transform = material.getTextureTransform();
    EXPECT_FLOAT_EQ(transform[0], 0.01f);
    EXPECT_FLOAT_EQ(transform[4], -0.02f);
    EXPECT_FLOAT_EQ(transform[2], 0.1f);
    EXPECT_FLOAT_EQ(transform[5], 0.1f);
    EXPECT_EQ(transform[8], 1.0f);
    // Only the sign of the vertical scale is expected to change; the orientation is asked for at
    // each call and not remembered from the first.
    material.bottomUp = true;
    EXPECT_FLOAT_EQ(material.getTextureTransform()[4], 0.02f);
}

TEST(MaterialBase, ColourTransformDividesOutTheRenderColourMatrix)
{
    PlainMaterial material;
    RenderSettings settings;
    // The default render colour matrix is the material's own: identity.
    const Matrix3f same = material.getColorTransform(settings);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(same[i], identityMatrix3f()[i], 1e-6f) << "element " << i;
    // A render space of twice the values halves the transform.
    for (float& value : settings.colorMatrix)
        value *= 2.0f;
    const Matrix3f half = material.getColorTransform(settings);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(half[i], identityMatrix3f()[i] / 2.0f, 1e-6f) << "element " << i;
    // An all-zero matrix has no inverse. The transform is then expected to be all zero too, rather
    // than filled with infinities or NaNs.
    settings.colorMatrix = {};
    EXPECT_EQ(material.getColorTransform(settings), Matrix3f {});
}

TEST(MaterialBase, SpectralCachesKeepTheirFirstAnswer)
{
    PlainMaterial material;
    // The response has one column per wavelength. Using three and then five wavelengths makes it
    // visible from the column count which request an answer belongs to.
    ov::VectorXf first(3), second(5);
    first << 450.0f, 550.0f, 650.0f;
    second << 400.0f, 450.0f, 500.0f, 550.0f, 600.0f;
    const Material::MatrixXdR response = material.getSystemResponse(first);
    EXPECT_EQ(response.cols(), 3);
    // The second request gets the three-column answer of the first: the cache does not look at the
    // wavelengths. Whoever needs other wavelengths has to reset the metadata first, as is done
    // below.
    EXPECT_EQ(material.getSystemResponse(second), response);
    const Material::MatrixXfR transform = material.getSpectralTransform(first);
    EXPECT_EQ(material.getSpectralTransform(second), transform);

    // New metadata empties the caches.
    material.setColorMetaData(utils::ColorMetaData(), Material::Emission);
    EXPECT_EQ(material.getColorDataType(), Material::Emission);
    EXPECT_EQ(material.getSystemResponse(second).cols(), 5);
}

TEST(MaterialBase, NamesNotifyOnChangeOnlyAndClonesDropListeners)
{
    PlainMaterial material;
    CountingListener listener;
    material.addListener(&listener);
    material.setName(L"Metal");
    material.setName(L"Metal");
    // Setting the same name twice announces one change, whose old name is the empty one the
    // material started with.
    EXPECT_EQ(listener.oldNames, std::vector<std::wstring> { L"" });
    material.notifyChanged();
    material.notifyPhysicalSizeChanged();
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(listener.sizeChanges, 1);

    material.isDefault = true;
    material.needsPreparation = true;
    material.colorScale = { 0.5f, 1.0f, 2.0f };
    material.setPhysicalSize({ 20.0f, 30.0f });
    PlainMaterial copy;
    // Set on both sides beforehand, so the false expected below can only come from
    // copyPropertiesTo clearing the flag in the target. A plain copy, or leaving it alone, would
    // give true.
    copy.needsPreparation = true;
    material.copyPropertiesTo(copy);
    EXPECT_EQ(copy.getName(), L"Metal");
    EXPECT_TRUE(copy.isDefault);
    EXPECT_FALSE(copy.needsPreparation);
    EXPECT_EQ(copy.colorScale, material.colorScale);
    EXPECT_EQ(copy.getPhysicalSize(), material.getPhysicalSize());
    EXPECT_TRUE(copy.getListeners().empty());
    EXPECT_TRUE(copy.getTextures().empty());
}

/// Channel 0 is 1 and channel 1 the cosine of the light; remembers how it
/// was asked.
class HemisphereMaterial : public test::StubEvaluation<Material> {
public:
    // The checks run on each sample of the projection. They require it to pass the view direction
    // through unchanged, to ask for no alpha and to use the texture origin.
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& viewDirection,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        int flags) const override
    {
        colorOut[0] = 1.0f;
        colorOut[1] = lightDirection[2];
        EXPECT_EQ(alphaOut, nullptr);
        EXPECT_EQ(viewDirection, (std::array<float, 3> { 0.6f, 0.0f, 0.8f }));
        EXPECT_EQ(texCoord, (std::array<float, 2> { 0.0f, 0.0f }));
        EXPECT_EQ(flags, 1);
    }
};

TEST(MaterialBase, ProjectionOntoSphericalHarmonicsCoversTheUpperHemisphereOnly)
{
    const HemisphereMaterial material;
    std::vector<std::vector<float>> coefficients;
    // Two bands give 1 + 3 = 4 coefficients for each of the two channels. The outer index of the
    // result is the channel, the inner one the coefficient, with y10 at index 2 and its two
    // neighbours at 1 and 3.
    material.projectToSphericalHarmonics(2, { 0.6f, 0.0f, 0.8f }, coefficients, 128, 256, 2);
    ASSERT_EQ(coefficients.size(), 2u);
    ASSERT_EQ(coefficients[0].size(), 4u);
    const double pi = 3.141592653589793;
    // Integrals of y00 = sqrt(1 / 4pi) and y10 = sqrt(3 / 4pi) cos(theta)
    // over the upper hemisphere, against 1 and cos(theta). Over the whole
    // sphere the first would be sqrt(4pi) and 0.
    struct Case {
        std::size_t channel, index;
        double expected;
    };
    // Over the upper hemisphere the integral of 1 is 2 pi, of cos(theta) pi, and of its square 2
    // pi / 3. For channel 0 and index 0 this gives sqrt(1 / 4pi) * 2 pi = sqrt(pi), about 1.772.
    // Indices 1 and 3 vary with the azimuth as a sine or cosine, which cancels over a full turn,
    // so they must vanish for both channels.
    for (const Case& c : { Case { 0, 0, std::sqrt(pi) }, Case { 0, 2, std::sqrt(3.0 * pi) / 2.0 },
             Case { 1, 0, std::sqrt(pi) / 2.0 }, Case { 1, 2, std::sqrt(pi / 3.0) },
             Case { 0, 1, 0.0 }, Case { 0, 3, 0.0 }, Case { 1, 1, 0.0 }, Case { 1, 3, 0.0 } })
        EXPECT_NEAR(coefficients[c.channel][c.index], c.expected, 1e-3)
            << "channel " << c.channel << ", coefficient " << c.index;
}

TEST(MaterialBase, TheColourSpaceIsTheMetadatasForReflectance)
{
    PlainMaterial material;
    const auto space = material.getColorSpace();
    ASSERT_TRUE(space);
    EXPECT_EQ(space->getNumChannels(), 3u);
    // Compared with what default metadata yields, so the expectation follows the metadata's own
    // choice of default space instead of fixing a name here.
    EXPECT_EQ(space->name, utils::ColorMetaData().getColorSpace(0, true, "custom")->name);
}

/// Records every evaluation; writes the texture coordinate and the call's
/// number as the colour and a coverage of 0.25.
class RecordingMaterial : public PlainMaterial {
public:
    struct Call {
        std::array<float, 3> view;
        std::array<float, 3> light;
        int flags;
    };
    // Writes through alphaOut without asking whether it is set, so it serves callers that want the
    // coverage, as the preview does.
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& view,
        const std::array<float, 3>& light, const std::array<float, 2>& texCoord,
        int flags) const override
    {
        colorOut[0] = texCoord[0];
        colorOut[1] = texCoord[1];
        // Taken before the call is appended, so the number is the index of this very call in the
        // list. A finished pixel can thus be traced back to its evaluation whatever order the
        // pixels are computed in.
        colorOut[2] = float(calls.size());
        *alphaOut = 0.25f;
        calls.push_back({ view, light, flags });
    }
    // Mutable because evaluate is const. The list has no lock, so evaluations have to come one
    // after another.
    mutable std::vector<Call> calls;
};

// The base used to make no preview and never evaluate.
TEST(MaterialBase, APreviewEvaluatesOncePerPixelUnderALampOverTheMiddle)
{
    RecordingMaterial material;
    material.setPhysicalSize({ 100.0f, 50.0f });
    // 30 x 10 mm of a 100 x 50 mm material: texture scale 0.3 by 0.2.
    const auto single = material.computePreviewImage(1, 1, 30.0, 10.0);
    ASSERT_TRUE(single);
    // One pixel has its centre at (0.5, 0.5), right under the lamp, so the light comes straight
    // down. Its texture coordinates are 0.5 * 0.3 = 0.15 and 0.5 * 0.2 = 0.1.
    ASSERT_EQ(material.calls.size(), 1u);
    EXPECT_EQ(material.calls[0].light, (std::array<float, 3> { 0.0f, 0.0f, 1.0f }));
    EXPECT_EQ(material.calls[0].view, (std::array<float, 3> { 0.0f, 0.0f, 1.0f }));
    EXPECT_EQ(material.calls[0].flags, 0);
    EXPECT_FLOAT_EQ(single->getImage()(0, 0, 0, 0), 0.15f) << "texture coordinate u";
    EXPECT_FLOAT_EQ(single->getImage()(0, 0, 0, 1), 0.1f) << "texture coordinate v";

    // Restarts the call numbers at 0, so that the third channel of the next preview indexes the
    // list correctly.
    material.calls.clear();
    const auto preview = material.computePreviewImage(4, 2, 30.0, 10.0);
    ASSERT_TRUE(preview);
    ASSERT_EQ(material.calls.size(), 8u);
    const auto& image = preview->getImage();
    ASSERT_EQ(image.getDimensions(), (ov::ImageDimensions { 4, 2, 1, 4 }));
    EXPECT_TRUE(preview->hasAlpha());
    EXPECT_EQ(preview->getSizeMM(), (std::array<float, 2> { 30.0f, 10.0f }));
    EXPECT_EQ(preview->getColorSpec()->name, material.getColorSpace()->name);
    EXPECT_EQ(preview->getOrigin().value(), lumf::ImageOrigin::TOP_LEFT);
    // Pixel (column j, row i) is the surface point ((j + 0.5) / 4, (i + 0.5) / 2)
    // of the shown patch, lit from the lamp one unit above the middle.
    for (std::uint64_t i = 0; i < 2; ++i)
        for (std::uint64_t j = 0; j < 4; ++j) {
            SCOPED_TRACE(testing::Message() << "pixel " << j << ", " << i);
            const float u = (float(j) + 0.5f) / 4.0f;
            const float v = (float(i) + 0.5f) / 2.0f;
            EXPECT_FLOAT_EQ(image(j, i, 0, 0), u * 0.3f);
            EXPECT_FLOAT_EQ(image(j, i, 0, 1), v * 0.2f);
            EXPECT_EQ(image(j, i, 0, 3), 0.25f);
            // The third channel holds the call number written by evaluate, which leads to the
            // light direction used for this pixel.
            const auto& call = material.calls[std::size_t(image(j, i, 0, 2))];
            // The patch spans -1 to 1 in both directions for the lamp, whatever its size in
            // millimetres. For pixel (0, 0), u is 0.125 and v is 0.25, so the lamp lies along
            // (0.75, 0.5, 1); divided by the length 1.346 that is about (0.557, 0.371, 0.743).
            const std::array<float, 3> towardsLamp { 1.0f - 2.0f * u, 1.0f - 2.0f * v, 1.0f };
            const float length = std::sqrt(towardsLamp[0] * towardsLamp[0]
                + towardsLamp[1] * towardsLamp[1] + towardsLamp[2] * towardsLamp[2]);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(call.light[k], towardsLamp[k] / length) << "component " << k;
        }

    material.bottomUp = true;
    EXPECT_EQ(material.computePreviewImage(1, 1, 30.0, 10.0)->getOrigin().value(),
        lumf::ImageOrigin::BOTTOM_LEFT);
}

TEST(DiffuseMaterials, EvaluationIsTheCosineOverPiTimesTheAlbedo)
{
    DiffuseMaterial material;
    material.setAlbedo(0.2f, 0.4f, 0.8f);
    struct Case {
        float lightZ;
        float factor;
    };
    // A light at cosine 0.5 gives the factor 0.5 / pi, about 0.159. A light in the surface plane
    // or below it must give exactly 0, because the tolerance used further down scales with the
    // factor and becomes 0 as well.
    for (const Case& c :
        { Case { 0.5f, 0.5f / 3.1415927f }, Case { 0.0f, 0.0f }, Case { -0.1f, 0.0f } }) {
        // Starts at -1, so a black result shows that the evaluation wrote zeros and did not just
        // return early.
        std::array<float, 3> colour { -1.0f, -1.0f, -1.0f };
        float alpha = 0.0f;
        // The second light component completes a unit vector, for example 0.866 for a cosine of
        // 0.5. The texture coordinate is arbitrary, as the albedo is uniform.
        material.evaluate(colour.data(), &alpha, { 0.0f, 0.0f, 1.0f },
            { 0.0f, std::sqrt(1.0f - c.lightZ * c.lightZ), c.lightZ }, { 0.3f, 0.7f }, 0);
        EXPECT_EQ(alpha, 1.0f) << c.lightZ;
        // The albedo is stored as half floats: three significant digits.
        const std::array<float, 3> albedo { 0.2f, 0.4f, 0.8f };
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(colour[i], c.factor * albedo[i], 1e-3f * c.factor * albedo[i]) << c.lightZ;
        EXPECT_GE(colour[0], 0.0f);
    }
    std::array<float, 3> colour {};
    // A caller without interest in the coverage may pass null. The light is perpendicular here, so
    // the factor is 1 / pi.
    material.evaluate(colour.data(), nullptr, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0 }, 0);
    EXPECT_NEAR(colour[2], 0.8f / 3.1415927f, 1e-3f * 0.8f / 3.1415927f);
}

TEST(DiffuseMaterials, APreviewKeepsTheColourSpacesChannelsOfAnAlbedoWithMore)
{
    // Four albedo values under a three-channel colour space: the evaluation
    // writes four values a pixel, the preview holds three.
    DiffuseMaterial material;
    material.setAlbedo(std::vector<float> { 0.2f, 0.4f, 0.8f, 1.0f });
    ASSERT_EQ(material.getColorSpace()->getNumChannels(), 3);
    const auto preview = material.computePreviewImage(2, 2, 10.0, 10.0);
    ASSERT_TRUE(preview);
    const auto& image = preview->getImage();
    // The colour space's three channels and the coverage.
    ASSERT_EQ(image.getDimensions(), (ov::ImageDimensions { 2, 2, 1, 4 }));
    // The fourth albedo value would come out near 0.26 at this pixel, so the 1 shows that the last
    // channel is the coverage and not the surplus albedo.
    EXPECT_EQ(image(1, 1, 0, 3), 1.0f);
    // Pixel (1, 1) of a 2 by 2 preview has its centre at (0.75, 0.75), which puts the lamp along
    // (-0.5, -0.5, 1). The cosine is 1 / sqrt(1.5), about 0.816, and the third channel comes to
    // about 0.816 / pi * 0.8 = 0.208.
    const float lampCosine = 1.0f / std::sqrt(1.0f + 0.5f * 0.5f + 0.5f * 0.5f);
    for (std::uint64_t c = 0; c < 3; ++c) {
        const float albedo = std::array<float, 3> { 0.2f, 0.4f, 0.8f }[c];
        EXPECT_NEAR(image(1, 1, 0, c), lampCosine / 3.1415927f * albedo, 1e-3f) << c;
    }
}

TEST(DiffuseMaterials, ACloneKeepsTheAlbedoAndPropertiesButNoListeners)
{
    DiffuseMaterial material;
    material.setName(L"Clay");
    material.setAlbedo(0.1f, 0.2f, 0.3f);
    material.setPhysicalSize({ 20.0f, 10.0f });
    CountingListener listener;
    material.addListener(&listener);
    // Raised on the source so that the clone's lowered flag at the end means something.
    material.needsPreparation = true;
    const std::shared_ptr<Material> copy = material.clone();
    const auto* diffuse = dynamic_cast<const DiffuseMaterial*>(copy.get());
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(diffuse->getName(), L"Clay");
    const std::vector<float> albedo = diffuse->getAverageAlbedo();
    ASSERT_EQ(albedo.size(), 3u);
    // The tolerance leaves room for the rounding to half floats: 0.3 becomes 1229 / 4096, about
    // 0.30005.
    EXPECT_NEAR(albedo[0], 0.1f, 1e-4f);
    EXPECT_NEAR(albedo[1], 0.2f, 1e-4f);
    EXPECT_NEAR(albedo[2], 0.3f, 1e-4f);
    EXPECT_EQ(diffuse->getPhysicalSize(), (std::array<float, 2> { 20.0f, 10.0f }));
    EXPECT_TRUE(diffuse->getListeners().empty());
    EXPECT_FALSE(diffuse->needsPreparation);
}

TEST(SilhouetteMaterials, CloneMakesTheDefaultsAndEvaluationIsRefused)
{
    SilhouetteAdjacencyMaterial material;
    material.silhouetteHalfWidth = 5.0f;
    material.setName(L"Outline");
    const std::shared_ptr<Material> copy = material.clone();
    const auto* silhouette = dynamic_cast<const SilhouetteAdjacencyMaterial*>(copy.get());
    ASSERT_NE(silhouette, nullptr);
    // Cloning creates a fresh material with default width and name instead of copying: neither the
    // 5.0 nor "Outline" carries over.
    EXPECT_EQ(silhouette->silhouetteHalfWidth, 2.3f);
    EXPECT_EQ(silhouette->getName(), L"__SilhouetteAdjacency__");
    std::array<float, 3> colour {};
    try {
        material.evaluate(colour.data(), nullptr, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0 }, 0);
        ADD_FAILURE() << "evaluate did not throw";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CPU decoding not implemented for SilhouetteMaterial!");
    }
}

TEST(MaterialClasses, KeysMatchWithoutRegardToCase)
{
    MaterialClassRegistry& registry = MaterialClassRegistry::instance();
    // The instance is shared by the whole process, so entries registered elsewhere must go before
    // the lookups below can be relied on.
    registry.clear();
    registerMaterialClasses();
    for (const char* key : { "Diffuse", "diffuse", "DIFFUSE" }) {
        const std::shared_ptr<Material> material = registry.create(key);
        EXPECT_NE(dynamic_cast<DiffuseMaterial*>(material.get()), nullptr) << key;
    }
    // Keys have to match in full; an unknown one gives a null pointer and no exception.
    EXPECT_EQ(registry.create("Diffuser"), nullptr);
    // The name is looked up by the type of the object. A type without an entry gives an empty
    // name.
    EXPECT_EQ(registry.nameOf(DiffuseMaterial()), "Diffuse");
    EXPECT_EQ(registry.nameOf(SilhouetteAdjacencyMaterial()), "");

    // Beyond ASCII: folded by the wide ctype of C.UTF-8; the newest entry
    // of a key wins.
    registry.registerClass("ZOË", L"Zoë", typeid(PlainMaterial), [] { return new PlainMaterial; });
    EXPECT_NE(dynamic_cast<PlainMaterial*>(registry.create("zoë").get()), nullptr);
    // The key differs from the earlier "Diffuse" only in case, so it counts as the same key and
    // the new entry hides the old one.
    registry.registerClass(
        "diffuse", L"Plain", typeid(PlainMaterial), [] { return new PlainMaterial; });
    EXPECT_NE(dynamic_cast<PlainMaterial*>(registry.create("Diffuse").get()), nullptr);
    // Leaves no test entries behind, in particular none that would make "Diffuse" create a
    // PlainMaterial.
    registry.clear();
}

} // namespace
} // namespace MIRAVEL::mview
