/*
 * Exercises the car paint and transparent BTF materials through registration, serialisation,
 * cloning, shader generation and evaluation on the processor. Most transparent layer tests load a
 * small file through fake decoder candidates, so they check the material's own data and not real
 * decoding. The car paint fixture instead writes a flake paint, opens it with the real decoder and
 * hands that decoder to a material which counts evaluations. In both set-ups the decoder or its
 * candidates come first, then the load or initialisation, and after that the shader source or
 * tables. One test compiles shaders and therefore needs a GL context; the others run without one.
 */
#include "../../legacy/tests/CarPaintFiles.h"
#include "FakeLegacyDecoder.h"
#include "HeadlessGL.h"
#include "ScratchFolder.h"
#include "TemporaryFolderOverride.h"

#include <miravel/mview/CarpaintMaterial.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/SimpleTransparentBTFMaterial.h>

#include <miravel/legacy/CarPaintReader.h>
#include <miravel/legacy/DecoderFactory.h>
#include <miravel/legacy/DecoderHandle.h>

#include <GL/glew.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

namespace fs = std::filesystem;

TEST(LegacyMaterialKinds, EachKindIsRegisteredUnderItsKey)
{
    // The registry is one shared instance, so the test empties it before registering, to see just
    // its own entries, and empties it again at the end to leave nothing for other tests.
    MaterialClassRegistry& registry = MaterialClassRegistry::instance();
    registry.clear();
    registerMaterialClasses();
    struct Case {
        const char* key;
        const wchar_t* displayName;
        std::type_index type;
    };
    const Case cases[] = {
        { "Carpaint", L"Carpaint", typeid(CarpaintMaterial) },
        { "TranspBTF", L"Transparent BTF", typeid(SimpleTransparentBTFMaterial) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::shared_ptr<Material> material = registry.create(c.key);
        ASSERT_NE(material, nullptr);
        // Dereferencing makes typeid report the dynamic type; typeid of the pointer would give the
        // shared_ptr type for both cases.
        EXPECT_EQ(std::type_index(typeid(*material)), c.type);
        EXPECT_EQ(registry.nameOf(*material), c.key);
        bool listed = false;
        for (const auto& entry : registry.getEntries())
            listed = listed || (entry.key == c.key && entry.displayName == c.displayName);
        EXPECT_TRUE(listed);
    }
    registry.clear();
}

/// Legacy files of the fake decoder's format in a scratch folder with a
/// temporary folder of its own.
class TransparentBTFs : public ::testing::Test {
protected:
    TransparentBTFs()
        : m_override(m_folder.path())
    {
        std::ofstream(m_folder.path() / "layer.btf", std::ios::binary) << "FAKE";
    }
    // A new material reading layer.btf through the fake decoders. The candidates are set before
    // load, which needs them to open the file, and all materials of one test share m_state.
    std::shared_ptr<SimpleTransparentBTFMaterial> loaded()
    {
        auto material = std::make_shared<SimpleTransparentBTFMaterial>();
        material->setDecoderCandidates(test::fakeCandidates(m_state));
        material->load((m_folder.path() / "layer.btf").wstring());
        return material;
    }

    // The order of these members matters: m_override is built from the path of m_folder, so the
    // folder must be constructed first, and it is destroyed after the override has ended.
    test::ScratchFolder m_folder;
    test::TemporaryFolderOverride m_override;
    std::shared_ptr<test::FakeLegacyState> m_state = std::make_shared<test::FakeLegacyState>();
};

TEST_F(TransparentBTFs, TheLayerFollowsTheLegacyBlockAndOlderVersionsReadWithScaleOne)
{
    auto material = loaded();
    material->transAttenuation = { 0.1f, 0.2f, 0.3f, 0.4f };
    material->transThickness = 2.0f;
    material->transIor = 1.6f;
    material->transBlurSigma = 0.5f;
    material->transReflectionScale = 0.25f;
    std::ostringstream out;
    material->write(out, nullptr);
    std::ostringstream legacy;
    // The qualified call skips the override and writes the legacy block alone. Its length is the
    // offset at which the layer begins in the full output.
    material->LegacyMaterial::write(legacy, nullptr);
    const std::string bytes = out.str();
    const std::string layer = bytes.substr(legacy.str().size());
    // The layer takes 44 bytes here: 4 for the version, 8 for the attenuation's length, 16 for its
    // four floats and 16 for the thickness, index, blur and reflection scale. Another attenuation
    // length would change the sum.
    ASSERT_EQ(layer.size(), 4u + 8u + 16u + 16u);
    // The explicit length keeps the three zero bytes; built from the literal alone, the string
    // would end after the first byte.
    EXPECT_EQ(layer.substr(0, 4), std::string("\x02\0\0\0", 4));

    const auto readBack = [&](const std::string& block) {
        auto back = std::make_shared<SimpleTransparentBTFMaterial>();
        back->setDecoderCandidates(test::fakeCandidates(m_state));
        std::istringstream in(block);
        back->read(in, nullptr, false, 0);
        // Reaching the end of the stream shows that read consumed the whole block, so whatever
        // follows a material in a larger stream would start at the right byte.
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
        return back;
    };
    const auto back = readBack(bytes);
    EXPECT_EQ(back->transAttenuation, material->transAttenuation);
    EXPECT_EQ(back->transThickness, 2.0f);
    EXPECT_EQ(back->transIor, 1.6f);
    EXPECT_EQ(back->transBlurSigma, 0.5f);
    EXPECT_EQ(back->transReflectionScale, 0.25f);

    // A version 1 block is made from the version 2 bytes: the last float, the reflection scale, is
    // cut off and the low byte of the little-endian version is set to 1. The reader must then
    // supply 1.0 and not expect four more bytes.
    std::string versionOne = bytes.substr(0, bytes.size() - 4);
    versionOne[legacy.str().size()] = 1;
    EXPECT_EQ(readBack(versionOne)->transReflectionScale, 1.0f);

    std::string newer = bytes;
    newer[legacy.str().size()] = 3;
    // Version 3 is above the version written here. Reading must throw instead of interpreting an
    // unknown layout, and the exact message is part of the check.
    SimpleTransparentBTFMaterial refusing;
    refusing.setDecoderCandidates(test::fakeCandidates(m_state));
    std::istringstream in(newer);
    try {
        refusing.read(in, nullptr, false, 0);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unsupported SimpleTransparentBTFMaterial version");
    }
}

TEST_F(TransparentBTFs, ClonesShareTheDecoderAndKeepTheLayer)
{
    auto material = loaded();
    material->transAttenuation = { 0.5f, 0.25f, 0.125f };
    material->transIor = 1.33f;
    EXPECT_TRUE(material->isTransparent());
    EXPECT_EQ(material->shaderAttenuation(), (std::array<float, 3> { 0.5f, 0.25f, 0.125f }));
    const auto copy = std::dynamic_pointer_cast<SimpleTransparentBTFMaterial>(material->clone());
    ASSERT_NE(copy, nullptr);
    // Comparing the pointers shows that the clone refers to the same decoder object, so changes to
    // the decoder's state are visible through both materials.
    EXPECT_EQ(copy->getDecoder(), material->getDecoder());
    EXPECT_EQ(copy->transAttenuation, material->transAttenuation);
    EXPECT_EQ(copy->transIor, 1.33f);
    // An attenuation with exactly three entries reaches the shader as it is; 0, 2 or 4 entries
    // give a grey of 0.3. Filling with 0.9 makes the fallback distinguishable from the stored
    // values.
    for (const std::size_t count : { 0u, 2u, 4u }) {
        material->transAttenuation.assign(count, 0.9f);
        EXPECT_EQ(material->shaderAttenuation(), (std::array<float, 3> { 0.3f, 0.3f, 0.3f }))
            << count;
    }
}

using TransparentBTFGL = test::GLTest;

TEST_F(TransparentBTFGL, TheLayersProgramCompilesWithAndWithoutTheEnvironment)
{
    const test::ScratchFolder folder;
    std::ofstream(folder.path() / "layer.btf", std::ios::binary) << "FAKE";
    SimpleTransparentBTFMaterial material;
    material.setDecoderCandidates(test::fakeCandidates(std::make_shared<test::FakeLegacyState>()));
    material.load((folder.path() / "layer.btf").wstring());
    const std::string fragment = material.getFragmentShaderSource(RenderSettings(), nullptr);
    // The layer builds on the BTF shader but brings its own main. If the BTF's main stayed in the
    // source, the function would be defined twice and compilation would fail.
    EXPECT_EQ(fragment.find("FragColor = shade_btf(); }"), std::string::npos) << "one main only";
    for (const char* defines : { "", "#define USE_CUBE_MAP\n" }) {
        GLSLShader shader(GL_FRAGMENT_SHADER);
        // The #version directive has to precede everything else in GLSL, and the defines must come
        // before the code that tests them. All light counts are zero, so the program is compiled
        // without any light of these kinds.
        shader.setSource(std::string("#version 400\n#define NUM_POINT_LIGHTS 0\n"
                                     "#define NUM_SPOT_LIGHTS 0\n#define NUM_SURFEL_LIGHTS 0\n"
                                     "#define NUM_QUAD_LIGHTS 0\n#define NUM_DIR_LIGHTS 0\n")
            + defines + kCommonFragmentPrelude + fragment);
        std::string log;
        EXPECT_NE(shader.compile(log), 0u) << defines << log;
    }
}

// --- car paint ---------------------------------------------------------------------

/// Counts the CPU evaluations the SH projection asks for.
class CountingCarpaint final : public CarpaintMaterial {
public:
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& viewDirection,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        int flags) const override
    {
        // Bit 0 of the flags asks for the uniform answer, the paint without its flakes.
        // Evaluations without that bit are passed on uncounted.
        if (flags & 1)
            ++brdfEvaluations;
        CarpaintMaterial::evaluate(
            colorOut, alphaOut, viewDirection, lightDirection, texCoord, flags);
    }
    // Mutable because evaluate is const. Tests reset it before the step they want to measure.
    mutable std::uint64_t brdfEvaluations = 0;
};

/// The car paint of the legacy decoders' fixture, read by the real
/// decoder. It gets a placeholder sampler first: the holder would otherwise
/// compute one, which these tests do not use.
class CarPaints : public ::testing::Test {
protected:
    CarPaints()
    {
        const fs::path path = m_folder.path() / "paint.cpa";
        std::ofstream(path, std::ios::binary) << legacy::test::flakePaint();
        auto decoder = legacy::btfdecode::createDecoder(path.wstring(), 0, nullptr);
        EXPECT_NE(decoder, nullptr);
        // The sampler must be in place before the decoder is moved into the handle; after the move
        // this pointer is empty.
        decoder->metaData().brdfSampler = std::make_shared<utils::FactorizedBRDFSampler>();
        m_material.setDecoder(
            std::make_shared<legacy::btfdecode::DecoderHandle>(std::move(decoder)), path);
        m_material.initFromDecoder();
    }

    test::ScratchFolder m_folder;
    CountingCarpaint m_material;
};

TEST_F(CarPaints, TheSHTableIsComputedForNewLevelsOnly)
{
    ASSERT_NE(dynamic_cast<legacy::btfdecode::DecoderT<legacy::btfdecode::cpa>*>(
                  &m_material.getDecoder()->decoder()),
        nullptr);
    // Zero levels compute nothing and leave the level count at -1, the state of a material that
    // has no table yet.
    EXPECT_FALSE(m_material.updateSHTable(0));
    EXPECT_EQ(m_material.getSHTable().getElementCount(), 0u);
    EXPECT_EQ(m_material.getSHTableLevels(), -1);
    const std::string withoutTable = m_material.getFragmentShaderSource(RenderSettings(), nullptr);
    EXPECT_NE(withoutTable.find("#define NUM_SH_THETAS 0\n"), std::string::npos);
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // the source begins with the lobe count.
    EXPECT_EQ(withoutTable.rfind("#define NUM_LOBES 2\n", 0), 0u);

    struct Step {
        int levels;
        bool computes;
        std::uint64_t coefficients;
    };
    // A table of n levels holds n * n coefficients for each view: 4 for two levels, 9 for three.
    // The repeated 3 must find the existing table and return false.
    for (const Step& step : { Step { 2, true, 4 }, Step { 3, true, 9 }, Step { 3, false, 9 } }) {
        SCOPED_TRACE(step.levels);
        m_material.brdfEvaluations = 0;
        EXPECT_EQ(m_material.updateSHTable(step.levels), step.computes);
        // The number is 10 * 128 * 256 = 327680. It is the same for two and three levels, because
        // more levels add coefficients and not light directions.
        EXPECT_EQ(m_material.brdfEvaluations, step.computes ? 327680u : 0u)
            << "10 views, the upper half of 256 x 256 light directions";
        EXPECT_EQ(m_material.getSHTable().getDimensions(),
            (ov::ImageDimensions { 10, step.coefficients, 1, 3 }));
        EXPECT_EQ(m_material.getSHTableLevels(), step.levels);
    }
    // Coefficient 0 is the mean over the sphere: positive for a lit paint.
    EXPECT_GT(m_material.getSHTable()(0, 0, 0, 0), 0.0f);
    const std::string withTable = m_material.getFragmentShaderSource(RenderSettings(), nullptr);
    EXPECT_NE(withTable.find("#define NUM_SH_THETAS 10\n"), std::string::npos);

    // The clone takes over the table and its level count, so it need not be projected again. Its
    // texture id stays 0: the GL object is not shared, and the copy has to create its own.
    const auto copy = std::dynamic_pointer_cast<CarpaintMaterial>(m_material.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSHTableLevels(), 3);
    EXPECT_EQ(copy->getSHTable().getDimensions(), m_material.getSHTable().getDimensions());
    EXPECT_EQ(copy->getSHTableTexture().getId(), 0u);
}

TEST_F(CarPaints, TheUniformAnswerIsThePaintsBrdfWithoutFlakes)
{
    // Casting to a reference throws std::bad_cast if the decoder is of another kind, so the test
    // cannot go on with a wrong reader.
    const auto& reader = dynamic_cast<legacy::btfdecode::DecoderT<legacy::btfdecode::cpa>&>(
        m_material.getDecoder()->decoder())
                             .reader();
    const std::array<float, 3> view { 0.3f, 0.0f, 0.95f };
    const std::array<float, 3> light { -0.1f, 0.45f, 0.88f };
    std::array<float, 3> expected {};
    reader.evaluateBaseBrdf(expected.data(), view.data(), light.data(), nullptr);
    std::array<float, 3> uniform {};
    float alpha = 0.0f;
    m_material.evaluate(uniform.data(), &alpha, view, light, { 0.3f, 0.3f }, 1);
    // Exact equality is intended: with flag 1 the material should hand through the reader's result
    // unchanged, without the texture coordinate having any effect.
    EXPECT_EQ(uniform, expected);
    EXPECT_EQ(alpha, 1.0f);
    std::array<float, 3> textured {};
    m_material.evaluate(textured.data(), nullptr, view, light, { 0.3f, 0.3f }, 0);
    std::array<float, 3> decoded {};
    // The handle takes the light direction before the view direction, the reverse of the
    // material's evaluate. Swapping them would compare two different configurations. The temporary
    // coordinate array lives until the call has returned.
    m_material.getDecoder()->evaluate(
        decoded.data(), nullptr, light.data(), view.data(), std::array { 0.3f, 0.3f }.data());
    EXPECT_EQ(textured, decoded);
}

TEST(CarPaintMaterial, AnotherKindOfDecoderIsRefused)
{
    const test::ScratchFolder folder;
    std::ofstream(folder.path() / "other.btf", std::ios::binary) << "FAKE";
    CarpaintMaterial material;
    material.setDecoderCandidates(test::fakeCandidates(std::make_shared<test::FakeLegacyState>()));
    // Loading a file of another format succeeds; the refusal comes when the shader source or the
    // table needs the car paint decoder.
    material.load((folder.path() / "other.btf").wstring());
    // Each lambda has a type of its own, so both are wrapped in std::function to fit one list.
    for (const auto& call : { std::function<void()>([&] {
                                 material.getFragmentShaderSource(RenderSettings(), nullptr);
                             }),
             std::function<void()>([&] { material.updateSHTable(2); }) }) {
        try {
            call();
            // ADD_FAILURE records the failure without leaving the test, so the second call is
            // still tried if the first does not throw.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "No carpaint decoder in carpaint material class");
        }
    }
}

} // namespace
} // namespace MIRAVEL::mview
