/*
 * Checks which texture units a material hands to its samplers, by reading the sampler uniforms
 * back from the linked program. Small decoders made up here, and one created from a real item, are
 * given to the material; the scene then prepares it, and only after that is it activated. The
 * first two tests look at the environment maps that follow the material's own textures in its main
 * program. The last one lets the material fill a foreign program, as the shadow pass does. Colours
 * are never compared, so the pictures only need to exist.
 */
#include "HeadlessGL.h"
#include "LumfTestItems.h"
#include "ScratchFolder.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/CubeMapBase.h>
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/decode/DecoderCreation.h>
#include <miravel/decode/SvbrdfDecoders.h>
#include <miravel/decode/TextureDecoder.h>

#include <lumf/resource/ColorSpec.h>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using lumf::decoding::v1_9::detail::TextureRecord;

/// An SVBRDF decoder of a made-up flavour with one texture whose code reads
/// every environment map its switches declare, so that each is an active
/// uniform of the program.
class EnvironmentSvbrdf final : public decode::SvbrdfTextures {
public:
    // The flags tell the material which prefiltered maps this decoder wants; ggxOffsets adds the
    // two offset maps to the Gaussian chain. The record's name has to equal the sampler's name in
    // getShaderCode, since that is how texture and uniform find each other.
    explicit EnvironmentSvbrdf(bool ggxOffsets)
    {
        supportsPrefilteredDiffuse = true;
        supportsPrefilteredGaussian = true;
        isGaussian2FromGgx = ggxOffsets;
        TextureRecord record;
        record.name = "patternTex";
        record.floatImages.emplace_back(ov::Image<float>(1, 1, 1, 3));
        m_textures.push_back(std::move(record));
    }
    std::string getShaderCode() const override
    {
        // Only env_diffuse and patternTex are declared here; the other samplers and texCoord come
        // from the source this code is joined to. Every map is added to the returned sum, because
        // a sampler without influence on the output may be removed and would then have no
        // location.
        return "uniform sampler2D patternTex;\n"
               "#ifdef USE_PREFILTERED_DIFFUSE_ENVMAP\n"
               "uniform samplerCube env_diffuse;\n"
               "#endif\n"
               "vec4 shade_btf()\n"
               "{\n"
               "    vec3 d = vec3(0.0, 0.0, 1.0);\n"
               "    vec3 sum = texture(patternTex, texCoord.xy).rgb;\n"
               "#ifdef USE_PREFILTERED_DIFFUSE_ENVMAP\n"
               "    sum += texture(env_diffuse, d).rgb;\n"
               "#endif\n"
               "#ifdef USE_PREFILTERED_GAUSS_ENVMAPS\n"
               "    sum += texture(env_gauss, d).rgb + texture(env_ggx_offset_min, d).rgb\n"
               "        + texture(env_ggx_offset_max, d).rgb;\n"
               "#endif\n"
               "    return vec4(sum, 1.0);\n"
               "}\n";
    }
};

TextureMetaData greyEnvironment()
{
    // A uniform grey in the 2:1 shape of a latitude-longitude picture. The tests read units, not
    // light, so any content would do.
    TextureMetaData environment;
    environment.floatImage = utils::Texture<float>(64, 32, 1, 3);
    for (std::uint64_t i = 0; i < environment.floatImage.getElementCount(); ++i)
        environment.floatImage.getData()[i] = 0.5f;
    return environment;
}

using LumfMaterialActivation = test::GLTest;

// The sampler units after activation, read back from the program: the
// material's own texture first, then each bound environment map on the
// next unit, the counter left after the last.
TEST_F(LumfMaterialActivation, EnvironmentMapsFollowTheMaterialTexturesOnConsecutiveUnits)
{
    // The order lists the samplers by rising unit. In the third case the diffuse map is missing
    // from it: env_gauss has to move up to the unit right after patternTex instead of leaving a
    // gap.
    const struct {
        const char* title;
        bool environment;
        bool ggxOffsets;
        bool diffuseMapWithoutName;
        std::vector<std::string> order;
    } cases[] = {
        { "Gaussian lobes, no coat", true, false, false,
            { "patternTex", "env_diffuse", "env_gauss" } },
        { "Gaussian lobes fitted to GGX", true, true, false,
            { "patternTex", "env_diffuse", "env_ggx_offset_min", "env_ggx_offset_max",
                "env_gauss" } },
        { "a map of GL name 0 takes no unit", true, false, true, { "patternTex", "env_gauss" } },
        { "environment off", false, false, false, { "patternTex" } },
    };
    const test::InScratchFolder folder;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.title);
        Scene scene;
        scene.setEnvironmentMap(greyEnvironment(), "grey.hdr");
        auto material = std::make_shared<LumfMaterial>();
        material->useDecoders(nullptr, std::make_shared<EnvironmentSvbrdf>(entry.ggxOffsets), {});
        scene.addMaterial(material);
        auto object
            = std::make_shared<TriangleMeshObject>(std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1, 0 },
                std::vector<std::uint32_t> { 0, 1, 2 });
        object->material = material;
        scene.addObject(object);
        RenderSettings settings;
        settings.environmentLighting = entry.environment;
        // Shadows and light sources are switched off, so that no maps of theirs mix with the units
        // counted here.
        settings.shadowsEnabled = false;
        settings.numEnvironmentLights = 0;
        scene.prePrepareGL(settings, nullptr, true);
        scene.prepareGL(settings, nullptr, true, true);
        // Released after the scene was prepared, so that the material meets a map whose GL name is
        // 0 when it is activated.
        if (entry.diffuseMapWithoutName)
            scene.getPrefilteredEnvironmentMap(CubeMapBase::Diffuse).releaseGL();

        int unit = 0;
        material->activate(object.get(), scene, Camera(), unit);
        const unsigned program = material->getMainProgram().getId();
        // Counted back from where the counter stopped, which checks its final value too. With
        // three names and a counter of 3, first is 0 and the units must be 0, 1 and 2; a unit
        // taken without a sampler would shift every expected value.
        const int first = unit - int(entry.order.size());
        for (std::size_t k = 0; k < entry.order.size(); ++k) {
            const int location = glGetUniformLocation(program, entry.order[k].c_str());
            // Stops the test, because a query with location -1 is a GL error and would say nothing
            // about the unit.
            ASSERT_GE(location, 0) << entry.order[k];
            // Starts at -1, so a query that writes nothing cannot pass for unit 0.
            GLint value = -1;
            glGetUniformiv(program, location, &value);
            EXPECT_EQ(value, first + int(k)) << entry.order[k];
        }
        material->deactivate();
        // The scene gives up its GL objects before the next case builds a new one in the same
        // context.
        scene.releaseGL();
    }
}

// A rough clear coat's Gaussian fit asks for the GGX-offset maps and the
// Gaussian chain, bound after the material's textures in that order. The
// real decoder's program compiles with the rough-coat switch.
TEST_F(LumfMaterialActivation, ARoughCoatsFitBindsTheOffsetMapsAndTheGaussianChain)
{
    const test::InScratchFolder folder;
    const auto item = test::coatedSvbrdf(true);
    std::shared_ptr<LumfMaterial::TextureDecoderInterface> decoder
        = decode::createTextureDecoderFromItem(item.get(), lumf::resource::ColorSpec::sRGB_E(),
            lumf::ImageOrigin(lumf::ImageOrigin::BOTTOM_LEFT), 1, nullptr);
    ASSERT_NE(decoder, nullptr);
    Scene scene;
    scene.setEnvironmentMap(greyEnvironment(), "grey.hdr");
    auto material = std::make_shared<LumfMaterial>();
    material->useDecoders(nullptr, decoder, {});
    scene.addMaterial(material);
    auto object = std::make_shared<TriangleMeshObject>(
        std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1, 0 }, std::vector<std::uint32_t> { 0, 1, 2 });
    object->material = material;
    scene.addObject(object);
    RenderSettings settings;
    settings.environmentLighting = true;
    settings.shadowsEnabled = false;
    settings.numEnvironmentLights = 0;
    scene.prePrepareGL(settings, nullptr, true);
    scene.prepareGL(settings, nullptr, true, true);
    // A program name other than 0 shows that the decoder's code was accepted with the rough-coat
    // switch on.
    ASSERT_NE(material->getMainProgram().getId(), 0u);

    int unit = 0;
    material->activate(object.get(), scene, Camera(), unit);
    const unsigned program = material->getMainProgram().getId();
    // The material's own textures are left out, as their number is the decoder's affair. Only the
    // last three units are checked: if the counter stops at 7, the maps must be on 4, 5 and 6.
    const std::vector<std::string> order { "env_ggx_offset_min", "env_ggx_offset_max",
        "env_gauss" };
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int location = glGetUniformLocation(program, order[k].c_str());
        ASSERT_GE(location, 0) << order[k];
        GLint value = -1;
        glGetUniformiv(program, location, &value);
        EXPECT_EQ(value, unit - int(order.size()) + int(k)) << order[k];
    }
    material->deactivate();
    scene.releaseGL();
}

/// A decoder of a made-up class with two textures and one uniform.
class TwoTextureDecoder final : public decode::TextureDecoder {
public:
    // The order of the records sets the units: patternTex comes first and gets 0, otherTex gets 1.
    TwoTextureDecoder()
    {
        for (const char* name : { "patternTex", "otherTex" }) {
            TextureRecord record;
            record.name = name;
            record.floatImages.emplace_back(ov::Image<float>(1, 1, 1, 3));
            m_textures.push_back(std::move(record));
        }
        // The last component differs from the others, so a vector that arrives incomplete or
        // filled with one value is noticed.
        m_uniforms["u_tint"] = std::vector<float> { 1.0f, 1.0f, 2.0f };
    }
    std::string getShaderCode() const override
    {
        // Both textures and the tint affect the result, which keeps them active in the material's
        // own program too.
        return "uniform sampler2D patternTex;\n"
               "uniform sampler2D otherTex;\n"
               "uniform vec3 u_tint;\n"
               "vec4 shade_btf()\n"
               "{\n"
               "    return vec4((texture(patternTex, texCoord.xy).rgb\n"
               "        + texture(otherTex, texCoord.xy).rgb) * u_tint, 1.0);\n"
               "}\n";
    }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(std::wstring(L"MadeUpTwoTextures"));
    }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode*, const decode::ColorSpecPtr&,
        const lumf::ImageOrigin&, int, ov::ProgressListener*) override
    {
        // The constructor has already filled in everything, so there is no node to load from, and
        // a call reports failure.
        return false;
    }
};

// The shadow pass draws with a program of its own: the material puts its
// uniform map and its textures, from unit 0 on, into that program.
TEST_F(LumfMaterialActivation, AnotherProgramGetsTheUniformMapAndTheTexturesFromUnitZero)
{
    Scene scene;
    auto material = std::make_shared<LumfMaterial>();
    material->useDecoders(nullptr, std::make_shared<TwoTextureDecoder>(), {});
    scene.addMaterial(material);
    auto object = std::make_shared<TriangleMeshObject>(
        std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1, 0 }, std::vector<std::uint32_t> { 0, 1, 2 });
    object->material = material;
    scene.addObject(object);
    RenderSettings settings;
    settings.environmentLighting = false;
    settings.shadowsEnabled = false;
    settings.numEnvironmentLights = 0;
    // The material's textures have to be on the GPU before they can be bound for the other
    // program.
    scene.prePrepareGL(settings, nullptr, true);
    scene.prepareGL(settings, nullptr, true, true);

    // The shaders are declared before the program that keeps pointers to them, so they are
    // destroyed after it.
    GLSLShader vertex(GL_VERTEX_SHADER);
    vertex.setSource("#version 400\nin vec3 in_vertex;\n"
                     "void main() { gl_Position = vec4(in_vertex, 1.0); }\n");
    GLSLShader fragment(GL_FRAGMENT_SHADER);
    // The samplers are declared in the reverse of the decoder's order. If units followed the
    // program's declarations and not the decoder's records, otherTex would get 0 and the checks
    // below would fail.
    fragment.setSource("#version 400\nuniform sampler2D otherTex;\nuniform sampler2D patternTex;\n"
                       "uniform vec3 u_tint;\nout vec4 colour;\nvoid main() {\n"
                       "    colour = texture(patternTex, vec2(0.5)) * vec4(u_tint, 1.0)\n"
                       "        + texture(otherTex, vec2(0.5));\n}\n");
    GLSLShaderProgram shadowProgram;
    shadowProgram.setVertexShader(&vertex);
    shadowProgram.setFragmentShader(&fragment);
    shadowProgram.setAttributeNames({ "in_vertex" });
    // The program is made current first, as plain glUniform calls write to the current program.
    shadowProgram.use();
    // No unit counter is passed here, unlike in activate: the material counts from 0 by itself.
    material->setObjectUniforms(object.get(), scene, shadowProgram, 64, 64);

    const unsigned program = shadowProgram.getId();
    GLint unit = -1;
    glGetUniformiv(program, glGetUniformLocation(program, "patternTex"), &unit);
    EXPECT_EQ(unit, 0);
    glGetUniformiv(program, glGetUniformLocation(program, "otherTex"), &unit);
    EXPECT_EQ(unit, 1);
    GLfloat tint[3] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "u_tint"), tint);
    EXPECT_EQ(tint[0], 1.0f);
    EXPECT_EQ(tint[1], 1.0f);
    EXPECT_EQ(tint[2], 2.0f);
    // Unbound while it still exists, so the context is not left with a program about to be
    // destroyed.
    shadowProgram.unbind();
    scene.releaseGL();
}

} // namespace
} // namespace MIRAVEL::mview
