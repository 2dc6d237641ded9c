/*
 * Checks how VolumetricTextures turns a volume, with or without a clear coat, into texture
 * records, uniforms and shader source. Creation starts either from a ready parameter record and an
 * optional coat, or from a representation item that is first read into such parts. The target
 * decides the extent: ID_MIRAVEL_GLSL yields shader code and multi-flux records, while ID_WEBGL
 * yields just the three volume textures. Unusable input makes creation return false. Several tests
 * fetch records by position, so the order of the records is part of what is checked.
 */
#include <miravel/decode/VolumetricTextures.h>

#include "DecoderTestSupport.h"
#include "LumfLogCapture.h"
#include "MilkyVolume.h"

#include <miravel/brdf/CoatingLayer.h>
#include <miravel/decode/CommonFragmentShader.h>

#include <miravel/utils/Progress.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/UniformColor.h>
#include <lumf/resource/UniformResources.h>

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using lumf::resource::ColorSpec;
using lumf::resource::UniformColor;

using test::bottomLeft;
using test::milkyVolume;

/// Every progress value reported, in order.
class RecordingProgress final : public utils::ProgressListener {
public:
    // Kept unfiltered, so a value reported twice appears twice; the test of an item for another
    // target relies on this.
    std::vector<double> values;

    using utils::ProgressListener::setActionText;
    void log(const std::wstring&) override { }
    bool wasCanceled() override { return false; }
    void setProgress(double fraction) override { values.push_back(fraction); }
    // Overriding one overload would hide others of the same name in the base, which is why the
    // using declaration above brings them back into view.
    void setActionText(const std::wstring&) override { }
    utils::ThreadCount getThreadCount() override { return { 1, 0 }; }
};

// Names in index order. Tests compare the whole list because inserting a record shifts the indices
// of those behind it.
std::vector<std::string> recordNames(const VolumetricTextures& decoder)
{
    std::vector<std::string> names;
    for (std::uint64_t i = 0; i < decoder.getNumTextures(); ++i)
        names.push_back(decoder.getTexture(int(i)).name);
    return names;
}

// Starts from an empty map, so counts and absent keys reflect this decoder alone.
UniformMap uniformsOf(const VolumetricTextures& decoder)
{
    UniformMap uniforms;
    decoder.getUniforms(uniforms);
    return uniforms;
}

TEST(VolumetricTexturesTest, RendererTargetWithoutCoat)
{
    // Neither a coat nor a progress listener is required; null is passed for both.
    VolumetricTextures decoder;
    ASSERT_TRUE(decoder.createForTranslucentMaterial(
        milkyVolume(), nullptr, ColorSpec::sRGB_E(), bottomLeft, ID_MIRAVEL_GLSL, nullptr));
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test. With no coat and computed tables, no define may stand before the #line directive.
    EXPECT_EQ(decoder.getShaderCode().rfind("#line 1 2 // -- volumetric_glsl_lumf\n", 0), 0u);
    EXPECT_EQ(recordNames(decoder),
        (std::vector<std::string> { "SigmaS", "SigmaA", "PhaseFuncG", "MultifluxR", "MultifluxT",
            "MultifluxAngleInterp" }));
    EXPECT_EQ(decoder.getWidthPixel(), 1);
    EXPECT_EQ(decoder.getHeightPixel(), 1);
    EXPECT_EQ(decoder.getWidthMM(), 0.0f);
    EXPECT_FALSE(decoder.hasClearcoat());
    EXPECT_FALSE(decoder.getClearcoatTransmissionVariant().isSet());
    EXPECT_TRUE(decoder.isVolumetric());

    const UniformMap uniforms = uniformsOf(decoder);
    EXPECT_EQ(boost::get<float>(uniforms.at("IOR")), 1.5f);
    EXPECT_EQ(boost::get<float>(uniforms.at("SceneDepthUnitScale")), 1.0f);
    // The sizes belong together: four extinction values in the adaptive basis, and 12 = 4 * 3
    // numbers to take that basis to a three-channel colour space.
    EXPECT_EQ(
        boost::get<std::vector<float>>(uniforms.at("ExtinctionCoeffInAdaptiveBasis")).size(), 4u);
    EXPECT_EQ(
        boost::get<std::vector<float>>(uniforms.at("AdaptiveBasisToTargetColorSpace")).size(), 12u);
    EXPECT_EQ(boost::get<std::vector<float>>(uniforms.at("MultifluxThicknessRange")),
        (std::vector<float> { 0.0f, 15.0f }));
    EXPECT_EQ(boost::get<std::vector<float>>(uniforms.at("MultifluxColorTransform")).size(), 9u);
    // The key is left out without a coat, not set to 0; the coated item below expects it with the
    // value 0.
    EXPECT_EQ(uniforms.count("cc_no_refraction"), 0u);

    // Position 3 is MultifluxR, directly behind the three volume records. A textured coat would
    // put its own records there.
    const TextureRecord& reflection = decoder.getTexture(3);
    ASSERT_EQ(reflection.floatImages.size(), 1u);
    EXPECT_EQ(reflection.floatImages.front().getWidth(), 13u);
    EXPECT_EQ(reflection.floatImages.front().getDepth(), 15u);
    EXPECT_EQ(reflection.minFilter, 0x2601u);
    EXPECT_EQ(reflection.wrapS, 0x812Fu);
}

TEST(VolumetricTexturesTest, OtherTargetsStillTabulateForTheTranslucentMaterial)
{
    VolumetricTextures decoder;
    RecordingProgress progress;
    ASSERT_TRUE(decoder.createForTranslucentMaterial(
        milkyVolume(), nullptr, ColorSpec::sRGB_E(), bottomLeft, ID_WEBGL, &progress));
    // The tables are computed for this target too, although neither shader code nor multi-flux
    // records come out of them. Creation from an item behaves differently for the same target and
    // skips the computation.
    EXPECT_TRUE(decoder.multiflux.computed);
    EXPECT_EQ(decoder.extinctionCoeffInAdaptiveBasis.size(), 4u);
    EXPECT_TRUE(decoder.getShaderCode().empty());
    EXPECT_EQ(
        recordNames(decoder), (std::vector<std::string> { "SigmaS", "SigmaA", "PhaseFuncG" }));
    // The number of earlier reports is left open, so the comparison covers the last three values.
    // The size must be asserted first, because stepping back three from the end of a shorter
    // vector is undefined.
    ASSERT_GE(progress.values.size(), 3u);
    EXPECT_EQ(std::vector<double>(progress.values.end() - 3, progress.values.end()),
        (std::vector<double> { 0.9, 0.95, 1.0 }));
}

TEST(VolumetricTexturesTest, AnotherPhaseFunctionFailsTheCreation)
{
    lumf::VolumetricLayerParameters parameters = milkyVolume();
    // Reading the parameters accepts this name as plain text; the refusal comes at creation, as a
    // false result and not as an exception.
    parameters.phaseFunction = "Rayleigh";
    VolumetricTextures decoder;
    EXPECT_FALSE(decoder.createForTranslucentMaterial(
        parameters, nullptr, ColorSpec::sRGB_E(), bottomLeft, ID_MIRAVEL_GLSL, nullptr));
}

TEST(VolumetricTexturesTest, ShaderDefinesFollowTheCoat)
{
    struct Case {
        // Bits that combine. 1 alone gives UNIFORM_CLEARCOAT; adding 2 replaces that with
        // CLEARCOAT_TEXTURE; 4 and 8 together add the roughness and colour defines, so 15 gives
        // three lines.
        int flags;
        bool computed;
        std::string defines;
    };
    for (const Case& c :
        std::vector<Case> { { 0, true, "" }, { 1, true, "#define UNIFORM_CLEARCOAT\n" },
            { 1 | 2 | 4 | 8, true,
                "#define CLEARCOAT_TEXTURE\n#define CLEARCOAT_ROUGHNESS\n#define "
                "CLEARCOAT_COLOR\n" },
            { 1 | 2, true, "#define CLEARCOAT_TEXTURE\n" },
            { 0, false, "#define DISABLE_MULTIFLUX\n" } }) {
        VolumetricTextures decoder;
        // Set by hand so that the source can be built without running a creation. False makes
        // DISABLE_MULTIFLUX appear.
        decoder.multiflux.computed = c.computed;
        const std::string source = decoder.buildShaderSource(c.flags);
        // The expected defines must be followed at once by the #line directive, so an extra,
        // absent or reordered define fails the check.
        EXPECT_EQ(source.rfind(c.defines + "#line 1 2 // -- volumetric_glsl_lumf\n", 0), 0u)
            << c.flags;
        // The model code, then the common main code, which ends the text.
        const std::string& common = commonFragmentShaderCode();
        // Guards the subtraction below, which would wrap around for a source shorter than the
        // common code, and also requires some model code in front of it.
        ASSERT_GT(source.size(), common.size());
        EXPECT_EQ(source.compare(source.size() - common.size(), common.size(), common), 0)
            << c.flags;
    }
    VolumetricTextures decoder;
    TextureRecord record;
    // Counting from 0, index 3 lies past the three tables MultifluxR, MultifluxT and
    // MultifluxAngleInterp.
    EXPECT_THROW(decoder.getTextureFromMultifluxData(3, record), std::runtime_error);
}

/// A volumetric representation item without coat.
std::unique_ptr<lumf::resource::LumfRepresentationItem> volumeItem(
    lumf::RepresentationClass::value_type representationClass)
{
    // Complete apart from a phase function name: the colours wrap null resources and read as
    // default spectra, and the index of 1.5 suits the multi-flux channels. Tests take this item
    // and blank one resource or choose another class.
    auto item = std::make_unique<lumf::resource::LumfRepresentationItem>(16);
    item->setRepresentationClass(lumf::RepresentationClass(representationClass));
    item->setVersion({ 1, 1, 0 });
    item->setResourceItem(lumf::VolumetricPhaseFuncG,
        lumf::resource::LumfResourceItem::create(lumf::resource::makeUniformResource(0.3f, 0)));
    item->setResourceItem(
        lumf::VolumetricSigmaA, lumf::resource::LumfResourceItem::create(nullptr));
    item->setResourceItem(
        lumf::VolumetricSigmaS, lumf::resource::LumfResourceItem::create(nullptr));
    item->setResourceItem(lumf::VolumetricIOR,
        lumf::resource::LumfResourceItem::create(lumf::resource::makeUniformResource(1.5f, 8)));
    return item;
}

TEST(VolumetricTexturesTest, ItemsOfOtherClassesAreRefused)
{
    VolumetricTextures decoder;
    EXPECT_FALSE(decoder.createFromRepresentationItem(
        nullptr, ColorSpec::sRGB_E(), bottomLeft, ID_MIRAVEL_GLSL, nullptr));
    // The item carries the same resources as a volumetric one, so its class is the one thing that
    // can cause the refusal.
    const auto item = volumeItem(lumf::RepresentationClass::SVBRDF);
    EXPECT_FALSE(decoder.createFromRepresentationItem(
        item.get(), ColorSpec::sRGB_E(), bottomLeft, ID_MIRAVEL_GLSL, nullptr));
}

TEST(VolumetricTexturesTest, AnIncompleteVolumeFailsItsCreation)
{
    // Without its asymmetry, and without a refractive index (read as 1,
    // which the multi-flux channels cannot take).
    auto withoutG = volumeItem(lumf::RepresentationClass::Volumetric);
    // Here the item itself becomes null. That differs from the colours in volumeItem(), whose
    // items exist and merely wrap a null resource.
    withoutG->setResourceItem(lumf::VolumetricPhaseFuncG, nullptr);
    VolumetricTextures first;
    EXPECT_FALSE(first.createFromRepresentationItem(
        withoutG.get(), ColorSpec::sRGB_E(), bottomLeft, ID_MIRAVEL_GLSL, nullptr));

    auto withoutIor = volumeItem(lumf::RepresentationClass::Volumetric);
    withoutIor->setResourceItem(lumf::VolumetricIOR, nullptr);
    VolumetricTextures second;
    EXPECT_FALSE(second.createFromRepresentationItem(
        withoutIor.get(), ColorSpec::sRGB_E(), bottomLeft, ID_MIRAVEL_GLSL, nullptr));
    // A failed creation must not leave the tables marked as computed, since that flag also steers
    // the shader defines.
    EXPECT_FALSE(second.multiflux.computed);
}

TEST(VolumetricTexturesTest, ItemForAnotherTargetGetsOnlyItsParameters)
{
    const auto item = volumeItem(lumf::RepresentationClass::Volumetric);
    VolumetricTextures decoder;
    RecordingProgress progress;
    // Loading for this target has four steps of 0.25. The reading inside the first advances by
    // 0.05 and ends on 0.25, then the step itself reports 0.25 again, hence the repeated value in
    // the list.
    ASSERT_TRUE(decoder.createFromRepresentationItem(
        item.get(), ColorSpec::sRGB_E(), bottomLeft, ID_WEBGL, &progress));
    // The layered reading reports its fifths of the first step.
    EXPECT_EQ(progress.values,
        (std::vector<double> { 0.05, 0.1, 0.15, 0.2, 0.25, 0.25, 0.5, 0.75, 1.0 }));
    const UniformMap uniforms = uniformsOf(decoder);
    // The index is the sole uniform, because the multi-flux and extinction entries depend on
    // tables that this path does not compute.
    ASSERT_EQ(uniforms.size(), 1u);
    EXPECT_EQ(boost::get<float>(uniforms.at("IOR")), 1.5f);
    EXPECT_EQ(
        recordNames(decoder), (std::vector<std::string> { "SigmaS", "SigmaA", "PhaseFuncG" }));
    EXPECT_TRUE(decoder.getShaderCode().empty());
    EXPECT_FALSE(decoder.multiflux.computed);
}

/// The volume under a smooth clear-coat filter of index 1.5, the filter
/// carrying the volume's class as a file's filter nodes do.
std::unique_ptr<lumf::resource::LumfRepresentationItem> coatedVolumeItem()
{
    auto filter = std::make_unique<lumf::resource::LumfRepresentationItem>(
        lumf::resource::RepresentationItemType::ClearCoatFilter, lumf::LumfVersion { 1, 1, 0 });
    filter->setRepresentationClass(
        lumf::RepresentationClass(lumf::RepresentationClass::Volumetric));
    filter->setStringParameter("TransmissionModel", std::wstring(L"RefractiveDirac"));
    filter->setStringParameter("TransmissionVariant", std::wstring(L"NoSolidAngleCompression"));
    // Must agree with the index of the volume below, also 1.5; reading throws when the two differ
    // noticeably.
    filter->setResourceItem(lumf::ClearCoatIOR,
        lumf::resource::LumfResourceItem::create(lumf::resource::makeUniformResource(1.5f, 8)));
    auto volume = volumeItem(lumf::RepresentationClass::Volumetric);
    // volumeItem() leaves this parameter out, which would read as an empty name. Creation for the
    // renderer looks at the name, so it is given here.
    volume->setStringParameter("PhaseFunction", std::wstring(L"HenyeyGreenstein"));
    // Ownership moves into the filter, so the local pointer is empty afterwards and the caller
    // holds the whole tree through the filter.
    filter->addSubItem(std::move(volume));
    return filter;
}

/// Progress seen through the foundation's listener only, as the renderer's
/// loading jobs hand it.
class PlainProgress final : public ov::ProgressListener {
public:
    // Collected in the order of arrival, which the final sortedness check depends on.
    std::vector<double> values;

    using ov::ProgressListener::setActionText;
    void log(const std::wstring&) override { }
    bool wasCanceled() override { return false; }
    void setProgress(double fraction) override { values.push_back(fraction); }
    void setActionText(const std::wstring&) override { }
};

TEST(VolumetricTexturesTest, CoatedVolumeItemReadsTheCoatAboveTheVolume)
{
    const auto item = coatedVolumeItem();
    VolumetricTextures decoder;
    PlainProgress progress;
    ASSERT_TRUE(decoder.createFromRepresentationItem(
        item.get(), ColorSpec::sRGB_E(), bottomLeft, ID_MIRAVEL_GLSL, &progress));
    EXPECT_TRUE(decoder.hasClearcoat());
    EXPECT_EQ(decoder.getClearcoatTransmissionVariant(), TransmissionVariant::RefractiveDirac);
    // A smooth coat is described by uniforms alone: the define changes, but the list of records is
    // the same as without a coat.
    EXPECT_EQ(decoder.getShaderCode().rfind("#define UNIFORM_CLEARCOAT\n", 0), 0u);
    EXPECT_EQ(recordNames(decoder),
        (std::vector<std::string> { "SigmaS", "SigmaA", "PhaseFuncG", "MultifluxR", "MultifluxT",
            "MultifluxAngleInterp" }));
    const UniformMap uniforms = uniformsOf(decoder);
    EXPECT_EQ(boost::get<float>(uniforms.at("IOR")), 1.5f);
    EXPECT_EQ(boost::get<int>(uniforms.at("cc_no_refraction")), 0);

    // The steps of a renderer load, and the parts in between reach a
    // listener that is not one of the program's own.
    for (const double step : { 0.2, 0.4, 0.6, 0.8, 1.0 })
        EXPECT_NE(
            std::find(progress.values.begin(), progress.values.end(), step), progress.values.end())
            << step;
    // The bounds are strict, so the steps 0.4 and 0.6 themselves do not count and a match must
    // come from within the step.
    EXPECT_TRUE(std::any_of(progress.values.begin(), progress.values.end(), [](double value) {
        return value > 0.4 && value < 0.6;
    })) << "the multi-flux tables' own progress";
    EXPECT_TRUE(std::any_of(progress.values.begin(), progress.values.end(), [](double value) {
        return value > 0.0 && value < 0.2;
    })) << "the layered reading's own progress";
    // Equal neighbours are allowed, so a repeated value passes, but progress may not run
    // backwards.
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
}

TEST(VolumetricTexturesTest, TexturedCoatAddsItsRecordsAndSelectsItsShader)
{
    struct Case {
        const wchar_t* specular;
        const wchar_t* variant;
        // Whether the test hands the decoder a Gaussian image before creation. The last two cases
        // differ in this alone and show its effect on the records and the log.
        bool gaussianImage;
        std::vector<std::string> coatRecords;
        std::string defines;
        bool warned;
    };
    const std::string rough = "#define CLEARCOAT_TEXTURE\n#define CLEARCOAT_ROUGHNESS\n#define "
                              "CLEARCOAT_COLOR\n";
    const Case cases[] = {
        { L"", L"", false, {}, "#define UNIFORM_CLEARCOAT\n", false },
        { L"GGX", L"Ross2005", true, { "clearcoatTex", "cc_gaussianTex" }, rough, false },
        { L"GGX", L"Ross2005", false, { "clearcoatTex" }, rough, true },
    };
    for (const Case& c : cases) {
        // The coat gets a description but no representation item, so the packed texture has to be
        // built without resources from the coat.
        auto coat = brdf::makeCoatingLayer();
        brdf::CoatingDescription description;
        description.transmissionModel = TransmissionVariant(TransmissionVariant::RefractiveDirac);
        description.specularModel = SpecularVariant(std::wstring(c.specular));
        description.specularVariant = BrdfModelVariant(std::wstring(c.variant));
        coat->setDescription(description);
        VolumetricTextures decoder;
        if (c.gaussianImage) {
            // Must be in place before creation, which turns it into the cc_gaussianTex record. The
            // extents multiply to 4 * 2 * 3 * 2 = 48 floats, the count filled below.
            decoder.coatingGaussianTexture
                = utils::Texture<float>(ov::ImageDimensions { 4, 2, 3, 2 });
            std::fill_n(decoder.coatingGaussianTexture.getData(), 4 * 2 * 3 * 2, 0.25f);
        }
        std::vector<std::wstring> lines;
        {
            // The inner scope limits the capture to this one creation, and the lines are copied
            // out before the capture ends.
            const LumfLogCapture capture(base::logging::Channel(base::logging::Channel::decode));
            ASSERT_TRUE(decoder.createForTranslucentMaterial(
                milkyVolume(), coat, ColorSpec::sRGB_E(), bottomLeft, ID_MIRAVEL_GLSL, nullptr));
            lines = capture.lines();
        }
        // Coat records go between the volume records and the multi-flux ones. With both coat
        // records present, MultifluxR moves from position 3 to 5; with one, to 4.
        std::vector<std::string> expected { "SigmaS", "SigmaA", "PhaseFuncG" };
        expected.insert(expected.end(), c.coatRecords.begin(), c.coatRecords.end());
        expected.insert(expected.end(), { "MultifluxR", "MultifluxT", "MultifluxAngleInterp" });
        EXPECT_EQ(recordNames(decoder), expected) << c.gaussianImage;
        EXPECT_EQ(decoder.getShaderCode().rfind(c.defines + "#line", 0), 0u) << c.gaussianImage;
        // A rough coat without its Gaussian image still succeeds with the same defines. It loses
        // one record and logs this line exactly once.
        EXPECT_EQ(std::count(
                      lines.begin(), lines.end(), L"Rough coating is missing its Gaussian texture"),
            c.warned ? 1 : 0);
        // Without coat records position 3 holds MultifluxR, so the checks of the packed texture
        // below would look at the wrong record.
        if (c.coatRecords.empty())
            continue;
        // Normal, IOR, colour and lobe: two layers of four half channels.
        const TextureRecord& packed = decoder.getTexture(3);
        ASSERT_EQ(packed.halfImages.size(), 1u);
        EXPECT_EQ(packed.halfImages.front().getDepth(), 2u);
        EXPECT_TRUE(packed.isTextureArray);
        if (c.gaussianImage) {
            const TextureRecord& gaussian = decoder.getTexture(4);
            ASSERT_EQ(gaussian.floatImages.size(), 1u);
            EXPECT_EQ(gaussian.floatImages.front().getDimensions(),
                decoder.coatingGaussianTexture.getDimensions());
            // These are the highest indices for the extents 4, 2, 3 and 2, so the check reaches
            // the far corner of the copied image.
            EXPECT_EQ(gaussian.floatImages.front()(3, 1, 2, 1), 0.25f);
        }
    }
}

} // namespace
} // namespace MIRAVEL::decode
