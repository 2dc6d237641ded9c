/*
 * Checks how readVolumetricParameters fills a VolumetricLayerParameters record from a volume with
 * an optional clear coat above it. Tests prepare a LayeredFixture, change or drop single
 * resources, and then call layered(), which assembles the representation from the shared items, so
 * changes are made before that call. Failures surface as std::runtime_error; messageOf turns them
 * into text that can be compared. The cases cover the agreement of the two refractive indices,
 * default colours, missing parts, and which textures a coat yields.
 */
#include <miravel/decode/VolumetricParameters.h>

#include <lumf/material/VolumetricLayer.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/UniformResources.h>

#include <miravel/brdf/CoatingLayer.h>
#include <miravel/decode/LayeredRepresentation.h>
#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace lumf {
namespace {

using resource::LumfRepresentationItem;
using resource::LumfResourceItem;
using resource::makeUniformResource;

// Second argument of makeUniformResource for both the coat's and the volume's refractive index;
// the asymmetry and the colours pass 0 instead.
constexpr int iorKind = 8;

// Returns the error text, or an empty string when reading succeeds. Exceptions of other types pass
// through and fail the test. The record is taken by reference so that a caller can still inspect
// what was written before a throw.
std::string messageOf(
    VolumetricLayerParameters& parameters, const MIRAVEL::decode::LayeredRepresentation& layered)
{
    try {
        readVolumetricParameters(parameters, layered);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

/// A coat over a volume; each part is optional so one test can drop it.
struct LayeredFixture {
    std::shared_ptr<LumfRepresentationItem> volume = std::make_shared<LumfRepresentationItem>(16);
    // Stays null until addCoat() runs; layered() tests this pointer to decide whether there is a
    // coat layer at all.
    std::shared_ptr<MIRAVEL::brdf::CoatingLayer> coat;
    std::shared_ptr<LumfRepresentationItem> coatItem = std::make_shared<LumfRepresentationItem>();

    LayeredFixture()
    {
        // The smallest volume that reads without error. The two colour items exist but wrap a null
        // resource, which gives default spectra, whereas removing such an item makes the reading
        // throw. No refractive index is set, so without further calls the reader falls back to 1.
        volume->setResourceItem(
            VolumetricPhaseFuncG, LumfResourceItem::create(makeUniformResource(0.3f, 0)));
        volume->setResourceItem(VolumetricSigmaA, LumfResourceItem::create(nullptr));
        volume->setResourceItem(VolumetricSigmaS, LumfResourceItem::create(nullptr));
    }

    // The coat and the fixture share coatItem, so a test may still add textures to it after this
    // call. The transmission model is the one part of the description that callers choose;
    // replacing another part takes getDescription() and setDescription().
    void addCoat(float ior, TransmissionVariantBase::value_type transmission)
    {
        coat = MIRAVEL::brdf::makeCoatingLayer();
        coatItem->setResourceItem(
            ClearCoatIOR, LumfResourceItem::create(makeUniformResource(ior, iorKind)));
        coat->setItem(coatItem);
        MIRAVEL::brdf::CoatingDescription description;
        description.transmissionModel.assign(transmission);
        description.specularModel.assign(SpecularVariantBase::GGX);
        description.specularVariant.assign(BrdfModelVariantBase::Ross2005);
        description.transmissionVariant.assign(ClearcoatRefractionVariantBase::DSPBR2020x);
        description.fresnelVariant.assign(FresnelVariantBase::Schlick1994);
        coat->setDescription(description);
    }

    void setVolumeIor(float ior)
    {
        volume->setResourceItem(
            VolumetricIOR, LumfResourceItem::create(makeUniformResource(ior, iorKind)));
    }

    // Builds a new representation per call around the same volume and coat objects, leaving the
    // fixture usable afterwards.
    MIRAVEL::decode::LayeredRepresentation layered() const
    {
        MIRAVEL::decode::LayeredRepresentation result;
        if (coat)
            result.addLayer(coat);
        result.setBase(volume);
        return result;
    }
};

TEST(VolumetricParameters, CoatAndVolumeIorsMustAgree)
{
    struct Case {
        std::optional<float> coat;
        std::optional<float> volume;
        double expected; // NaN: must throw
    };
    // The indices 1.5 and 1.50004 differ by 0.00004 and pass, while 1.5001 is 0.0001 away and is
    // rejected, so the tolerance lies between those gaps. When both are present the coat's value
    // wins: the first case expects 1.5. A single index is taken as it is, and with neither the
    // result is 1.
    const Case cases[] = {
        { 1.5f, 1.50004f, 1.5 },
        { 1.5f, 1.5001f, std::nan("") },
        { std::nullopt, 1.33f, 1.33 },
        { 1.6f, std::nullopt, 1.6 },
        { std::nullopt, std::nullopt, 1.0 },
    };
    for (const Case& c : cases) {
        LayeredFixture fixture;
        if (c.coat)
            fixture.addCoat(*c.coat, TransmissionVariantBase::RefractiveDirac);
        if (c.volume)
            fixture.setVolumeIor(*c.volume);
        // A fresh record per case keeps an index read in an earlier round from satisfying a later
        // check.
        VolumetricLayerParameters parameters;
        const std::string message = messageOf(parameters, fixture.layered());
        if (std::isnan(c.expected)) {
            EXPECT_EQ(message, "Clear coat IOR and volume IOR must be identical!");
        } else {
            EXPECT_EQ(message, "");
            // The margin absorbs the float rounding of values such as 1.33f, yet is far below the
            // 0.00004 gap of the first case, so it still tells the coat's index from the volume's.
            EXPECT_NEAR(parameters.ior, c.expected, 1e-6);
        }
    }
}

TEST(VolumetricParameters, VolumeGivesPhaseAndDefaultColours)
{
    LayeredFixture fixture;
    VolumetricLayerParameters parameters;
    readVolumetricParameters(parameters, fixture.layered());
    EXPECT_FLOAT_EQ(static_cast<float>(parameters.g), 0.3f);
    // Without the parameter the name is empty, not the record's default.
    EXPECT_EQ(parameters.phaseFunction, "");
    // A null colour resource becomes a spectrum of 35 channels. Index 34 is therefore the last
    // one, and the assertion must hold before the wavelength there is read.
    ASSERT_EQ(parameters.sigmaA.getNumChannels(), 35u);
    EXPECT_TRUE(parameters.sigmaA.isSpectral());
    EXPECT_FLOAT_EQ(parameters.sigmaA.toSpectrum().wavelengths[34], 720.0f);
    // The sum equals 35 times the semantic's default, as it does when each channel holds that
    // default.
    EXPECT_EQ(
        parameters.sigmaS.values.sum(), 35 * getResourceSemanticDefault(VolumetricSigmaS, false));
}

TEST(VolumetricParameters, VolumeColoursAndPhaseNameAreRead)
{
    LayeredFixture fixture;
    auto absorption = resource::makeUniformResourceFromValues({ 0.1f, 0.2f, 0.3f }, 0);
    // The colour space is set on the resource and must arrive in the record along with the
    // unconverted numbers: three channels, the last still 0.3.
    absorption->setColorSpec(resource::ColorSpec::XYZ_E());
    fixture.volume->setResourceItem(VolumetricSigmaA, LumfResourceItem::create(absorption));
    // U+0100 lies just above the one-byte range ending at 0xFF, so narrowing replaces it with a
    // question mark instead of dropping it or failing: nine wide characters give nine narrow ones.
    fixture.volume->getParameters()["PhaseFunction"] = std::wstring(L"Rayleigh\u0100");
    VolumetricLayerParameters parameters;
    readVolumetricParameters(parameters, fixture.layered());
    EXPECT_EQ(parameters.phaseFunction, "Rayleigh?");
    EXPECT_EQ(parameters.sigmaA.colorSpec, resource::ColorSpec::XYZ_E());
    ASSERT_EQ(parameters.sigmaA.getNumChannels(), 3u);
    EXPECT_FLOAT_EQ(parameters.sigmaA.values[2], 0.3f);
}

TEST(VolumetricParameters, MissingPartsAreReported)
{
    {
        MIRAVEL::decode::LayeredRepresentation noVolume;
        // A plain item is a valid base but not a volumetric one. The message speaks of a filter
        // node even though no coat was added.
        noVolume.setBase(std::make_shared<LumfRepresentationItem>());
        VolumetricLayerParameters parameters;
        EXPECT_EQ(messageOf(parameters, noVolume),
            "Could not find volumetric node inside of clear coat filter node!");
    }
    {
        LayeredFixture fixture;
        fixture.volume->removeResource(VolumetricPhaseFuncG);
        VolumetricLayerParameters parameters;
        EXPECT_EQ(
            messageOf(parameters, fixture.layered()), "Cannot read g parameter from volume node");
    }
    {
        LayeredFixture fixture;
        fixture.volume->removeResource(VolumetricSigmaS);
        VolumetricLayerParameters parameters;
        EXPECT_EQ(messageOf(parameters, fixture.layered()), "Resource item is not a color!");
        // Absorption is read before scattering, and a throw does not roll the record back. Callers
        // must not assume that a failed read leaves their record as it was.
        EXPECT_EQ(parameters.sigmaA.getNumChannels(), 35u)
            << "fields read before keep their values";
    }
    EXPECT_THROW(colorFromResourceItem(nullptr), std::runtime_error);
}

TEST(VolumetricParameters, RefractiveCoatGivesNoLobeTextures)
{
    LayeredFixture fixture;
    fixture.addCoat(1.5f, TransmissionVariantBase::RefractiveDirac);
    fixture.setVolumeIor(1.5f);
    VolumetricLayerParameters parameters;
    // Seeded with a texture so that the check below proves the reader clears a leftover pointer; a
    // null start would pass even if the field were left untouched.
    parameters.specularLobeTexture = std::make_shared<resource::FloatTexture>();
    readVolumetricParameters(parameters, fixture.layered());
    EXPECT_FALSE(parameters.transmissionLobeTexture);
    EXPECT_FALSE(parameters.specularLobeTexture);
    EXPECT_FALSE(parameters.normalTexture);
    EXPECT_FALSE(parameters.transmissionColorTexture);
    EXPECT_EQ(parameters.transmissionModel.value(), TransmissionVariantBase::RefractiveDirac);
    EXPECT_EQ(parameters.transmissionVariant.value(), ClearcoatRefractionVariantBase::DSPBR2020x);
    EXPECT_EQ(parameters.specularModel.value(), SpecularVariantBase::GGX);
    EXPECT_EQ(parameters.specularVariant.value(), BrdfModelVariantBase::Ross2005);
    EXPECT_EQ(parameters.fresnelVariant.value(), FresnelVariantBase::Schlick1994);
}

TEST(VolumetricParameters, RoughCoatGivesItsTextures)
{
    LayeredFixture fixture;
    fixture.addCoat(1.5f, TransmissionVariantBase::GGX);
    // A transmission colour takes part only outside the DSPBR2020x variant.
    auto description = fixture.coat->getDescription();
    description.transmissionVariant.reset();
    fixture.coat->setDescription(description);
    auto normals = boost::make_shared<resource::Resource>();
    auto levels = boost::make_shared<resource::LevelList>(1);
    levels->front().resize({ 2, 1, 1, 3 });
    normals->addComponent(levels, {}, {});
    normals->isTexture = true;
    fixture.coatItem->setResourceItem(ClearCoatNormal, LumfResourceItem::create(normals));
    fixture.coatItem->setResourceItem(TransmissionColor,
        LumfResourceItem::create(resource::makeUniformResourceFromValues({ 1, 1, 1 }, 0)));
    VolumetricLayerParameters parameters;
    readVolumetricParameters(parameters, fixture.layered());
    // The test supplies no lobe resource, so both lobe textures must come from the reader itself
    // once the transmission is GGX rather than RefractiveDirac.
    EXPECT_TRUE(parameters.transmissionLobeTexture);
    EXPECT_TRUE(parameters.specularLobeTexture);
    ASSERT_TRUE(parameters.normalTexture);
    // The width of 2 is the first extent given to the level above, which shows that the normal map
    // came from that image.
    EXPECT_EQ(parameters.normalTexture->getWidth(), 2u);
    EXPECT_TRUE(parameters.transmissionColorTexture);
}

TEST(VolumetricParameters, RecordDefaultsSelectARefractiveCoat)
{
    // No reading takes place here; these are the values a newly constructed record starts with.
    // Two fields hold a choice, while the other three are unset and must be tested with isSet()
    // before use.
    const VolumetricLayerParameters parameters;
    EXPECT_EQ(parameters.transmissionModel.value(), TransmissionVariantBase::RefractiveDirac);
    EXPECT_EQ(parameters.fresnelVariant.value(), FresnelVariantBase::SimpleFresnel);
    EXPECT_FALSE(parameters.transmissionVariant.isSet());
    EXPECT_FALSE(parameters.specularModel.isSet());
    EXPECT_FALSE(parameters.specularVariant.isSet());
}

} // namespace
} // namespace lumf
