/*
 * Tests how a decoder is chosen and handed out: from a registry that maps names to factories,
 * through the lookup for a representation node, to the load whose result decides between a decoder
 * and null. The registry tests mostly question the built-in tables and decoders that have loaded
 * nothing. Most creation tests pass small registries of mocks instead, steer the load through the
 * static nextOutcome and read the static counters to see whether a decoder was built and
 * destroyed. These statics outlive a test, so the shared fixture class resets the outcomes and
 * checks the live counts.
 */
#include "DecoderTestSupport.h"

#include <miravel/decode/DecoderCreation.h>
#include <miravel/decode/DecoderRegistry.h>

#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/ColorSpec.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using lumf::ImageOrigin;
using lumf::RepresentationClass;
using lumf::resource::ColorSpec;
using namespace MIRAVEL::decode;
using MIRAVEL::decode::test::bottomLeft;
using MIRAVEL::decode::test::DecoderFixture;
using MIRAVEL::decode::test::LoadOutcome;
using MIRAVEL::decode::test::MockCpuDecoder;
using MIRAVEL::decode::test::MockTextureDecoder;

namespace {

// Keys come back in the registry's iteration order and are compared element by element, so a new
// built-in key has to be added to the expected list at its sorted place. Capitals sort before
// lowercase, which puts the com.orvane keys last.
template <class Registry> std::vector<std::string> keysOf(const Registry& registry)
{
    std::vector<std::string> keys;
    for (const auto& entry : registry)
        keys.push_back(entry.first);
    return keys;
}

/// The fixture's representations by name.
enum Representation : std::size_t {
    // The values are positions among the representations of the fixture's material, so they have
    // to follow the order in the fixture file. The enum is unscoped so that a name converts to the
    // std::size_t index that representation() takes.
    tooNew = 0,
    current = 1,
    dpvfAsFactorized = 2,
    svbsdf = 3,
    layeredModel = 4,
    chunked = 5,
};

// Stands for a factory that yields no decoder, to show that the lookup then still tries the node's
// other name.
CPUDecoderInterface* makeNothing()
{
    return nullptr;
}

/// Resets the mocks' outcome whatever a test leaves behind.
class DecoderCreation : public ::testing::Test {
protected:
    // Runs after the locals of the test body are gone, so a decoder still counted here was leaked.
    // The made counters are not reset, which is why tests compare them with a value read
    // beforehand.
    void TearDown() override
    {
        MockCpuDecoder::nextOutcome = LoadOutcome::succeed;
        MockTextureDecoder::nextOutcome = LoadOutcome::succeed;
        EXPECT_EQ(MockCpuDecoder::liveCount(), 0);
        EXPECT_EQ(MockTextureDecoder::liveCount(), 0);
    }

    DecoderFixture fixture;
};

} // namespace

TEST(DecoderRegistries, HoldExactlyTheBuiltInKeys)
{
    EXPECT_EQ(keysOf(cpuDecoderRegistry()),
        (std::vector<std::string> { "CarPaint", "CarPaint2", "EnergyPreservingSVBRDF", "Layered",
            "SVBRDF", "TransmissiveLayered", "com.orvane.Dfmf", "com.orvane.Dpvf" }));
    EXPECT_EQ(keysOf(textureDecoderRegistry()),
        (std::vector<std::string> { "CarPaint", "CarPaint2", "EnergyPreservingSVBRDF", "SVBRDF",
            "SVBSDF", "TransmissiveLayered", "Volumetric", "com.orvane.Dfmf", "com.orvane.Dpvf" }));
}

TEST(DecoderRegistries, TextureFactoriesMakeDecodersOfTheirClass)
{
    // One row per built-in texture key. Both com.orvane keys make decoders of class FactorizedBTF,
    // so the type key is what tells them apart; in the other rows it is empty. The lambert column
    // is compared only with whether a diffuse model is set, not with which one.
    struct Row {
        std::string key;
        RepresentationClass::value_type representationClass;
        std::string typeKey;
        bool items, fresnel, lambert, volumetric;
    } rows[] = {
        { "CarPaint", RepresentationClass::CarPaint, "", false, true, true, false },
        { "CarPaint2", RepresentationClass::CarPaint2, "", true, true, true, false },
        { "com.orvane.Dfmf", RepresentationClass::FactorizedBTF, "com.orvane.Dfmf", false, false,
            false, false },
        { "com.orvane.Dpvf", RepresentationClass::FactorizedBTF, "com.orvane.Dpvf", false, false,
            false, false },
        { "SVBRDF", RepresentationClass::SVBRDF, "", true, false, true, false },
        { "EnergyPreservingSVBRDF", RepresentationClass::EnergyPreservingSVBRDF, "", true, false,
            true, false },
        { "SVBSDF", RepresentationClass::SVBSDF, "", false, true, false, false },
        { "TransmissiveLayered", RepresentationClass::TransmissiveLayered, "", true, false, false,
            false },
        { "Volumetric", RepresentationClass::Volumetric, "", true, false, false, true },
    };
    for (const Row& row : rows) {
        const std::unique_ptr<TextureDecoderInterface> decoder(
            createDecoderByName(textureDecoderRegistry(), row.key));
        ASSERT_TRUE(decoder) << row.key;
        EXPECT_EQ(decoder->getRepresentationClass(), RepresentationClass(row.representationClass))
            << row.key;
        EXPECT_EQ(decoder->getRepresentationTypeKey(), row.typeKey) << row.key;
        EXPECT_EQ(decoder->supportsRepresentationItem(), row.items) << row.key;
        EXPECT_EQ(decoder->hasFresnel(), row.fresnel) << row.key;
        EXPECT_EQ(decoder->getDiffuseModel().isSet(), row.lambert) << row.key;
        EXPECT_EQ(decoder->isVolumetric(), row.volumetric) << row.key;
        // What a new decoder answers before any load.
        EXPECT_EQ(decoder->getNumTextures(), 0u) << row.key;
        EXPECT_EQ(decoder->getShaderTarget(), 0) << row.key;
        EXPECT_EQ(decoder->getNumLayerDecoders(), 0u) << row.key;
        EXPECT_FALSE(decoder->hasAlpha()) << row.key;
        EXPECT_FALSE(decoder->hasSheen()) << row.key;
        EXPECT_EQ(decoder->getShadowShaderCode(), "") << row.key;
    }
}

TEST(DecoderRegistries, CpuFactoriesMakeDecodersOfTheirClass)
{
    // halfTheta and samples are the two parts of the default table resolution that vary: 32 with
    // 64 samples for Layered and the two com.orvane keys, 128 with one sample for the others. The
    // remaining three dimensions are 16 in every row and are checked as constants below.
    struct Row {
        std::string key;
        bool items;
        int halfTheta, samples;
        bool clearcoat;
    } rows[] = {
        { "CarPaint", false, 128, 1, true },
        { "CarPaint2", true, 128, 1, false },
        { "Layered", false, 32, 64, false },
        { "com.orvane.Dfmf", false, 32, 64, false },
        { "com.orvane.Dpvf", false, 32, 64, false },
        { "SVBRDF", true, 128, 1, false },
        { "EnergyPreservingSVBRDF", true, 128, 1, false },
        { "TransmissiveLayered", true, 128, 1, false },
    };
    for (const Row& row : rows) {
        const std::unique_ptr<CPUDecoderInterface> decoder(
            createDecoderByName(cpuDecoderRegistry(), row.key));
        ASSERT_TRUE(decoder) << row.key;
        EXPECT_EQ(decoder->supportsRepresentationItem(), row.items) << row.key;
        EXPECT_FALSE(decoder->supportsRepresentationNode(nullptr)) << row.key;
        EXPECT_EQ(decoder->hasClearcoat(), row.clearcoat) << row.key;
        EXPECT_FALSE(decoder->hasAlpha()) << row.key;
        EXPECT_FALSE(decoder->hasTransmission()) << row.key;
        EXPECT_EQ(decoder->getParameterRecordSize(), 0u) << row.key;
        // All five are outputs of the call below. They start at 0, which no row expects, so a
        // value the decoder fails to write is caught.
        int viewTheta = 0, viewPhi = 0, halfTheta = 0, halfPhi = 0, samples = 0;
        decoder->getDefaultBrdfTableResolution(viewTheta, viewPhi, halfTheta, halfPhi, samples);
        EXPECT_EQ(viewTheta, 16) << row.key;
        EXPECT_EQ(viewPhi, 16) << row.key;
        EXPECT_EQ(halfTheta, row.halfTheta) << row.key;
        EXPECT_EQ(halfPhi, 16) << row.key;
        EXPECT_EQ(samples, row.samples) << row.key;
    }
    // An unknown name gives null, not an exception. FactorizedBTF is a class name but no key,
    // since its decoders are registered under their type keys; Layered is a key for the CPU only.
    EXPECT_EQ(createDecoderByName(cpuDecoderRegistry(), "FactorizedBTF"), nullptr);
    EXPECT_EQ(createDecoderByName(textureDecoderRegistry(), "Layered"), nullptr);
}

TEST(DecoderRegistries, APresentNameKeepsItsFirstFactory)
{
    CpuDecoderRegistry registry;
    EXPECT_TRUE(registerDecoderFactory(registry, "SVBRDF", &MockCpuDecoder::make));
    // The lambda captures nothing, so it converts to a plain function pointer. The refused call
    // has to leave the entry alone, which the comparison with the first factory's address
    // confirms.
    EXPECT_FALSE(registerDecoderFactory(
        registry, "SVBRDF", CpuDecoderFactory([]() -> CPUDecoderInterface* { return nullptr; })));
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry.at("SVBRDF"), &MockCpuDecoder::make);
}

TEST(DecoderRegistries, ATableWithADuplicateNameThrows)
{
    TextureDecoderRegistry registry;
    try {
        // The template argument is spelled out because a nested braced list gives the compiler
        // nothing to deduce it from. Volumetric is repeated with SVBRDF in between, so the
        // duplicate has to be found against all earlier names, not just the previous one.
        buildDecoderRegistry<TextureDecoderFactory>(registry,
            { { "Volumetric", &MockTextureDecoder::make }, { "SVBRDF", &MockTextureDecoder::make },
                { "Volumetric", &MockTextureDecoder::make } });
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), "name already registered");
    }
}

TEST(DecoderRegistries, ItemAndNodeSupportFollowTheDecoders)
{
    // Each pair holds the expected item support for the CPU first and for textures second.
    // Volumetric is the one class where they differ, as only the texture registry has a key for
    // it.
    const std::vector<std::pair<RepresentationClass::value_type, std::pair<bool, bool>>> classes {
        { RepresentationClass::SVBRDF, { true, true } },
        { RepresentationClass::EnergyPreservingSVBRDF, { true, true } },
        { RepresentationClass::SVBSDF, { false, false } },
        { RepresentationClass::CarPaint, { false, false } },
        { RepresentationClass::CarPaint2, { true, true } },
        { RepresentationClass::FactorizedBTF, { false, false } },
        { RepresentationClass::Layered, { false, false } },
        { RepresentationClass::Volumetric, { false, true } },
        { RepresentationClass::TransmissiveLayered, { true, true } },
    };
    for (const auto& [value, expected] : classes) {
        const RepresentationClass representationClass(value);
        EXPECT_EQ(cpuDecoderSupportsItems(representationClass), expected.first)
            << representationClass.string();
        EXPECT_EQ(textureDecoderSupportsItems(representationClass), expected.second)
            << representationClass.string();
    }
    EXPECT_FALSE(cpuDecoderSupportsItems(RepresentationClass()));

    DecoderFixture fixture;
    // dpvfAsFactorized is supported although FactorizedBTF is no CPU key, because its type key
    // com.orvane.Dpvf is one. The svbsdf node has neither its class name nor its type key in the
    // CPU registry. A null node is answered with false.
    EXPECT_TRUE(cpuDecoderSupportsNode(fixture.representation(current)));
    EXPECT_TRUE(cpuDecoderSupportsNode(fixture.representation(layeredModel)));
    EXPECT_TRUE(cpuDecoderSupportsNode(fixture.representation(dpvfAsFactorized)));
    EXPECT_FALSE(cpuDecoderSupportsNode(fixture.representation(svbsdf)));
    EXPECT_FALSE(cpuDecoderSupportsNode(nullptr));

    const auto unloaded
        = newTextureDecoderByClassName(RepresentationClass(RepresentationClass::SVBSDF));
    ASSERT_TRUE(unloaded);
    EXPECT_EQ(unloaded->getRepresentationClass(), RepresentationClass(RepresentationClass::SVBSDF));
    EXPECT_FALSE(newTextureDecoderByClassName(RepresentationClass(RepresentationClass::Layered)));
}

TEST_F(DecoderCreation, NodesOfUnsupportedVersionsGetNoDecoder)
{
    const CpuDecoderRegistry cpu { { "SVBRDF", &MockCpuDecoder::make } };
    const TextureDecoderRegistry texture { { "SVBRDF", &MockTextureDecoder::make } };
    const int cpuMade = MockCpuDecoder::madeCount();
    const int textureMade = MockTextureDecoder::madeCount();
    auto* tooNewNode = fixture.representation(tooNew);
    ASSERT_NE(tooNewNode, nullptr);
    // Confirms that the node really carries version 2.0.0; otherwise the missing decoder could
    // have a different cause.
    EXPECT_EQ(tooNewNode->getVersion(), (lumf::LumfVersion { 2, 0, 0 }));
    EXPECT_FALSE(createCpuDecoder(cpu, tooNewNode, ColorSpec::sRGB_E(), bottomLeft, nullptr));
    EXPECT_FALSE(createTextureDecoder(
        texture, tooNewNode, ColorSpec::sRGB_E(), bottomLeft, ID_MIRAVEL_GLSL, nullptr));
    // Refused before any decoder is made.
    EXPECT_EQ(MockCpuDecoder::madeCount(), cpuMade);
    EXPECT_EQ(MockTextureDecoder::madeCount(), textureMade);

    // The same representation at the current version gets its loaded decoders.
    auto cpuDecoder = createCpuDecoder(
        cpu, fixture.representation(current), ColorSpec::sRGB_E(), bottomLeft, nullptr);
    ASSERT_TRUE(cpuDecoder);
    EXPECT_EQ(cpuDecoder->getTextureOrigin(), bottomLeft);
    auto textureDecoder = createTextureDecoder(texture, fixture.representation(current),
        ColorSpec::XYZ_E(), bottomLeft, ID_WEBGL, nullptr);
    ASSERT_TRUE(textureDecoder);
    EXPECT_EQ(textureDecoder->getShaderTarget(), ID_WEBGL);
    EXPECT_EQ(textureDecoder->getTargetColorSpec(), ColorSpec::XYZ_E());
    EXPECT_FALSE(createCpuDecoder(cpu, nullptr, ColorSpec::sRGB_E(), bottomLeft, nullptr));
}

TEST_F(DecoderCreation, TheOwnClassIsLookedUpBeforeTheTypeKey)
{
    auto* dpvf = fixture.representation(dpvfAsFactorized);
    auto* svbsdfNode = fixture.representation(svbsdf);
    // Each case brings its own registry, so the result follows from which of the node's two names
    // it holds and what their factories return. For dpvf the names are FactorizedBTF and
    // com.orvane.Dpvf, for svbsdf SVBSDF and com.orvane.Svbrdf. In the third case FactorizedBTF
    // makes null, so the lookup goes on and com.orvane.Dpvf supplies the mock; in the fourth,
    // SVBRDF is neither name, so nothing is found.
    struct Case {
        const char* title;
        CpuDecoderRegistry registry;
        lumf::LumfRepresentationNode* node;
        bool found;
    } cases[] = {
        { "class FactorizedBTF falls back to the type key",
            { { "com.orvane.Dpvf", &MockCpuDecoder::make } }, dpvf, true },
        { "the class name before the type key",
            { { "FactorizedBTF", &MockCpuDecoder::make }, { "com.orvane.Dpvf", &makeNothing } },
            dpvf, true },
        { "the type key after a factory that made nothing",
            { { "FactorizedBTF", &makeNothing }, { "com.orvane.Dpvf", &MockCpuDecoder::make } },
            dpvf, true },
        { "class SVBSDF, no decoder under it or the key", { { "SVBRDF", &MockCpuDecoder::make } },
            svbsdfNode, false },
        { "class SVBSDF found by the type key", { { "com.orvane.Svbrdf", &MockCpuDecoder::make } },
            svbsdfNode, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            bool(createCpuDecoder(c.registry, c.node, ColorSpec::sRGB_E(), bottomLeft, nullptr)),
            c.found)
            << c.title;
}

TEST_F(DecoderCreation, AFailedOrThrowingLoadDestroysTheDecoder)
{
    const CpuDecoderRegistry cpu { { "SVBRDF", &MockCpuDecoder::make } };
    const TextureDecoderRegistry texture { { "SVBRDF", &MockTextureDecoder::make } };
    auto* node = fixture.representation(current);

    // Has to be set before the create call: a mock copies nextOutcome in its constructor and does
    // not look at it again.
    MockCpuDecoder::nextOutcome = LoadOutcome::fail;
    MockTextureDecoder::nextOutcome = LoadOutcome::fail;
    int made = MockCpuDecoder::madeCount();
    EXPECT_FALSE(createCpuDecoder(cpu, node, ColorSpec::sRGB_E(), bottomLeft, nullptr));
    // The raised made count shows that the factory ran; with a live count of 0 it means the
    // decoder was built and then destroyed, not that it was never built.
    EXPECT_EQ(MockCpuDecoder::madeCount(), made + 1);
    EXPECT_EQ(MockCpuDecoder::liveCount(), 0);
    EXPECT_FALSE(createTextureDecoder(texture, node, ColorSpec::sRGB_E(), bottomLeft, 1, nullptr));
    EXPECT_EQ(MockTextureDecoder::liveCount(), 0);

    MockCpuDecoder::nextOutcome = LoadOutcome::throwError;
    MockTextureDecoder::nextOutcome = LoadOutcome::throwError;
    made = MockCpuDecoder::madeCount();
    // The exception from the load is passed on to the caller rather than turned into null, and the
    // decoder still has to be destroyed on the way out.
    EXPECT_THROW(
        createCpuDecoder(cpu, node, ColorSpec::sRGB_E(), bottomLeft, nullptr), std::runtime_error);
    EXPECT_EQ(MockCpuDecoder::madeCount(), made + 1);
    EXPECT_EQ(MockCpuDecoder::liveCount(), 0);
    EXPECT_THROW(createTextureDecoder(texture, node, ColorSpec::sRGB_E(), bottomLeft, 1, nullptr),
        std::runtime_error);
    EXPECT_EQ(MockTextureDecoder::liveCount(), 0);

    // An unset origin makes the base load refuse: null as well.
    MockCpuDecoder::nextOutcome = LoadOutcome::succeed;
    EXPECT_FALSE(createCpuDecoder(cpu, node, ColorSpec::sRGB_E(), ImageOrigin(), nullptr));
    EXPECT_EQ(MockCpuDecoder::liveCount(), 0);
}

TEST_F(DecoderCreation, TheFallbackLoadTakesTheCpuDecodersTargetAndOrigin)
{
    const TextureDecoderRegistry texture { { "SVBRDF", &MockTextureDecoder::make } };
    // setUp gives this decoder a target and an origin without any node or load. The fallback call
    // has no parameter for either, so XYZ and TOP_LEFT on the new decoder come from here; the
    // shader target is passed directly.
    MockCpuDecoder cpu;
    ASSERT_TRUE(cpu.setUp(ColorSpec::XYZ_E(), ImageOrigin(ImageOrigin::TOP_LEFT)));
    auto decoder = createTextureDecoderWithFallback(
        texture, fixture.representation(current), &cpu, ID_IOS, nullptr);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->getTargetColorSpec(), ColorSpec::XYZ_E());
    EXPECT_EQ(decoder->getTextureOrigin(), ImageOrigin(ImageOrigin::TOP_LEFT));
    EXPECT_EQ(decoder->getShaderTarget(), ID_IOS);
    decoder.reset();

    MockTextureDecoder::nextOutcome = LoadOutcome::fail;
    EXPECT_FALSE(createTextureDecoderWithFallback(
        texture, fixture.representation(current), &cpu, ID_IOS, nullptr));
    EXPECT_FALSE(createTextureDecoderWithFallback(
        texture, fixture.representation(current), nullptr, ID_IOS, nullptr));
}

TEST_F(DecoderCreation, NullItemsGetNoDecoder)
{
    EXPECT_FALSE(createCpuDecoderFromItem(nullptr, ColorSpec::sRGB_E(), bottomLeft, nullptr));
    EXPECT_FALSE(
        createTextureDecoderFromItem(nullptr, ColorSpec::sRGB_E(), bottomLeft, 1, nullptr));
}

TEST_F(DecoderCreation, BuiltInDecodersRefuseToLoadUntilTheirModelsExist)
{
    // The skeletons answer false, so nothing half made is handed out.
    for (std::size_t index : { current, dpvfAsFactorized, layeredModel, chunked }) {
        auto* node = fixture.representation(index);
        // A missing node would also give no decoder, so it is ruled out before the results below
        // are trusted.
        ASSERT_NE(node, nullptr) << index;
        EXPECT_FALSE(createCpuDecoder(node, ColorSpec::sRGB_E(), bottomLeft, nullptr)) << index;
        EXPECT_FALSE(createTextureDecoder(node, ColorSpec::sRGB_E(), bottomLeft, 1, nullptr))
            << index;
    }
}
