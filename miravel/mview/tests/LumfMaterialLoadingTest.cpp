/*
 * Checks how Lumf materials are found in a file, loaded, refused and evaluated. Lookup turns a
 * requested name and index into those of an existing representation, and loading builds decoders
 * from it. Where no texture decoder can be made, the tests expect either an exception or a false
 * result, with a fallback material to draw instead. Further tests damage a copy of a fixture to
 * check the refusal of non-finite values, and compare blob sources, previews, BRDF values and
 * spectral transforms with references obtained independently.
 */
#include "LumfLogCapture.h"
#include "ScratchFolder.h"

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>

#include <lumf/LumfFile.h>
#include <lumf/MaterialFileError.h>
#include <lumf/decoding/CPUDecoderInterface.h>
#include <lumf/decoding/TextureDecoderInterface.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/PreviewImage.h>

#include <ov/color/ColorTransform.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

std::filesystem::path fixture(const std::string& name)
{
    return std::filesystem::path(MVIEW_LUMF_FIXTURE_DIR) / name;
}

// The caller owns the file and keeps it alive while using nodes found in it. An unsupported
// version does not throw here; the refusal comes from findRepresentation.
std::unique_ptr<lumf::LumfFile> openFixture(const std::string& name)
{
    return std::make_unique<lumf::LumfFile>(fixture(name), false, true, true);
}

// Gives the message for comparison, or "nothing thrown" when the action succeeds, so a missing
// refusal shows up as a mismatch. Exceptions not derived from std::runtime_error pass through and
// fail the test.
std::string thrownText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "nothing thrown";
}

TEST(LumfMaterialLoading, RepresentationLookupResolvesNameAndIndex)
{
    // What is asked for and what it should resolve to. In "materials.lumf" the material "first"
    // prefers representation 1, so -1 and the nonexistent 7 both end at 1, while an existing 0 is
    // kept even though it is not preferred.
    const struct {
        const char* file;
        std::string name;
        int index;
        std::string resolvedName;
        int resolvedIndex;
    } cases[] = {
        { "materials.lumf", "", 0, "second", 0 }, // the collection's DefaultItemName
        { "default-missing.lumf", "", 0, "first", 0 }, // DefaultItemName names nothing
        { "materials.lumf", "first", 0, "first", 0 },
        { "materials.lumf", "first", -1, "first", 1 }, // the preferred one, by position
        { "materials.lumf", "first", 7, "first", 1 },
        { "version-0.6.lumf", "", -1, "second", 0 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(
            std::string(entry.file) + " '" + entry.name + "' " + std::to_string(entry.index));
        const auto file = openFixture(entry.file);
        // Copies, because the lookup writes the resolved name and index back through its reference
        // parameters.
        std::string name = entry.name;
        int index = entry.index;
        const auto* node = LumfMaterial::findRepresentation(*file, name, index);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(name, entry.resolvedName);
        EXPECT_EQ(index, entry.resolvedIndex);
        // A representation's node is named by its index in decimal, so this shows that the
        // returned node itself, not just the reported index, is the resolved one.
        EXPECT_EQ(node->getName(), std::to_string(entry.resolvedIndex));
    }
}

TEST(LumfMaterialLoading, BadFilesAndNamesAreRefused)
{
    // The second message reports index -1 although 0 is requested.
    const struct {
        const char* file;
        std::string name;
        int index;
        std::string message;
    } cases[] = {
        { "version-0.5.lumf", "", 0, "Lumf file is invalid or has unsupported version!" },
        { "materials.lumf", "absent", 0,
            "Material/representation absent/-1 not found or not supported!" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.file);
        const auto file = openFixture(entry.file);
        std::string name = entry.name;
        int index = entry.index;
        // The bare lookup and the complete loading below must give the same text, so a caller sees
        // one error whichever way it comes in.
        EXPECT_EQ(thrownText([&] { LumfMaterial::findRepresentation(*file, name, index); }),
            entry.message);
        LumfMaterial material;
        EXPECT_EQ(thrownText([&] {
            material.loadFromFileItem(
                fixture(entry.file).wstring(), entry.name, entry.index, nullptr, true, true);
        }),
            entry.message);
        // A refused file must not leave a material that already bears a name.
        EXPECT_EQ(material.getName(), L"");
    }
}

TEST(LumfMaterialLoading, WithoutTextureDecoderTheNodeRoadThrows)
{
    // This material does exist in the file, so the lookup succeeds and the failure comes later, at
    // the decoder. Neither a decoder nor a name may remain from the attempt.
    LumfMaterial material;
    EXPECT_EQ(thrownText([&] {
        material.loadFromFileItem(
            fixture("materials.lumf").wstring(), "first", 0, nullptr, true, true);
    }),
        "Could not load material because creation of texture decoder failed!");
    EXPECT_EQ(material.getTextureDecoder(), nullptr);
    EXPECT_EQ(material.getName(), L"");
}

TEST(LumfMaterialLoading, WithoutTextureDecoderTheItemRoadKeepsARedFallback)
{
    const auto file = openFixture("materials.lumf");
    std::string name = "first";
    int index = 0;
    auto* node = LumfMaterial::findRepresentation(*file, name, index);
    // The item is built from the found node and lives to the end of the test, as loadFromItem is
    // handed a plain pointer to one of its representations.
    lumf::resource::LumfMaterialItem item(node);
    ASSERT_NE(item.getRepresentation(0), nullptr);

    LumfMaterial material;
    {
        // Capturing starts before the load, since the reason is logged here and not thrown; the
        // return value alone says just that it failed.
        const LumfLogCapture capture { base::logging::Channel() };
        EXPECT_FALSE(material.loadFromItem(item.getRepresentation(0), "", nullptr, false, true));
        const auto lines = capture.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                      L"Could not load material because creation of texture decoder failed!"),
            lines.end());
    }
    const auto& fallback = material.getFallbackMaterial();
    ASSERT_NE(fallback, nullptr);
    const auto& albedo = fallback->getAlbedoImage();
    // Fatal size checks, because the pixel access below computes offsets from 1024 x 1024 pixels
    // with 3 channels.
    ASSERT_EQ(albedo.getWidth(), 1024u);
    ASSERT_EQ(albedo.getHeight(), 1024u);
    ASSERT_EQ(albedo.getChannels(), 3u);
    // The first pixel, one in the middle and the last. The middle one is row 512, column 100, or
    // pixel 524388, whose red value is at offset 1573164.
    for (const std::uint64_t pixel : { 0ull, 1024ull * 512 + 100, 1024ull * 1024 - 1 }) {
        SCOPED_TRACE(pixel);
        const auto* rgb = albedo.getData() + 3 * pixel;
        // Red needs to be clearly present but has no fixed value, while green and blue must be
        // exactly zero.
        EXPECT_GT(float(rgb[0]), 0.5f);
        EXPECT_EQ(float(rgb[1]), 0.0f);
        EXPECT_EQ(float(rgb[2]), 0.0f);
    }
    // Without decoder sizes the material and its fallback span 40 x 40 mm.
    EXPECT_EQ(material.getPhysicalSize(), (std::array<float, 2> { 40.0f, 40.0f }));
    EXPECT_EQ(fallback->getPhysicalSize(), (std::array<float, 2> { 40.0f, 40.0f }));
}

TEST(LumfMaterialLoading, SvbrdfDecodesFromItsItemOrFallsBackToTheCpuPreview)
{
    // SVBRDF texture decoders load from items; until they do, the item road
    // ends in the fallback showing the CPU decoder's preview.
    LumfMaterial material;
    // Kept instead of failing at once, since both outcomes are accepted; the branches below check
    // that the text fits the one that occurred.
    std::string error;
    try {
        material.loadFromFileItem(
            fixture("svbrdf-fixture.lumf").wstring(), "plain", 0, nullptr, false, true);
    } catch (const std::runtime_error& thrown) {
        error = thrown.what();
    }
    // The CPU decoder has to be there even after a throw, because the preview and the evaluation
    // further down depend on it.
    const auto& cpu = material.getCpuDecoder();
    ASSERT_NE(cpu, nullptr);
    // The fixture's texture is 8 x 8 mm.
    EXPECT_EQ(material.getPhysicalSize(), (std::array<float, 2> { 8.0f, 8.0f }));

    // The presence of a texture decoder selects the expectations: either a fully loaded, named
    // material without fallback, or the error together with a fallback.
    if (material.getTextureDecoder()) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(material.getName(), L"plain [SVBRDF]");
        ASSERT_EQ(material.getLayerDecoders().size(), 1u);
        // The single layer shares the material's decoder rather than having one of its own.
        EXPECT_EQ(material.getLayerDecoders()[0], material.getTextureDecoder());
        EXPECT_EQ(material.getFallbackMaterial(), nullptr);
        EXPECT_EQ(material.getSourceMaterialName(), "plain");
        EXPECT_NE(
            dynamic_cast<const LumfMaterial::LumfItemSource*>(material.getSource().get()), nullptr);
    } else {
        EXPECT_EQ(error, "Could not load material because creation of texture decoder failed!");
        const auto& fallback = material.getFallbackMaterial();
        ASSERT_NE(fallback, nullptr);
        EXPECT_EQ(fallback->getPhysicalSize(), material.getPhysicalSize());
        const auto& albedo = fallback->getAlbedoImage();
        ASSERT_EQ(albedo.getWidth(), 1024u);
        ASSERT_EQ(albedo.getHeight(), 1024u);
        // Three interleaved floats per pixel, matching the layout of the albedo image so that one
        // offset serves both.
        std::vector<float> preview(1024u * 1024u * 3u);
        const int pixels[2] = { 1024, 1024 };
        const float sizeMm[2] = { 8.0f, 8.0f };
        // Size in pixels, extent in mm and the top-left origin must match how the fallback was
        // made, or equal offsets would mean different places on the material.
        cpu->computePreviewImages({ preview.data(), 3 }, {}, true, pixels, sizeMm,
            lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT));
        // The two ends and pixel 307900, which is row 300, column 700.
        for (const std::size_t pixel : { 0ul, 1024ul * 300 + 700, 1024ul * 1024 - 1 })
            for (std::size_t channel = 0; channel < 3; ++channel) {
                SCOPED_TRACE(std::to_string(pixel) + "/" + std::to_string(channel));
                const float expected = preview[3 * pixel + channel];
                // The relative part allows for rounding in the stored image, and the small
                // constant keeps the tolerance above zero for black. An expected 0.5 may differ by
                // about 0.0005.
                EXPECT_NEAR(float(albedo.getData()[3 * pixel + channel]), expected,
                    1e-3f * std::abs(expected) + 1e-6f);
            }
    }

    // Preview and evaluation are the CPU decoder's, whatever size is asked.
    const auto preview = material.computePreviewImage(10, 20, 1.0, 2.0);
    // The request was for 10 x 20 pixels; the result is 256 x 256 regardless.
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getImage().getWidth(), 256u);
    EXPECT_EQ(preview->getImage().getHeight(), 256u);
    std::array<float, 3> direct {};
    std::array<float, 3> viaMaterial {};
    const std::array<float, 3> view { 0.0f, 0.0f, 1.0f };
    // Of unit length, as 0.36 + 0.64 = 1; the view direction points straight along z.
    const std::array<float, 3> light { 0.6f, 0.0f, 0.8f };
    const std::array<float, 2> uv { 0.25f, 0.5f };
    // The decoder takes light before view, the material takes view before light. Swapping them in
    // either call would compare different configurations.
    cpu->evaluateBrdf(direct.data(), nullptr, light.data(), view.data(), uv.data(), nullptr);
    material.evaluate(viaMaterial.data(), nullptr, view, light, uv, 0);
    // Exact equality is right here: the same decoder gets the same input, so there is no rounding
    // to allow for.
    EXPECT_EQ(viaMaterial, direct);
    // Without this, two results that are both black would pass the comparison.
    EXPECT_GT(direct[0] + direct[1] + direct[2], 0.0f);
}

// A NaN or infinite value of a material would reach every pixel the view
// draws of it, an infinite width its physical size: loading refuses them
// with the material file's error.
TEST(LumfMaterialLoading, NonFiniteValuesAreRefused)
{
    // Paths inside the HDF5 file. They serve to address the dataset and reappear in the expected
    // message.
    const std::string resources = "/com.orvane.Materials/plain/com.orvane.Resources/";
    const std::string coat = "/com.orvane.Materials/coated/com.orvane.Representations/0";
    // Each case replaces one number. For a resource the message names the resource, without the
    // dataset below it; for the coat it names the dataset and the representation.
    const struct {
        const char* material;
        std::string dataset; ///< the dataset whose element 0 or 1 is replaced
        int element;
        const char* value;
        std::string message;
    } cases[] = {
        { "plain", resources + "specular/Data", 1, "nan",
            "Resource \"" + resources + "specular\" holds a value that is not a finite number." },
        { "plain", resources + "diffuse/WidthMM", 0, "inf",
            "Resource \"" + resources + "diffuse\" holds a value that is not a finite number." },
        { "coated", coat + "/BinderIOR", 0, "nan",
            "\"BinderIOR\" of \"" + coat + "\" is not a finite number." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataset);
        const test::ScratchFolder folder;
        const auto path = folder.path() / "damaged.lumf";
        // The damage goes into a copy, so the fixture stays intact for the other tests.
        std::filesystem::copy_file(fixture("svbrdf-fixture.lumf"), path);
        // With -c, sys.argv[0] is "-c" itself, so the file is argument 1, followed by dataset,
        // element and value. Python's float accepts "nan" and "inf" as text.
        const std::string command = std::string("'") + MVIEW_PYTHON
            + "' -c 'import h5py, sys; h5py.File(sys.argv[1], "
              "\"r+\")[sys.argv[2]][int(sys.argv[3])]"
              " = float(sys.argv[4])' '"
            + path.string() + "' '" + c.dataset + "' " + std::to_string(c.element) + " " + c.value;
        // Fatal: if the script fails, the copy is undamaged and the load would say nothing about
        // the check. The command is printed for running by hand.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        LumfMaterial material;
        // A handler of its own instead of thrownText, because the exception's type matters as
        // well: any other type escapes and fails the test.
        try {
            material.loadFromFileItem(path.wstring(), c.material, 0, nullptr, false, true);
            ADD_FAILURE() << "loaded";
        } catch (const lumf::MaterialFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(LumfMaterialLoading, BlobSourceHoldsTheWholeFileOrNothing)
{
    const auto path = fixture("materials.lumf");
    // Takes a path, unlike a block read from a stream, and the path becomes the label checked
    // below.
    const auto source = LumfMaterial::createBlobSource(path.wstring(), "first", 1);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getBytes().size(), std::filesystem::file_size(path));
    EXPECT_EQ(source->getMaterialName(), "first");
    EXPECT_EQ(source->getFileRepresentationIndex(), 1);
    EXPECT_EQ(source->getSourceLabel(), path.wstring());

    // Starts after the successful call, so the one line expected below belongs to the missing
    // file.
    const LumfLogCapture capture { base::logging::Channel() };
    // A missing file gives a null source and a log line, not an exception.
    EXPECT_EQ(
        LumfMaterial::createBlobSource(fixture("missing.lumf").wstring(), "first", 1), nullptr);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::wstring suffix = L" => LumfMaterial will not be serializable.";
    // Guards the subtraction below: sizes are unsigned, so a shorter line would wrap around and
    // make substr throw.
    ASSERT_GT(lines[0].size(), suffix.size());
    EXPECT_EQ(lines[0].substr(lines[0].size() - suffix.size()), suffix);
}

// The material's values are in the channels of its ColorSpec; the base's
// colour metadata, left at its default, used to answer instead.
TEST(LumfMaterialColours, SpectralTransformIsTheColourSpecificationsReconstruction)
{
    // From 380 to 730 in 36 values, which is a step of 350 / 35 = 10.
    const ov::VectorXf wavelengths = ov::VectorXf::LinSpaced(36, 380.0f, 730.0f);
    LumfMaterial unspecified;
    // Without a colour specification there is no reconstruction, and the answer is an empty
    // matrix.
    EXPECT_EQ(unspecified.getSpectralTransform(wavelengths).size(), 0);

    // Computes the expected matrix directly from the colour specification, past the material's
    // stored answer. It is empty when there is no specification or the transform is not a matrix.
    const auto reconstructionOf = [](const LumfMaterial& material, const ov::VectorXf& at) {
        const auto spec = material.getColorSpace();
        const auto toSpectra = spec ? std::dynamic_pointer_cast<const ov::MatrixColorTransform>(
                                   spec->makeTransformToSpectral(at))
                                    : nullptr;
        return toSpectra ? Material::MatrixXfR(toSpectra->getTransformMatrix())
                         : Material::MatrixXfR();
    };
    LumfMaterial material;
    // Sets the colour specification without loading a file; nothing else of a material is needed
    // here.
    material.finishLoading(lumf::resource::ColorSpec::sRGB_E(), ov::SpectrumArray());
    const Material::MatrixXfR expected = reconstructionOf(material, wavelengths);
    // Fixes the shape, one row per channel and one column per wavelength. An empty expectation
    // would otherwise match an empty answer.
    ASSERT_EQ(expected.rows(), 3);
    ASSERT_EQ(expected.cols(), 36);
    EXPECT_EQ(material.getSpectralTransform(wavelengths), expected);
    // Not keyed by the wavelengths: the first answer stays.
    EXPECT_EQ(material.getSpectralTransform(ov::VectorXf::LinSpaced(3, 400.0f, 700.0f)), expected);

    // The generator's query, at the scene's wavelengths, reaches the same.
    LumfMaterial generated;
    // A fresh material is needed, as the one above already holds its answer for other wavelengths.
    generated.finishLoading(lumf::resource::ColorSpec::sRGB_E(), ov::SpectrumArray());
    Scene scene;
    // The qualified name picks the GLSLMaterial overload and bypasses virtual dispatch for this
    // call. The reference is taken at the wavelengths of the scene's own basis.
    EXPECT_EQ(generated.GLSLMaterial::getSpectralTransform(RenderSettings(), &scene),
        reconstructionOf(generated, scene.getSpectralBasis().wavelengths));
}

} // namespace
} // namespace MIRAVEL::mview
